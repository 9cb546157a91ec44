// The saved state: save, restore and comparison of the 76-byte payload, through the plug-in's
// overrides and the chunk buffer directly (the wrapper's chunk operations are tested with it).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "AAX_SPlugInChunk.h"
#include "plugin/KORVO.h"

namespace {

using iplug::ChunkBuffer;
using Values = std::array<double, kParamCount>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr Values kDefaults = {2.0, 4.0, 6.0, 6.0, 4.0, 5.0, 0.0, 1.0};

// A payload laid out by offset: width at 0, height at 4, scale at 8, parameter i at 12 + 8 i.
std::vector<uint8_t> Payload(int32_t width, int32_t height, float scale, const Values& values) {
  std::vector<uint8_t> bytes(76);
  std::memcpy(&bytes[0], &width, 4);
  std::memcpy(&bytes[4], &height, 4);
  std::memcpy(&bytes[8], &scale, 4);
  for (int i = 0; i < kParamCount; ++i) std::memcpy(&bytes[12 + 8 * i], &values[i], 8);
  return bytes;
}

ChunkBuffer Chunk(const std::vector<uint8_t>& bytes) {
  ChunkBuffer chunk;
  chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

std::vector<uint8_t> Bytes(const ChunkBuffer& chunk) {
  return {chunk.Data(), chunk.Data() + chunk.Size()};
}

// A host's chunk record in a heap block of exactly the size a host allocates for the stated payload
// size, so that a read beyond the stated size leaves the block (AddressSanitizer reports it).
class HostRecord {
 public:
  HostRecord(const std::vector<uint8_t>& payload, int32_t statedSize)
      : mBlock(new unsigned char[AAX_PlugInChunkRecordSize(statedSize > 0 ? statedSize : 0)]) {
    mRecord = new (mBlock.get()) AAX_SPlugInChunk{};
    mRecord->fSize = statedSize;
    mRecord->fChunkID = static_cast<AAX_CTypeID>(iplug::FourCharCode("KRV1"));
    const size_t n = statedSize > 0 ? std::min(payload.size(), static_cast<size_t>(statedSize)) : 0;
    if (n > 0) std::memcpy(mRecord->fData, payload.data(), n);
  }
  // The payload pointer as the wrapper's comparison hands it on.
  const uint8_t* Payload() const { return reinterpret_cast<const uint8_t*>(mRecord->fData); }

 private:
  std::unique_ptr<unsigned char[]> mBlock;
  AAX_SPlugInChunk* mRecord;
};

// Everything a restore can change, as bit patterns: the parameters, the cached control values and
// the remembered editor fields.
struct Observed {
  std::array<uint64_t, kParamCount> params;
  std::array<uint64_t, 6> knobs;
  int32_t model, engaged, width, height;
  uint32_t scale;
  bool operator==(const Observed&) const = default;
};

Observed Observe(const KORVO& plug) {
  Observed o;
  for (int i = 0; i < kParamCount; ++i)
    o.params[i] = std::bit_cast<uint64_t>(plug.ParamAt(i)->CurrentValue());
  const std::atomic<double>* knobs[] = {&plug.mVolume1, &plug.mVolume2, &plug.mMaster,
                                        &plug.mBass,    &plug.mMid,     &plug.mTreble};
  for (int i = 0; i < 6; ++i) o.knobs[i] = std::bit_cast<uint64_t>(knobs[i]->load());
  o.model = plug.mModel.load();
  o.engaged = plug.mEngaged.load();
  o.width = plug.RememberedWidth();
  o.height = plug.RememberedHeight();
  o.scale = std::bit_cast<uint32_t>(plug.RememberedScale());
  return o;
}

// Cached values the hook never stores (knobs are stored as value / 10 >= 0, switches as 0 to 3):
// a value that survives a restore shows that the hook did not run for that parameter.
constexpr double kKnobSentinel = -1.0;
constexpr int32_t kSwitchSentinel = 99;

void SetSentinels(KORVO& plug) {
  for (std::atomic<double>* knob :
       {&plug.mVolume1, &plug.mVolume2, &plug.mMaster, &plug.mBass, &plug.mMid, &plug.mTreble})
    knob->store(kKnobSentinel);
  plug.mModel.store(kSwitchSentinel);
  plug.mEngaged.store(kSwitchSentinel);
}

// The hook ran for every parameter after its value was stored: each cached value is the image of
// the parameter's current value.
void ExpectCachedMatchParams(const KORVO& plug) {
  const double knobs[] = {plug.mVolume1, plug.mVolume2, plug.mMaster,
                          plug.mBass,    plug.mMid,     plug.mTreble};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(knobs[i], plug.ParamAt(i)->CurrentValue() / 10.0) << i;
  EXPECT_EQ(plug.mModel, static_cast<int32_t>(plug.ParamAt(kModel)->CurrentValue()));
  EXPECT_EQ(plug.mEngaged, static_cast<int32_t>(plug.ParamAt(kBypass)->CurrentValue()));
}

Values ParamValues(const KORVO& plug) {
  Values v;
  for (int i = 0; i < kParamCount; ++i) v[i] = plug.ParamAt(i)->CurrentValue();
  return v;
}

class SavedState : public ::testing::Test {
 protected:
  std::vector<uint8_t> Save() const {
    ChunkBuffer chunk;
    EXPECT_TRUE(mPlug.WriteStateChunk(chunk));
    return Bytes(chunk);
  }

  KORVO mPlug{iplug::CreationInfo{}};
};

TEST_F(SavedState, SaveBeforeTheEditorWasOpened) {
  EXPECT_EQ(Save(), Payload(0, 0, 0.0f, kDefaults));

  mPlug.ParamAt(kMid)->Set(7.3);
  mPlug.ParamAt(kModel)->Set(2.0);
  Values moved = kDefaults;
  moved[kMid] = 7.3;
  moved[kModel] = 2.0;
  EXPECT_EQ(Save(), Payload(0, 0, 0.0f, moved));
}

TEST_F(SavedState, ComparisonLooksAtTheParameterValuesOnly) {
  const std::vector<uint8_t> saved = Save();
  EXPECT_TRUE(mPlug.MatchesStateChunk(HostRecord(saved, 76).Payload(), 0));

  // Other editor fields in the stored payload, then another remembered editor size.
  EXPECT_TRUE(
      mPlug.MatchesStateChunk(HostRecord(Payload(900, 450, 1.5f, kDefaults), 76).Payload(), 0));
  ASSERT_EQ(mPlug.ReadStateChunk(Chunk(Payload(800, 700, 2.0f, kDefaults)), 0), 76);
  EXPECT_TRUE(mPlug.MatchesStateChunk(HostRecord(saved, 76).Payload(), 0));

  // A longer payload is compared on its first 76 bytes.
  std::vector<uint8_t> longer = saved;
  longer.resize(100, 0xFF);
  EXPECT_TRUE(mPlug.MatchesStateChunk(HostRecord(longer, 100).Payload(), 0));
}

// Any knob moved by 0.0001, or a switch moved, and the saved payload no longer matches.
TEST_F(SavedState, ComparisonStopsMatchingAfterAMove) {
  const std::vector<uint8_t> saved = Save();
  for (int i = 0; i < kParamCount; ++i) {
    SCOPED_TRACE(i);
    KORVO plug{iplug::CreationInfo{}};
    const double moved = i < kModel ? kDefaults[i] + 0.0001 : 1.0 - kDefaults[i];
    plug.ParamAt(i)->Set(moved);
    ASSERT_EQ(plug.ParamAt(i)->CurrentValue(), moved);
    EXPECT_FALSE(plug.MatchesStateChunk(HostRecord(saved, 76).Payload(), 0));
  }
}

// |float(current) - float(stored)| < 1e-05 in single precision; a NaN difference never matches.
TEST_F(SavedState, ComparisonThreshold) {
  struct Row {
    double stored;  // for VOLUME 1, whose current value is 2.0
    bool matches;
  };
  const Row rows[] = {{2.0, true},   {2.0 + 5e-6, true}, {2.0 - 5e-6, true}, {2.0 + 2e-5, false},
                      {kNaN, false}, {kInf, false},      {-kInf, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    Values stored = kDefaults;
    stored[kVolume1] = row.stored;
    EXPECT_EQ(mPlug.MatchesStateChunk(HostRecord(Payload(0, 0, 0.0f, stored), 76).Payload(), 0),
              row.matches);
  }
}

// A record that states fewer than 76 payload bytes does not match, even when the bytes it has
// are those of a matching save, and nothing beyond the stated size is read.
TEST_F(SavedState, ShortStoredPayloadsDoNotMatch) {
  const std::vector<uint8_t> saved = Save();
  for (const int32_t size : {75, 68, 12, 1, 0, -1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(mPlug.MatchesStateChunk(HostRecord(saved, size).Payload(), 0));
  }
}

// A restore of the instance's own save keeps every value and runs the hook for all eight (the
// order of the hook calls is the framework's NotifyAllParamsChanged, tested with it).
TEST_F(SavedState, RestoreOfItsOwnSave) {
  mPlug.ParamAt(kVolume1)->Set(3.7);
  mPlug.ParamAt(kBypass)->Set(0.0);
  mPlug.ParamAt(kModel)->Set(1.0);
  for (int i = 0; i < kParamCount; ++i) mPlug.OnParamChange(i);
  const std::vector<uint8_t> saved = Save();
  const Observed before = Observe(mPlug);

  SetSentinels(mPlug);
  EXPECT_EQ(mPlug.ReadStateChunk(Chunk(saved), 0), 76);
  EXPECT_EQ(Observe(mPlug), before);
  EXPECT_EQ(Save(), saved);
}

// Whole payloads: every value through its parameter's constraint (stepped ones rounded, halves
// away from zero, then everything clamped), then the hook.
TEST_F(SavedState, RestoreConstrainsEachValue) {
  struct Row {
    ParamIndex index;
    double stored;
    double value;
  };
  const Row rows[] = {
      {kModel, 2.5, 3.0},    {kModel, 7.0, 3.0},     {kModel, -1.0, 0.0},   {kModel, 1.4, 1.0},
      {kModel, -0.4, 0.0},   {kModel, kInf, 3.0},    {kBypass, 0.5, 1.0},   {kBypass, 0.49, 0.0},
      {kBypass, -kInf, 0.0}, {kVolume1, 12.5, 10.0}, {kVolume2, -3.0, 0.0}, {kTreble, 4.25, 4.25},
      {kMaster, kInf, 10.0}, {kBass, -kInf, 0.0},    {kMid, 1e300, 10.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.index << " stored " << row.stored);
    KORVO plug{iplug::CreationInfo{}};
    Values stored = kDefaults;
    stored[row.index] = row.stored;
    SetSentinels(plug);
    EXPECT_EQ(plug.ReadStateChunk(Chunk(Payload(0, 0, 0.0f, stored)), 0), 76);
    Values expected = kDefaults;
    expected[row.index] = row.value;
    EXPECT_EQ(ParamValues(plug), expected);
    EXPECT_FALSE(std::signbit(plug.ParamAt(row.index)->CurrentValue()));
    ExpectCachedMatchParams(plug);
  }
}

// The closed editor remembers the restored fields unchanged, zeros and out-of-limit sizes
// included, and the next save writes them back.
TEST_F(SavedState, ClosedEditorRemembersTheRestoredFields) {
  struct Row {
    int32_t width, height;
    float scale;
  };
  const Row rows[] = {{800, 700, 1.5f}, {5000, 10, 3.0f}, {0, 0, 0.0f}, {-4, 600, -1.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << "@" << row.scale);
    ASSERT_EQ(mPlug.ReadStateChunk(Chunk(Payload(row.width, row.height, row.scale, kDefaults)), 0),
              76);
    EXPECT_EQ(mPlug.RememberedWidth(), row.width);
    EXPECT_EQ(mPlug.RememberedHeight(), row.height);
    EXPECT_EQ(mPlug.RememberedScale(), row.scale);
    EXPECT_EQ(Save(), Payload(row.width, row.height, row.scale, kDefaults));
  }
}

// Bytes after the first 76 are not read; a start position moves the whole payload.
TEST_F(SavedState, LongerPayloadUsesItsFirst76Bytes) {
  Values stored = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 2.0, 0.0};
  std::vector<uint8_t> bytes = Payload(640, 480, 1.25f, stored);
  const double tail[3] = {kNaN, 9.0, -kInf};
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(tail),
               reinterpret_cast<const uint8_t*>(tail) + sizeof tail);
  EXPECT_EQ(mPlug.ReadStateChunk(Chunk(bytes), 0), 76);
  EXPECT_EQ(ParamValues(mPlug), stored);
  EXPECT_EQ(mPlug.RememberedWidth(), 640);

  KORVO shifted{iplug::CreationInfo{}};
  std::vector<uint8_t> withHead(8 + 76, 0xEE);
  std::copy_n(bytes.begin(), 76, withHead.begin() + 8);
  EXPECT_EQ(shifted.ReadStateChunk(Chunk(withHead), 8), 84);
  EXPECT_EQ(Observe(shifted), Observe(mPlug));
}

// A damaged payload changes nothing (no parameter, no editor field, no hook call) and gives -1.
TEST_F(SavedState, DamagedPayloadsChangeNothing) {
  // A state unlike both the defaults and the payloads below, so that any change shows.
  ASSERT_EQ(mPlug.ReadStateChunk(
                Chunk(Payload(720, 540, 1.5f, {8.0, 7.0, 1.0, 2.0, 3.0, 9.0, 3.0, 1.0})), 0),
            76);
  const std::vector<uint8_t> whole = Payload(0, 0, 0.0f, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.0, 0.0});
  auto prefix = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + n); };
  auto withValue = [&](int index, double value) {
    std::vector<uint8_t> bytes = whole;
    std::memcpy(&bytes[12 + 8 * index], &value, 8);
    return bytes;
  };
  const double negativeNaN = -kNaN;
  const double signallingNaN = std::numeric_limits<double>::signaling_NaN();
  const double payloadNaN = std::bit_cast<double>(uint64_t{0x7FF0000000000001});

  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    int startPos;
  };
  std::vector<Row> rows = {
      {"68 bytes (BYPASS missing)", prefix(68), 0},
      {"75 bytes", prefix(75), 0},
      {"12 bytes (editor fields only)", prefix(12), 0},
      {"0 bytes", {}, 0},
      {"start -1", whole, -1},
      {"start leaves 72 bytes", whole, 4},
      {"start beyond the end", whole, 1000},
      {"NaN in MODEL", withValue(kModel, kNaN), 0},
      {"negative NaN in BYPASS", withValue(kBypass, negativeNaN), 0},
      {"signalling NaN in VOLUME 1", withValue(kVolume1, signallingNaN), 0},
      {"NaN with payload bits in TREBLE", withValue(kTreble, payloadNaN), 0},
  };
  for (int i = 0; i < kParamCount; ++i)
    rows.push_back({"NaN in each value", withValue(i, kNaN), 0});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetSentinels(mPlug);
    const Observed before = Observe(mPlug);
    EXPECT_EQ(mPlug.ReadStateChunk(Chunk(row.bytes), row.startPos), -1);
    EXPECT_EQ(Observe(mPlug), before);
  }
}

// Random payloads, sizes and start positions: nothing crashes, every parameter stays finite, in its
// range and whole when stepped; a rejected payload changes nothing, an accepted one is applied
// exactly and refreshes every cached value. Accepted are exactly the payloads with 76 bytes from a
// non-negative start and no NaN among the eight values.
TEST(SavedStateFuzz, RandomPayloads) {
  std::mt19937_64 rng(20240611);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(rng);
  };
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  auto randomValue = [&]() -> double {
    switch (pick(8)) {
      case 0:  // a NaN: quiet or signalling, either sign, any payload
        return std::bit_cast<double>(uint64_t{0x7FF0000000000001} | (rng() >> 12) |
                                     (pick(2) ? uint64_t{1} << 63 : 0));
      case 1:
        return pick(2) ? kInf : -kInf;
      case 2:
        return std::bit_cast<double>(rng());  // any pattern
      case 3:
        return std::round(uniform(-8.0, 8.0) * 2.0) / 2.0;  // whole and half numbers
      case 4:
        return uniform(-1e6, 1e6);
      default:
        return uniform(-2.0, 12.0);
    }
  };

  KORVO plug{iplug::CreationInfo{}};
  for (int iteration = 0; iteration < 4000; ++iteration) {
    SCOPED_TRACE(iteration);
    const int startPos = pick(4) == 0 ? pick(24) - 4 : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(startPos, 0)) + 76 + 16);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    Values stored{};
    for (int i = 0; i < kParamCount; ++i) {
      stored[i] = randomValue();
      std::memcpy(&bytes[static_cast<size_t>(std::max(startPos, 0)) + 12 + 8 * i], &stored[i], 8);
    }
    // Mostly whole payloads, some cut anywhere.
    const int size = pick(3) == 0 ? pick(static_cast<int>(bytes.size()) + 1)
                                  : static_cast<int>(bytes.size()) - pick(17);
    bytes.resize(static_cast<size_t>(size));

    bool accepted = startPos >= 0 && size - startPos >= 76;
    for (const double v : stored) accepted = accepted && !std::isnan(v);

    SetSentinels(plug);
    const Observed before = Observe(plug);
    const int result = plug.ReadStateChunk(Chunk(bytes), startPos);
    if (accepted) {
      ASSERT_EQ(result, startPos + 76);
      for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(plug.ParamAt(i)->CurrentValue(), plug.ParamAt(i)->Constrain(stored[i])) << i;
      ExpectCachedMatchParams(plug);
    } else {
      ASSERT_EQ(result, -1);
      ASSERT_EQ(Observe(plug), before);
    }
    for (int i = 0; i < kParamCount; ++i) {
      const iplug::IParam& p = *plug.ParamAt(i);
      const double v = p.CurrentValue();
      ASSERT_TRUE(std::isfinite(v)) << i;
      ASSERT_GE(v, p.Min()) << i;
      ASSERT_LE(v, p.Max()) << i;
      if (p.Stepped()) {
        ASSERT_EQ(v, std::round(v)) << i;
      }
    }
  }
}

}  // namespace
