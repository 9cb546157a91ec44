// How input samples enter the engine: non-finite ones as 0.0, finite ones limited to
// +-kInputLimit, every other one bit for bit; and every model recovers from one absurd sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/InputGuard.h"
#include "plugin/KORVO.h"

using korvo::engine::GuardInput;
using korvo::engine::kInputLimit;

namespace {

// An instance at the given rate, initialised as the host does it, running `model`.
std::unique_ptr<KORVO> MakeInstance(double rate, int32_t model) {
  auto plug = std::make_unique<KORVO>(iplug::CreationInfo{});
  plug->SetSampleRate(rate);
  plug->ResetProcessing();
  plug->mModel.store(model);
  return plug;
}

uint64_t Bits(double x) {
  return std::bit_cast<uint64_t>(x);
}

struct GuardCase {
  double input;
  double entered;  // GuardInput(input)
};

// Each value rendered as a one-frame block on both channels enters the engine (mIn, the input plus
// the offset) as GuardInput gives it, engaged or not; unengaged, the output is the input itself.
TEST(AbsurdInput, EachSampleEntersLimited) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();
  const double below = std::nextafter(kInputLimit, 0.0);
  const double above = std::nextafter(kInputLimit, kInf);
  const double payloadNaN = std::bit_cast<double>(uint64_t{0xFFF0000000000123});
  const GuardCase cases[] = {
      {0.0, 0.0},
      {-0.0, -0.0},
      {kDenormMin, kDenormMin},
      {-1e-300, -1e-300},
      {0.5, 0.5},
      {-1.0, -1.0},
      {below, below},
      {-below, -below},
      {kInputLimit, kInputLimit},
      {-kInputLimit, -kInputLimit},
      {above, kInputLimit},
      {-above, -kInputLimit},
      {1e9, kInputLimit},
      {-1e16, -kInputLimit},
      {1e25, kInputLimit},
      {FLT_MAX, kInputLimit},
      {-FLT_MAX, -kInputLimit},
      {DBL_MAX, kInputLimit},
      {-DBL_MAX, -kInputLimit},
      {kInf, 0.0},
      {-kInf, 0.0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
      {payloadNaN, 0.0},
  };
  EXPECT_EQ(kInputLimit, 64.0);
  auto plug = MakeInstance(48000.0, kModelFVibe);
  for (const GuardCase& tc : cases) {
    SCOPED_TRACE(tc.input);
    EXPECT_EQ(Bits(GuardInput(tc.input)), Bits(tc.entered));
    for (int32_t engaged : {1, 0}) {
      plug->mEngaged.store(engaged);
      double in[2] = {tc.input, tc.input};
      double out[2] = {-7.0, -7.0};
      double* ins[2] = {&in[0], &in[1]};
      double* outs[2] = {&out[0], &out[1]};
      plug->RenderBlock(ins, outs, 1);
      const double offset = plug->mDenormalOffset;
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Bits(plug->mSampleWork.mIn[c]), Bits(tc.entered + offset)) << c;
        if (engaged == 0) {
          EXPECT_EQ(Bits(out[c]), Bits(tc.input)) << c;
        } else {
          EXPECT_TRUE(std::isfinite(out[c])) << c;
        }
      }
    }
  }
}

// One absurd sample in a sine leaves no trace a second later: for every model and rate, the
// channel that received it gives, from one second after it on, the output of the other channel,
// which received the sine alone (the channels run identical, independent engines) to within 1e-6.
// The sine is at -20 dBFS: the slowest modes of models 1 and 2 keep a residual of rounding noise
// after any change of history, a full-scale sample as much as an absurd one, which at -6 dBFS
// reaches 2e-6 at 96 kHz; at -20 dBFS it stays below 3e-7. Without the limit, models 0 to 2 stay
// between 1e-5 and 0.8 off after each sample from 1e16 on (model 1 already 5e-5 after 1e9).
TEST(AbsurdInput, EveryModelRecoversWithinASecond) {
  const double spikes[] = {1e9, 1e16, 1e25, FLT_MAX, -FLT_MAX};
  constexpr int kBlock = 512;
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    const int at = static_cast<int>(rate) / 100;           // 10 ms in
    const int from = at + static_cast<int>(rate);          // one second after it
    const int frames = from + static_cast<int>(rate) / 2;  // half a second compared
    std::vector<double> sine(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      sine[static_cast<size_t>(i)] =
          static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate));
    for (int32_t model = 0; model < kNumModels; ++model)
      for (double spike : spikes) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, model " << model << ", " << spike);
        auto plug = MakeInstance(rate, model);
        std::vector<double> left = sine;
        left[static_cast<size_t>(at)] = spike;
        std::array<double, kBlock> out0, out1;
        double worst = 0.0;
        for (int start = 0; start < frames; start += kBlock) {
          const int n = std::min(kBlock, frames - start);
          double* ins[2] = {left.data() + start, sine.data() + start};
          double* outs[2] = {out0.data(), out1.data()};
          plug->RenderBlock(ins, outs, n);
          for (int i = std::max(0, from - start); i < n; ++i) {
            const double d = std::fabs(out0[i] - out1[i]);
            if (!(d <= worst)) worst = d;  // a NaN is kept
          }
        }
        EXPECT_LE(worst, 1e-6);
      }
  }
}

}  // namespace
