// The saved state through the host's chunk operations on a loaded instance: the chunk's identity
// and size, the copy into a record the host sized, restores of whole, damaged and foreign
// payloads, the comparison, and random payloads of random sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ChunkRecord.h"
#include "HostError.h"
#include "LoadedPlugin.h"
#include "StateFile.h"

namespace {

using korvo_host::ChunkRecord;
using korvo_host::ParameterRequest;
using Bytes = std::vector<uint8_t>;

constexpr AAX_CTypeID kChunkId = AAX_FourCC("KRV1");
constexpr int kPayloadSize = 76;
constexpr int kParams = 8;

// The range of each plug-in parameter in its own units, and whether it holds whole numbers.
struct Range {
  double min, max;
  bool whole;
};
constexpr Range kRanges[kParams] = {{0, 10, false}, {0, 10, false}, {0, 10, false}, {0, 10, false},
                                    {0, 10, false}, {0, 10, false}, {0, 3, true},   {0, 1, true}};

std::vector<double> Values(const Bytes& payload) {
  std::vector<double> values;
  for (int slot = 0; slot < kParams; ++slot)
    values.push_back(korvo_host::PayloadValue(payload, slot));
  return values;
}

Bytes Payload(int32_t width, int32_t height, float scale, const std::vector<double>& values) {
  Bytes payload(12 + 8 * values.size());
  std::memcpy(payload.data(), &width, 4);
  std::memcpy(payload.data() + 4, &height, 4);
  std::memcpy(payload.data() + 8, &scale, 4);
  for (size_t slot = 0; slot < values.size(); ++slot)
    korvo_host::SetPayloadValue(payload, static_cast<int>(slot), values[slot]);
  return payload;
}

class ChunkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    mHost = korvo_test::LoadRegisteredPlugin();
    mInstance = mHost->CreateInstance(2, 48000.0f);
  }

  AAX_IACFEffectParameters& Plug() { return mInstance->Interface(); }
  std::vector<ParameterRequest> Reported() { return mInstance->HostController()->TakeRequests(); }
  AAX_Result Load(const Bytes& payload, int32_t statedSize, AAX_CTypeID id = kChunkId) {
    const ChunkRecord record = ChunkRecord::Holding(id, payload, statedSize);
    return Plug().SetChunk(id, record.Get());
  }
  AAX_Result Load(const Bytes& payload) {
    return Load(payload, static_cast<int32_t>(payload.size()));
  }
  bool Matches(const ChunkRecord& record) {
    AAX_CBoolean equal = 2;
    EXPECT_EQ(Plug().CompareActiveChunk(record.Get(), &equal), AAX_SUCCESS);
    return equal == 1;
  }

  std::unique_ptr<korvo_host::PluginHost> mHost;
  std::unique_ptr<korvo_host::EffectInstance> mInstance;
};

TEST_F(ChunkRoad, OneChunkOfSeventySixBytesUnderTheProductCode) {
  int32_t count = 0;
  EXPECT_EQ(Plug().GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
  AAX_CTypeID id = 0;
  EXPECT_EQ(Plug().GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kChunkId);
  EXPECT_EQ(Plug().GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
  EXPECT_EQ(id, 0u);
  uint32_t size = 0;
  EXPECT_EQ(Plug().GetChunkSize(kChunkId, &size), AAX_SUCCESS);
  EXPECT_EQ(size, 76u);
  EXPECT_EQ(Plug().GetChunkSize(AAX_FourCC("KRV2"), &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
}

TEST_F(ChunkRoad, TheCopyFillsTheRecordItWasGivenAndNoMore) {
  // A record of the queried size: 76 bytes and the size 76; with the editor never opened the
  // editor fields are zero, then the defaults.
  ChunkRecord exact(kPayloadSize);
  EXPECT_EQ(Plug().GetChunk(kChunkId, exact.Get()), AAX_SUCCESS);
  EXPECT_EQ(exact.Get()->fSize, kPayloadSize);
  EXPECT_TRUE(exact.GuardIntact());
  EXPECT_EQ(exact.Payload(), Payload(0, 0, 0.0f, {2.0, 4.0, 6.0, 6.0, 4.0, 5.0, 0.0, 1.0}));

  // A larger record gets the same 76 bytes and nothing beyond them.
  ChunkRecord large(200);
  EXPECT_EQ(Plug().GetChunk(kChunkId, large.Get()), AAX_SUCCESS);
  EXPECT_EQ(large.Get()->fSize, kPayloadSize);
  EXPECT_EQ(large.Payload(), exact.Payload());
  const auto* room = reinterpret_cast<const uint8_t*>(large.Get()->fData);
  for (int i = kPayloadSize; i < 200; ++i) EXPECT_EQ(room[i], 0) << i;

  // A record of the queried size whose size field the host left for the answer (0, or less):
  // the same 76 bytes and the size 76.
  for (const int32_t stated : {0, -1}) {
    SCOPED_TRACE(stated);
    ChunkRecord unstated(kPayloadSize);
    unstated.Get()->fSize = stated;
    EXPECT_EQ(Plug().GetChunk(kChunkId, unstated.Get()), AAX_SUCCESS);
    EXPECT_EQ(unstated.Get()->fSize, kPayloadSize);
    EXPECT_TRUE(unstated.GuardIntact());
    EXPECT_EQ(unstated.Payload(), exact.Payload());
  }

  // A record stated smaller than the payload, or another identifier: an error and not one byte
  // written.
  for (const auto& [capacity, id, code] :
       {std::tuple{75, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        std::tuple{1, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        std::tuple{76, AAX_FourCC("none"), AAX_ERROR_INVALID_CHUNK_ID}}) {
    SCOPED_TRACE(capacity);
    ChunkRecord record(capacity);
    const ChunkRecord untouched(capacity);
    EXPECT_EQ(Plug().GetChunk(id, record.Get()), code);
    EXPECT_EQ(std::memcmp(record.Get(), untouched.Get(), kAAX_PlugInChunkHeaderSize), 0);
    EXPECT_EQ(record.Payload(), untouched.Payload());
    EXPECT_TRUE(record.GuardIntact());
  }
}

// The record's size field is a signed 32-bit count: a payload beyond it is refused before any
// record is made, rather than stated as a negative or wrapped size.
TEST(ChunkRecordSize, APayloadBeyondThe32BitSizeFieldIsRefused) {
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(ChunkRecord::RecordSize(0), 0);
  EXPECT_EQ(ChunkRecord::RecordSize(kLargest), std::numeric_limits<int32_t>::max());
  for (const uint64_t bytes : {kLargest + 1, uint64_t{1} << 32, ~uint64_t{0}}) {
    SCOPED_TRACE(bytes);
    EXPECT_THROW(ChunkRecord::RecordSize(bytes), korvo_host::HostError);
  }
}

TEST_F(ChunkRoad, RestoringItsOwnSaveKeepsEveryValueAndReportsEachParameterOnce) {
  ASSERT_EQ(mInstance->Automate("3", 0.25), AAX_SUCCESS);
  ASSERT_EQ(mInstance->Automate("7", 1.0), AAX_SUCCESS);
  const Bytes saved = mInstance->SaveState();
  EXPECT_EQ(Values(saved)[2], 2.5);
  EXPECT_EQ(Values(saved)[6], 3.0);
  Reported();

  EXPECT_EQ(Load(saved), AAX_SUCCESS);
  EXPECT_EQ(mInstance->SaveState(), saved);
  const std::vector<ParameterRequest> reported = Reported();
  ASSERT_EQ(reported.size(), static_cast<size_t>(kParams));
  for (int i = 0; i < kParams; ++i) {
    SCOPED_TRACE(i);
    const std::string id = std::to_string(i + 1);
    EXPECT_EQ(reported[i].kind, ParameterRequest::kSetValue);
    EXPECT_EQ(reported[i].id, id);
    EXPECT_EQ(reported[i].normalizedValue, mInstance->NormalizedValue(id));
  }
  EXPECT_TRUE(Matches(ChunkRecord::Holding(kChunkId, saved)));
}

// Whole payloads: the editor fields are remembered as given (the editor is closed), parameter
// values are stepped and clamped, and a longer payload is read no further than 76 bytes.
struct WholeCase {
  const char* what;
  Bytes payload;
  std::vector<double> restored;
};

TEST_F(ChunkRoad, WholePayloadsAreRestoredThroughTheParameterConstraints) {
  const std::vector<double> defaults = {2.0, 4.0, 6.0, 6.0, 4.0, 5.0, 0.0, 1.0};
  Bytes longer = Payload(640, 480, 1.25f, {1, 2, 3, 4, 5, 6, 2, 0});
  longer.insert(longer.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  const WholeCase cases[] = {
      {"in range",
       Payload(800, 700, 1.5f, {1.5, 9.9, 0.0, 10.0, 3.3, 7.0, 1.0, 0.0}),
       {1.5, 9.9, 0.0, 10.0, 3.3, 7.0, 1.0, 0.0}},
      {"MODEL 2.5 rounds up",
       Payload(0, 0, 0.0f, {2, 4, 6, 6, 4, 5, 2.5, 1}),
       {2, 4, 6, 6, 4, 5, 3, 1}},
      {"MODEL 7 and knobs out of range clamp",
       Payload(0, 0, 0.0f, {-3, 12, 6, 6, 4, 5, 7.0, 1}),
       {0, 10, 6, 6, 4, 5, 3, 1}},
      {"MODEL -1 clamps, BYPASS 0.5 rounds up",
       Payload(0, 0, 0.0f, {2, 4, 6, 6, 4, 5, -1, 0.5}),
       {2, 4, 6, 6, 4, 5, 0, 1}},
      {"a longer payload", longer, {1, 2, 3, 4, 5, 6, 2, 0}},
      {"the defaults", Payload(0, 0, 0.0f, defaults), defaults},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.payload), AAX_SUCCESS);
    EXPECT_EQ(Reported().size(), static_cast<size_t>(kParams));
    const Bytes saved = mInstance->SaveState();
    EXPECT_EQ(Values(saved), c.restored);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 12),
              Bytes(c.payload.begin(), c.payload.begin() + 12));
  }
}

// Damaged payloads change nothing and report nothing; so does a payload under another identifier.
TEST_F(ChunkRoad, DamagedAndForeignPayloadsAreRejectedAndChangeNothing) {
  ASSERT_EQ(Load(Payload(600, 600, 1.0f, {7, 1, 2, 3, 8, 9, 1, 0})), AAX_SUCCESS);
  const Bytes before = mInstance->SaveState();
  Reported();

  const Bytes whole = Payload(300, 300, 0.5f, {1, 1, 1, 1, 1, 1, 2, 1});
  Bytes withNaN = whole;
  korvo_host::SetPayloadValue(withNaN, 3, std::numeric_limits<double>::quiet_NaN());
  Bytes lastNaN = whole;
  korvo_host::SetPayloadValue(lastNaN, 7, -std::numeric_limits<double>::quiet_NaN());
  const struct {
    const char* what;
    Bytes payload;
    int32_t statedSize;
    AAX_CTypeID id;
    AAX_Result code;
  } cases[] = {
      {"68 bytes, BYPASS missing", Bytes(whole.begin(), whole.begin() + 68), 68, kChunkId,
       AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"75 bytes", Bytes(whole.begin(), whole.begin() + 75), 75, kChunkId,
       AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"12 bytes, editor fields only", Bytes(whole.begin(), whole.begin() + 12), 12, kChunkId,
       AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"empty", {}, 0, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"a NaN", withNaN, kPayloadSize, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"a NaN in the last value", lastNaN, kPayloadSize, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"a whole payload stated shorter", whole, 40, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"a negative size", whole, -1, kChunkId, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"the most negative size", whole, std::numeric_limits<int32_t>::min(), kChunkId,
       AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"another identifier", whole, kPayloadSize, AAX_FourCC("KRV2"), AAX_ERROR_INVALID_CHUNK_ID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.payload, c.statedSize, c.id), c.code);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(mInstance->SaveState(), before);
  }
}

TEST_F(ChunkRoad, TheComparisonLooksAtTheParameterValuesOnly) {
  const Bytes saved = mInstance->SaveState();
  EXPECT_TRUE(Matches(ChunkRecord::Holding(kChunkId, saved)));

  // Other editor fields alone do not matter.
  Bytes otherEditor = saved;
  std::memset(otherEditor.data(), 0x11, 12);
  EXPECT_TRUE(Matches(ChunkRecord::Holding(kChunkId, otherEditor)));
  // A record under another identifier always compares equal; a short payload never matches.
  EXPECT_TRUE(Matches(ChunkRecord::Holding(AAX_FourCC("none"), Bytes(3, 0))));
  EXPECT_FALSE(Matches(ChunkRecord::Holding(kChunkId, Bytes(saved.begin(), saved.begin() + 68))));
  EXPECT_FALSE(Matches(ChunkRecord::Holding(kChunkId, saved, 75)));

  // A knob moved by a host automation no longer matches the saved state.
  ASSERT_EQ(mInstance->Automate("6", 0.6), AAX_SUCCESS);
  EXPECT_FALSE(Matches(ChunkRecord::Holding(kChunkId, saved)));
  EXPECT_TRUE(Matches(ChunkRecord::Holding(kChunkId, mInstance->SaveState())));
}

// Random payloads of random sizes, from raw bytes to whole payloads with extreme values: nothing
// crashes, every answer is success or the damaged-payload code, a rejected payload changes and
// reports nothing, and after every restore each parameter is finite and within its range.
TEST_F(ChunkRoad, RandomPayloadsNeverLeaveAParameterOutOfRange) {
  std::mt19937 random(20240611u);
  const double specials[] = {0.0,
                             -0.0,
                             1e308,
                             -1e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min(),
                             0.49999999999999994,
                             2.5,
                             3.5,
                             -0.5};
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_real_distribution<double> value(-20.0, 20.0);
  int accepted = 0;
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const int size = std::uniform_int_distribution<int>(0, 3)(random) == 0
                         ? kPayloadSize
                         : std::uniform_int_distribution<int>(0, 160)(random);
    Bytes payload(static_cast<size_t>(size));
    for (uint8_t& b : payload) b = static_cast<uint8_t>(byte(random));
    if (std::uniform_int_distribution<int>(0, 1)(random))
      for (int slot = 0; korvo_host::PayloadHasSlot(payload, slot); ++slot)
        korvo_host::SetPayloadValue(payload, slot,
                                    std::uniform_int_distribution<int>(0, 2)(random) == 0
                                        ? specials[std::uniform_int_distribution<size_t>(
                                              0, std::size(specials) - 1)(random)]
                                        : value(random));
    const int32_t stated = std::uniform_int_distribution<int>(0, 9)(random) == 0
                               ? std::uniform_int_distribution<int32_t>(-100, size)(random)
                               : size;

    const Bytes before = mInstance->SaveState();
    const AAX_Result result = Load(payload, stated);
    const std::vector<ParameterRequest> reported = Reported();
    const Bytes after = mInstance->SaveState();
    ASSERT_TRUE(result == AAX_SUCCESS || result == AAX_ERROR_INCORRECT_CHUNK_SIZE) << result;
    if (result != AAX_SUCCESS) {
      ++rejected;
      ASSERT_TRUE(reported.empty());
      ASSERT_EQ(after, before);
      continue;
    }
    ++accepted;
    ASSERT_EQ(reported.size(), static_cast<size_t>(kParams));
    for (const ParameterRequest& request : reported)
      ASSERT_TRUE(request.normalizedValue >= 0.0 && request.normalizedValue <= 1.0)
          << request.id << " " << request.normalizedValue;
    const std::vector<double> values = Values(after);
    for (int slot = 0; slot < kParams; ++slot) {
      const double v = values[slot];
      ASSERT_TRUE(std::isfinite(v) && v >= kRanges[slot].min && v <= kRanges[slot].max)
          << "slot " << slot << ": " << v;
      if (kRanges[slot].whole) {
        ASSERT_EQ(v, std::trunc(v)) << "slot " << slot;
      }
    }
  }
  // Both roads were taken many times.
  EXPECT_GT(accepted, 300);
  EXPECT_GT(rejected, 300);
}

}  // namespace
