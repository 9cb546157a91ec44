#pragma once
// Checks of the run kernels (engine/StereoRun.h) against the per-sample procedures, on data of
// their own. Included by one test file per form of the kernels: the form the build selects
// (StereoRunTest.cpp) and the plain one (StereoRunPlainTest.cpp, which asks for it before this
// header includes the kernels); each file runs the checks in its own tests.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/StereoRun.h"

namespace {

using namespace korvo::engine;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t Bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

template <typename T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A table pair with distinct, irregular entries on both sides, so that every index and weight
// shows in the result.
struct TestTables {
  ClipTable positive{0.0f, 0.0f, 142.143f, 200, {}};
  ClipTable negative{0.0f, 0.0f, 142.143f, 200, {}};
  TestTables() {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 1; i < ClipTable::kEntries; ++i) {
      positive.mData[static_cast<size_t>(i)] = u(rng);
      negative.mData[static_cast<size_t>(i)] = -u(rng);
    }
    positive.mData[5] = 0.0f;  // zero entries inside the curve
    negative.mData[198] = 0.0f;
  }
};
const TestTables& Tables() {
  static const TestTables t;
  return t;
}
const WideClipTable& WideTables() {
  static const WideClipTable w = WidenClipTables(Tables().positive, Tables().negative);
  return w;
}

template <int Order>
struct TestStage : ShaperStage {
  static constexpr int kOrder = Order;
  static constexpr double kInputScale = 0.01;
  static const ClipTable& Positive() { return Tables().positive; }
  static const ClipTable& Negative() { return Tables().negative; }
  static const WideClipTable& WideTable() { return WideTables(); }
};

// Both lanes of the packed lookup give ShapeFilterOutput's value, for every pair of sides.
inline void CheckLookup() {
  const ClipTable& pos = Tables().positive;
  const ClipTable& neg = Tables().negative;
  const double step = static_cast<double>(142.143f);
  std::vector<double> ys = {0.0,
                            -0.0,
                            kNaN,
                            -kNaN,
                            kInf,
                            -kInf,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::min(),
                            199.0 / step,
                            std::nextafter(199.0 / step, 0.0),
                            198.5 / step,
                            2147483648.0 / step,
                            std::nextafter(2147483648.0 / step, 0.0),
                            -1e300};
  for (int i = 0; i <= 200; ++i) {
    ys.push_back(i / step);
    ys.push_back(-std::nextafter(i / step, 1.0));
  }
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> u(-1.6, 1.6);
  for (int i = 0; i < 20000; ++i) ys.push_back(u(rng));
  for (size_t k = 0; k < ys.size(); ++k) {
    // each value in the left lane beside its neighbour, and in the right lane beside a value of
    // the other sign
    const double other = k % 2 == 0 ? ys[(k + 1) % ys.size()] : -ys[(k * 7) % ys.size()];
    for (int lane = 0; lane < 2; ++lane) {
      alignas(16) stereo_run::Frame in = {lane == 0 ? ys[k] : other, lane == 0 ? other : ys[k]};
      alignas(16) stereo_run::Frame out;
      stereo_run::ShapeLanes(stereo_run::Lanes::Load(in), WideTables()).Store(out);
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(Bits(out[c]), Bits(ShapeFilterOutput(in[c], pos, neg))) << in[c];
    }
  }
}

// The run kernels over runs of every length, for two stage types in one loop (as the render runs
// them), give the outputs and leave the records that ProcessStageSample gives sample by sample,
// for random coefficients and histories.
template <int Order>
void Randomise(std::array<TestStage<Order>, 2>& stages, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (TestStage<Order>& s : stages) {
    s.mA[0] = 3.0 + u(rng);
    for (int k = 1; k <= Order; ++k) s.mA[k] = u(rng) * 0.5 / Order;
    for (int k = 0; k <= Order; ++k) s.mB[k] = u(rng) * 40.0;
    for (int k = 0; k < ShaperStage::kMaxOrder; ++k)
      s.mInputHistory[k] = u(rng), s.mOutputHistory[k] = u(rng);
    s.mInput = u(rng), s.mFiltered = u(rng);
  }
}

template <int Order, int OtherOrder>
void CheckRunKernels() {
  using Stage = TestStage<Order>;
  using Other = TestStage<OtherOrder>;
  std::mt19937_64 rng(Order * 10 + OtherOrder);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n = 1; n <= stereo_run::kMaxRun; ++n) {
    SCOPED_TRACE("run of " + std::to_string(n));
    std::array<Stage, 2> run;
    std::array<Other, 2> otherRun;
    Randomise(run, rng);
    Randomise(otherRun, rng);
    std::array<Stage, 2> sample = run;
    std::array<Other, 2> otherSample = otherRun;
    double x[2][stereo_run::kMaxRun];
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) x[c][i] = u(rng) * (i % 9 == 4 ? 500.0 : 2.0);

    stereo_run::StageRows rows, otherRows;
    stereo_run::LoadHistories(run, rows);
    stereo_run::LoadHistories(otherRun, otherRows);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) {
        rows.X(i)[c] = x[c][i] * Stage::kInputScale;
        otherRows.X(i)[c] = x[c][i] * Other::kInputScale;
      }
    stereo_run::FilterRuns(n, stereo_run::FilterLane<Stage>(run, rows),
                           stereo_run::FilterLane<Other>(otherRun, otherRows));
    stereo_run::StoreHistories(run, rows, n);
    stereo_run::StoreHistories(otherRun, otherRows, n);
    stereo_run::Frames out, otherOut;
    for (int i = 0; i < n; ++i) {
      ShapeLanes(stereo_run::Lanes::Load(rows.Y(i)), Stage::WideTable()).Store(out[i]);
      ShapeLanes(stereo_run::Lanes::Load(otherRows.Y(i)), Other::WideTable()).Store(otherOut[i]);
    }
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(Bits(out[i][c]), Bits(ProcessStageSample(sample[c], x[c][i])))
            << "channel " << c << " sample " << i;
        ASSERT_EQ(Bits(otherOut[i][c]), Bits(ProcessStageSample(otherSample[c], x[c][i])))
            << "channel " << c << " sample " << i;
      }
      EXPECT_TRUE(SameBytes(run[c], sample[c])) << "channel " << c;
      EXPECT_TRUE(SameBytes(otherRun[c], otherSample[c])) << "channel " << c;
    }
  }
}

// The tone-stack coefficients of two samples side by side, the tone-stack filter and the DC
// blocker on both lanes give what ComputeCoefficients, ToneStack::Filter and
// DCBlocker::ProcessSample give channel by channel, with other rates, states and controls on
// each channel; the states written back are the per-sample ones.
inline void CheckToneAndDCLanes() {
  using stereo_run::Lanes;
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_real_distribution<double> signal(-3.0, 3.0);
  std::array<ToneStack, 2> tone;
  std::array<DCBlocker, 2> dc;
  tone[0].UpdateRateTerms(48000.0);
  tone[1].UpdateRateTerms(44100.0);
  dc[0].Reset(48000.0);
  dc[1].Reset(96000.0);
  for (int c = 0; c < 2; ++c) {
    for (double& w : tone[c].mW) w = signal(rng);
    dc[c].mPrevIn = static_cast<float>(signal(rng));
    dc[c].mPrevOut = static_cast<float>(signal(rng));
  }
  std::array<ToneStack, 2> toneRef = tone;
  std::array<DCBlocker, 2> dcRef = dc;
  stereo_run::ToneLanes toneLanes(tone);
  stereo_run::DCLanes dcLanes(dc);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("sample " + std::to_string(i));
    // Controls for two samples (lanes) on the left tone stack, and the right one's own.
    double t[2], b[2], m[2];
    for (int lane = 0; lane < 2; ++lane) t[lane] = u(rng), b[lane] = u(rng), m[lane] = u(rng);
    if (i % 7 == 0) t[0] = 0.0, b[1] = 1.0, m[0] = 1.0;
    const ToneCoefficients<Lanes> packed =
        ToneCoefficientsFor(Lanes::Of(t[0], t[1]), Lanes::Of(BassTaper(b[0]), BassTaper(b[1])),
                            Lanes::Of(m[0], m[1]), tone[0].mRate, tone[0].mRateSq, tone[0].mRate3);
    stereo_run::ToneFrame first, second;
    stereo_run::StoreToneCoefficients(packed, 0, first, second);
    const ToneStack::Coefficients left = toneRef[0].ComputeCoefficients(t[0], b[0], m[0]);
    const ToneStack::Coefficients other = toneRef[0].ComputeCoefficients(t[1], b[1], m[1]);
    const ToneStack::Coefficients right = toneRef[1].ComputeCoefficients(t[1], b[0], m[1]);
    first.Set(1, right);
    second.Copy(0, 1);
    for (const auto& [got, want] : {std::pair{&first.A1[0], left.A1},
                                    {&first.B3[0], left.B3},
                                    {&first.g[0], left.g},
                                    {&second.A2[1], other.A2},
                                    {&second.B0[1], other.B0},
                                    {&second.g[1], other.g}})
      ASSERT_EQ(Bits(*got), Bits(want));

    const double x[2] = {signal(rng) * (i % 11 == 3 ? 1e6 : 1.0), signal(rng)};
    alignas(16) stereo_run::Frame out;
    dcLanes.Step(toneLanes.Step(Lanes::Of(x[0], x[1]), first)).Store(out);
    ASSERT_EQ(Bits(out[0]), Bits(dcRef[0].ProcessSample(toneRef[0].Filter(x[0], left))));
    ASSERT_EQ(Bits(out[1]), Bits(dcRef[1].ProcessSample(toneRef[1].Filter(x[1], right))));
  }
  toneLanes.Store(tone);
  dcLanes.Store(dc);
  for (int c = 0; c < 2; ++c) {
    EXPECT_TRUE(SameBytes(tone[c], toneRef[c])) << "tone stack " << c;
    EXPECT_TRUE(SameBytes(dc[c], dcRef[c])) << "DC blocker " << c;
  }
}

}  // namespace
