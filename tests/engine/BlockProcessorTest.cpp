// The block processor and the reset hook: the fast render against the sample-by-sample oracle
// (ReferenceRender), and the behaviours of the render and the reset that the oracle does not decide
// on its own. The run kernels have tests of their own (StereoRunTest).

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "ReferenceRender.h"
#include "plugin/KORVO.h"

using namespace korvo::engine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t Bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

std::unique_ptr<KORVO> MakePlug(double rate) {
  auto plug = std::make_unique<KORVO>(iplug::CreationInfo{});
  plug->SetSampleRate(rate);
  plug->ResetProcessing();
  return plug;
}

// The eight cached control values, stored into the atomics directly (values the parameter hook
// would never store, such as an out-of-range model, included).
struct Controls {
  double volume1 = 0.2, volume2 = 0.4, master = 0.6, bass = 0.6, mid = 0.4, treble = 0.5;
  int32_t model = kModelMJtamp;
  int32_t engaged = 1;

  void ApplyTo(KORVO& p) const {
    p.mVolume1.store(volume1);
    p.mVolume2.store(volume2);
    p.mMaster.store(master);
    p.mBass.store(bass);
    p.mMid.store(mid);
    p.mTreble.store(treble);
    p.mModel.store(model);
    p.mEngaged.store(engaged);
  }
};

// A stereo block of input and room for the output.
struct Block {
  std::array<std::vector<double>, 2> in, out;

  explicit Block(int frames)
      : in{std::vector<double>(static_cast<size_t>(frames)),
           std::vector<double>(static_cast<size_t>(frames))},
        out{std::vector<double>(static_cast<size_t>(frames), -7.0),
            std::vector<double>(static_cast<size_t>(frames), -7.0)} {}
  int Frames() const { return static_cast<int>(in[0].size()); }
};

void Render(KORVO& p, Block& b) {
  double* ins[2] = {b.in[0].data(), b.in[1].data()};
  double* outs[2] = {b.out[0].data(), b.out[1].data()};
  p.RenderBlock(ins, outs, b.Frames());
}

void RenderReference(KORVO& p, Block& b) {
  const double* ins[2] = {b.in[0].data(), b.in[1].data()};
  double* outs[2] = {b.out[0].data(), b.out[1].data()};
  ReferenceRenderBlock(p, ins, outs, b.Frames());
}

// Renders block through a and a copy of it through b (by render); returns the copy.
Block RenderTwin(KORVO& a, Block& block, KORVO& b, void (*render)(KORVO&, Block&) = Render) {
  Block copy = block;
  Render(a, block);
  render(b, copy);
  return copy;
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every engine member of two instances, compared bit for bit.
void ExpectSameEngine(const KORVO& a, const KORVO& b) {
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    EXPECT_TRUE(SameBytes(a.mModel0StageA[c], b.mModel0StageA[c])) << "model 0 A";
    EXPECT_TRUE(SameBytes(a.mModel0StageB[c], b.mModel0StageB[c])) << "model 0 B";
    EXPECT_TRUE(SameBytes(a.mModel2Stage[c], b.mModel2Stage[c])) << "model 2";
    EXPECT_TRUE(SameBytes(a.mModel1Stage[c], b.mModel1Stage[c])) << "model 1";
    EXPECT_TRUE(SameBytes(a.mModel3Stage[c], b.mModel3Stage[c])) << "model 3";
    EXPECT_TRUE(SameBytes(a.mToneStack[c], b.mToneStack[c])) << "tone stack";
    EXPECT_TRUE(SameBytes(a.mDCBlocker[c], b.mDCBlocker[c])) << "DC blocker";
  }
  EXPECT_TRUE(SameBytes(a.mSampleWork, b.mSampleWork)) << "working values";
  EXPECT_EQ(Bits(a.mDenormalOffset), Bits(b.mDenormalOffset));
}

void ExpectSameOutput(const Block& a, const Block& b) {
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < a.Frames(); ++i)
      if (Bits(a.out[c][i]) != Bits(b.out[c][i])) {
        ADD_FAILURE() << "channel " << c << " frame " << i << ": " << a.out[c][i]
                      << " != " << b.out[c][i];
        return;
      }
}

// Input of one kind: noise at a few levels from near-silence to far beyond the waveshapers'
// range, with stretches of exact silence; left and right independent unless stated.
enum class Input { kNoise, kLoud, kQuiet, kSilentRight, kSameBoth };

void Fill(Block& b, Input kind, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const double level = kind == Input::kLoud ? 2000.0 : kind == Input::kQuiet ? 1e-9 : 1.0;
  for (int i = 0; i < b.Frames(); ++i) {
    const bool silent = (i / 97) % 5 == 4;
    const bool burst = kind == Input::kNoise && (i / 41) % 7 == 3;
    for (int c = 0; c < 2; ++c) {
      const double v = silent ? 0.0 : u(rng) * level * (burst ? 300.0 : 1.0);
      b.in[c][i] = static_cast<double>(static_cast<float>(v));
    }
    if (kind == Input::kSilentRight) b.in[1][i] = 0.0;
    if (kind == Input::kSameBoth) b.in[1][i] = b.in[0][i];
  }
}

// How the controls move from block to block.
enum class Moves { kDefaults, kRandom, kExtremes, kModelCycle, kEngageToggle, kBadModel };

Controls ControlsFor(Moves moves, int block, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Controls k;
  switch (moves) {
    case Moves::kDefaults:
      break;
    case Moves::kRandom:
      k = {u(rng),
           u(rng),
           u(rng),
           u(rng),
           u(rng),
           u(rng),
           static_cast<int32_t>(rng() % 4),
           static_cast<int32_t>(rng() % 5 != 0)};
      break;
    case Moves::kExtremes: {
      const double e = block % 2 == 0 ? 0.0 : 1.0;
      k = {e, 1.0 - e, block % 3 == 0 ? 0.0 : 1.0, e, 1.0 - e, e, block % 4, 1};
      break;
    }
    case Moves::kModelCycle:
      k.model = block % 4;
      k.treble = u(rng), k.bass = u(rng), k.mid = u(rng);
      break;
    case Moves::kEngageToggle:
      k.engaged = block % 2 == 0 ? 1 : 0;
      k.model = (block / 2) % 4;
      break;
    case Moves::kBadModel: {
      const int32_t bad[] = {4, -1, std::numeric_limits<int32_t>::max(),
                             std::numeric_limits<int32_t>::min()};
      k.model = block % 2 == 0 ? static_cast<int32_t>(block / 2 % 4) : bad[block % 4];
      k.treble = u(rng), k.bass = u(rng), k.mid = u(rng), k.master = u(rng);
      break;
    }
  }
  return k;
}

struct EquivalenceCase {
  const char* name;
  double rate;
  std::vector<int> blocks;  // frame counts, in order
  Moves moves;
  Input input;
};

void PrintTo(const EquivalenceCase& c, std::ostream* os) {
  *os << c.name;
}

class RenderEquivalence : public testing::TestWithParam<EquivalenceCase> {};

// The fast render and the oracle, on twin instances fed the same blocks and controls, give the
// same output and leave the same engine state after every block.
TEST_P(RenderEquivalence, BitIdenticalToSampleBySample) {
  const EquivalenceCase& tc = GetParam();
  auto fast = MakePlug(tc.rate);
  auto reference = MakePlug(tc.rate);
  std::mt19937_64 rng(0x5EEDu + static_cast<uint64_t>(tc.rate));
  for (size_t n = 0; n < tc.blocks.size(); ++n) {
    SCOPED_TRACE("block " + std::to_string(n) + " of " + std::to_string(tc.blocks[n]) + " frames");
    const Controls k = ControlsFor(tc.moves, static_cast<int>(n), rng);
    k.ApplyTo(*fast);
    k.ApplyTo(*reference);
    Block a(tc.blocks[n]);
    Fill(a, tc.input, rng);
    const Block b = RenderTwin(*fast, a, *reference, RenderReference);
    ExpectSameOutput(a, b);
    ExpectSameEngine(*fast, *reference);
    if (HasFailure()) return;
  }
}

const std::vector<int> kOddSizes = {1, 2, 3, 5, 0, 7, 63, 64, 65, 1, 127, 129, 200, 1000};
const std::vector<int> kSingles(300, 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderEquivalence,
    testing::Values(
        EquivalenceCase{"Defaults48k", 48000.0, kOddSizes, Moves::kDefaults, Input::kNoise},
        EquivalenceCase{"Random44k", 44100.0, kOddSizes, Moves::kRandom, Input::kNoise},
        EquivalenceCase{"Random96kLoud", 96000.0, kOddSizes, Moves::kRandom, Input::kLoud},
        EquivalenceCase{"Random192kQuiet", 192000.0, kOddSizes, Moves::kRandom, Input::kQuiet},
        EquivalenceCase{"Extremes48k", 48000.0, kOddSizes, Moves::kExtremes, Input::kLoud},
        EquivalenceCase{"ModelCycle44k",
                        44100.0,
                        {4096, 512, 64, 4096, 3, 4096},
                        Moves::kModelCycle,
                        Input::kNoise},
        EquivalenceCase{"ModelPerSample", 48000.0, kSingles, Moves::kModelCycle, Input::kLoud},
        EquivalenceCase{"EngageToggle96k", 96000.0, kOddSizes, Moves::kEngageToggle, Input::kNoise},
        EquivalenceCase{"BadModel48k", 48000.0, kOddSizes, Moves::kBadModel, Input::kNoise},
        EquivalenceCase{
            "MonoInput48k", 48000.0, {512, 512, 1024, 77}, Moves::kRandom, Input::kSilentRight},
        EquivalenceCase{
            "SameBothChannels", 44100.0, {512, 4096, 33}, Moves::kRandom, Input::kSameBoth},
        EquivalenceCase{"OddRate", 44100.7, {300, 4096}, Moves::kRandom, Input::kNoise}),
    [](const testing::TestParamInfo<EquivalenceCase>& info) { return info.param.name; });

// An out-of-range model leaves the selection of the last valid sample in place, so the tone
// stacks, DC blockers and master gain go on working on it: with a non-zero selection this runs the
// whole back end of the render against the oracle on every sample, with the tone controls moving
// between blocks.
TEST(BlockProcessor, OutOfRangeModelKeepsSelection) {
  auto fast = MakePlug(48000.0);
  auto reference = MakePlug(48000.0);
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (KORVO* p : {fast.get(), reference.get()}) p->mSampleWork.mSelected = {0.375, -0.8125};
  for (int n = 0; n < 12; ++n) {
    Controls k;
    k.model = n % 2 == 0 ? 4 : -3;
    k.treble = u(rng), k.bass = u(rng), k.mid = u(rng), k.master = u(rng);
    k.ApplyTo(*fast);
    k.ApplyTo(*reference);
    Block a(n == 5 ? 1 : 300);
    Fill(a, Input::kNoise, rng);
    const Block b = RenderTwin(*fast, a, *reference, RenderReference);
    SCOPED_TRACE("block " + std::to_string(n));
    EXPECT_EQ(fast->mSampleWork.mSelected[0], 0.375);
    EXPECT_EQ(fast->mSampleWork.mSelected[1], -0.8125);
    EXPECT_NE(a.out[0][a.Frames() - 1], 0.0);
    ExpectSameOutput(a, b);
    ExpectSameEngine(*fast, *reference);
  }
}

// A non-finite input sample enters the engine as 0.0: every output and every state equal those of
// an instance that received 0.0 in those places. The output of an unengaged effect is still the
// input, NaN payloads and infinities included.
TEST(BlockProcessor, NonFiniteInputEntersAsZero) {
  const double payloadNaN = std::bit_cast<double>(uint64_t{0x7FF0000000000123});
  const double negativeNaN = std::bit_cast<double>(uint64_t{0xFFF8000000000042});
  for (int engaged : {1, 0}) {
    SCOPED_TRACE("engaged " + std::to_string(engaged));
    auto mended = MakePlug(48000.0);
    auto zeroed = MakePlug(48000.0);
    Controls k;
    k.engaged = engaged;
    k.model = kModelFBlack;
    k.ApplyTo(*mended);
    k.ApplyTo(*zeroed);
    std::mt19937_64 rng(5);
    for (int n = 0; n < 3; ++n) {
      Block a(200);
      Fill(a, Input::kNoise, rng);
      Block b = a;
      const std::array<std::pair<int, double>, 7> bad = {{{0, kNaN},
                                                          {1, kInf},
                                                          {2, -kInf},
                                                          {63, payloadNaN},
                                                          {64, negativeNaN},
                                                          {65, -kNaN},
                                                          {199, kInf}}};
      for (auto [i, v] : bad) {
        const int other = (i * 7 + 3 + n) % a.Frames();
        a.in[n % 2][i] = v;
        a.in[1 - n % 2][other] = -v;
        b.in[n % 2][i] = 0.0;
        b.in[1 - n % 2][other] = 0.0;
      }
      Render(*mended, a);
      Render(*zeroed, b);
      ExpectSameEngine(*mended, *zeroed);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.Frames(); ++i) {
          if (engaged != 0) {
            ASSERT_EQ(Bits(a.out[c][i]), Bits(b.out[c][i])) << c << " " << i;
          } else {
            ASSERT_EQ(Bits(a.out[c][i]), Bits(a.in[c][i])) << c << " " << i;
          }
        }
    }
  }
}

// The offset's sign depends only on the number of samples processed since construction: the
// first uses -1e-15, the second +1e-15, across blocks, empty blocks, resets and pass-through. With
// silent input, mIn of the last sample is that sample's offset.
TEST(BlockProcessor, OffsetAlternatesAcrossBlocksAndResets) {
  auto plug = MakePlug(48000.0);
  const int blocks[] = {1, 1, 0, 2, 3, -4, 64, 65, 129, 1, 4096, 7};
  int processed = 0;
  for (size_t n = 0; n < std::size(blocks); ++n) {
    Controls k;
    k.engaged = n % 3 == 2 ? 0 : 1;
    k.ApplyTo(*plug);
    Block b(blocks[n] > 0 ? blocks[n] : 0);
    double* ins[2] = {b.in[0].data(), b.in[1].data()};
    double* outs[2] = {b.out[0].data(), b.out[1].data()};
    plug->RenderBlock(ins, outs, blocks[n]);
    if (n % 4 == 1) plug->ResetProcessing();
    processed += b.Frames();
    SCOPED_TRACE("after " + std::to_string(processed) + " samples");
    const double last = processed % 2 == 1 ? -1e-15 : 1e-15;
    EXPECT_EQ(plug->mDenormalOffset, last);
    EXPECT_EQ(plug->mSampleWork.mIn[0], last);
    EXPECT_EQ(plug->mSampleWork.mIn[1], last);
  }
}

// A frame count of 0 or less updates every stage's coefficients and both tone stacks' rate terms
// from the current rate and controls, and changes nothing else: no output, the offset kept.
TEST(BlockProcessor, EmptyBlockUpdatesCoefficientsOnly) {
  for (int frames : {0, -1}) {
    SCOPED_TRACE(frames);
    auto plug = MakePlug(96000.0);
    Controls k;
    k.volume1 = 0.7;
    k.volume2 = 0.1;
    k.ApplyTo(*plug);
    Block b(4);
    double* ins[2] = {b.in[0].data(), b.in[1].data()};
    double* outs[2] = {b.out[0].data(), b.out[1].data()};
    plug->RenderBlock(ins, outs, frames);

    Model0StageA a;
    a.UpdateCoefficients(96000.0, 1.0 - 0.7);
    Model0StageB bb;
    bb.UpdateCoefficients(96000.0, 1.0 - 0.1);
    Model2Stage m2;
    m2.UpdateCoefficients(96000.0, 0.3, 0.8, 1.0);
    Model1Stage m1;
    m1.UpdateCoefficients(96000.0, 1.0, 0.5, 1.0);
    Model3Stage m3;
    m3.UpdateCoefficients(96000.0, 1.0 - 0.7);
    for (int c = 0; c < 2; ++c) {
      EXPECT_TRUE(SameBytes(plug->mModel0StageA[c], a));
      EXPECT_TRUE(SameBytes(plug->mModel0StageB[c], bb));
      EXPECT_TRUE(SameBytes(plug->mModel2Stage[c], m2));
      EXPECT_TRUE(SameBytes(plug->mModel1Stage[c], m1));
      EXPECT_TRUE(SameBytes(plug->mModel3Stage[c], m3));
      EXPECT_EQ(plug->mToneStack[c].mRate, 96000.0);
      EXPECT_EQ(plug->mToneStack[c].mRate3, 288000.0);
      EXPECT_EQ(plug->mToneStack[c].mW, (std::array<double, 4>{}));
    }
    EXPECT_EQ(plug->mDenormalOffset, 1e-15);
    for (int c = 0; c < 2; ++c)
      for (double v : b.out[c]) EXPECT_EQ(v, -7.0);
  }
}

// Unengaged, every output sample is its input sample bit for bit, while every state runs on as if
// engaged; re-engaged, the output continues from those states.
TEST(BlockProcessor, PassThroughKeepsStatesRunning) {
  auto bypassed = MakePlug(44100.0);
  auto engaged = MakePlug(44100.0);
  Controls k;
  k.model = kModelFVibe;
  k.ApplyTo(*engaged);
  k.engaged = 0;
  k.ApplyTo(*bypassed);
  std::mt19937_64 rng(9);
  Block a(1500);
  Fill(a, Input::kLoud, rng);
  a.in[0][3] = -0.0;
  const Block b = RenderTwin(*bypassed, a, *engaged);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < a.Frames(); ++i) ASSERT_EQ(Bits(a.out[c][i]), Bits(a.in[c][i]));
  ExpectSameEngine(*bypassed, *engaged);

  bypassed->mEngaged.store(1);
  Block c(300);
  Fill(c, Input::kNoise, rng);
  const Block d = RenderTwin(*bypassed, c, *engaged);
  ExpectSameOutput(c, d);
}

// Switching the model between two samples selects, at the next sample, the output of a stage that
// has processed every earlier sample.
TEST(BlockProcessor, ModelSwitchBetweenSamples) {
  auto switched = MakePlug(48000.0);
  auto always2 = MakePlug(48000.0);
  Controls k;
  k.ApplyTo(*switched);
  k.model = kModelFBlack;
  k.ApplyTo(*always2);
  std::mt19937_64 rng(11);
  Block a(777);
  Fill(a, Input::kNoise, rng);
  const Block b = RenderTwin(*switched, a, *always2);
  switched->mModel.store(kModelFBlack);
  Block c(1);
  c.in = {std::vector<double>{0.5}, std::vector<double>{-0.25}};
  const Block d = RenderTwin(*switched, c, *always2);
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_TRUE(SameBytes(switched->mModel2Stage[ch], always2->mModel2Stage[ch]));
    EXPECT_EQ(Bits(switched->mSampleWork.mSelected[ch]),
              Bits(switched->mSampleWork.mModelOut[kModelFBlack][ch]));
    EXPECT_EQ(Bits(switched->mSampleWork.mSelected[ch]), Bits(always2->mSampleWork.mSelected[ch]));
  }
}

// The reset re-tunes and clears the two DC blockers and touches nothing else.
TEST(BlockProcessor, ResetTouchesOnlyTheDCBlockers) {
  struct Row {
    double rate;
    float pole;
  };
  for (const Row& row : {Row{44100.0, 0.9992879033088684f}, Row{48000.0, 0.9993457198143005f}}) {
    SCOPED_TRACE(row.rate);
    auto plug = MakePlug(96000.0);
    auto twin = MakePlug(96000.0);
    std::mt19937_64 rng(3);
    Block a(1000);
    Fill(a, Input::kNoise, rng);
    const Block b = RenderTwin(*plug, a, *twin);
    plug->SetSampleRate(row.rate);
    plug->ResetProcessing();
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(plug->mDCBlocker[c].mPole, row.pole);
      EXPECT_EQ(plug->mDCBlocker[c].mCutoff, 5.0f);
      EXPECT_EQ(Bits(plug->mDCBlocker[c].mPrevIn), 0u);
      EXPECT_EQ(Bits(plug->mDCBlocker[c].mPrevOut), 0u);
      twin->mDCBlocker[c] = plug->mDCBlocker[c];
    }
    ExpectSameEngine(*plug, *twin);
  }
}

// The render allocates nothing, whatever the block size, the reset neither.
TEST(BlockProcessor, AllocatesNothing) {
  auto plug = MakePlug(48000.0);
  std::mt19937_64 rng(1);
  std::vector<Block> blocks;
  for (int frames : {1, 64, 65, 512, 4096, 0}) {
    blocks.emplace_back(frames);
    Fill(blocks.back(), Input::kNoise, rng);
  }
  const alloc_count::Scope scope;
  for (Block& b : blocks) {
    plug->mModel.store(b.Frames() % 4);
    plug->mEngaged.store(b.Frames() % 2);
    Render(*plug, b);
    plug->ResetProcessing();
  }
  EXPECT_EQ(scope.Allocations(), 0u);
  EXPECT_EQ(scope.Deallocations(), 0u);
}

TEST(AllocationCounter, CountsInsideTheScope) {
  const alloc_count::Scope scope;
  auto p = std::make_unique<std::vector<double>>(3);
  p.reset();
  EXPECT_EQ(scope.Allocations(), 2u);
  EXPECT_EQ(scope.Deallocations(), 2u);
}

}  // namespace
