// The single-precision DC blocker y[n] = x[n] - x[n-1] + R y[n-1] and its reset.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/DCBlocker.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

TEST(DCBlocker, ConstructionValues) {
  const DCBlocker d;
  EXPECT_EQ(d.mCutoff, 5.0f);
  EXPECT_EQ(static_cast<double>(d.mPole), 0.9990000128746033);
  EXPECT_EQ(d.mPrevIn, 0.0f);
  EXPECT_EQ(d.mPrevOut, 0.0f);
}

// R = (1 / (d + 1)) (1 - d) with d = 5 pi / fs (fs taken in single precision), rounded once to
// single precision.
TEST(DCBlocker, ResetTunesThePoleAndClears) {
  struct Row {
    double rate, pole;
  };
  const Row rows[] = {{44100, 0.9992879033088684},
                      {48000, 0.9993457198143005},
                      {88200, 0.999643862247467},
                      {96000, 0.9996728301048279},
                      {192000, 0.9998363852500916},
                      // not a single-precision value: its single-precision neighbour counts, and
                      // the pole differs from the one of the exact rate
                      {8478.805, 0.9963015913963318}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate);
    DCBlocker d;
    d.mPrevIn = 0.25f;
    d.mPrevOut = -0.5f;
    d.Reset(r.rate);
    EXPECT_EQ(static_cast<double>(d.mPole), r.pole);
    EXPECT_EQ(d.mPrevIn, 0.0f);
    EXPECT_EQ(d.mPrevOut, 0.0f);
    EXPECT_EQ(d.mCutoff, 5.0f);
  }
}

// A step passes at once and then decays by the factor R per sample, each product rounded to
// single precision.
TEST(DCBlocker, StepDecaysByThePolePerSample) {
  DCBlocker d;
  d.Reset(48000.0);
  const float r = d.mPole;
  float expected = 1.0f;
  EXPECT_EQ(d.ProcessSample(1.0), 1.0);
  for (int n = 1; n < 2000; ++n) {
    expected = r * expected;
    ASSERT_EQ(d.ProcessSample(1.0), static_cast<double>(expected)) << "sample " << n;
  }
  EXPECT_NEAR(expected, std::pow(0.9993457198143005, 1999), 1e-5);
}

// Every step is rounded to single precision: the input on entry (so 0.1 comes back as 0.1f), then
// the product, the difference and the sum. Running the same recursion in double precision and
// rounding only the output would differ here.
TEST(DCBlocker, StepsInSinglePrecision) {
  DCBlocker d;
  d.Reset(44100.0);
  EXPECT_EQ(d.ProcessSample(0.1), static_cast<double>(0.1f));
  d.Reset(44100.0);
  const float r = d.mPole;
  float in = 0, out = 0;
  double in_d = 0, out_d = 0;
  int differs = 0;
  for (int n = 0; n < 256; ++n) {
    const double x = std::sin(0.37 * n) * 0.8 + 0.05 * n / 256;
    const float xf = static_cast<float>(x);
    out = r * out + (xf - in);
    in = xf;
    out_d = static_cast<double>(r) * out_d + (x - in_d);
    in_d = x;
    ASSERT_EQ(d.ProcessSample(x), static_cast<double>(out)) << "sample " << n;
    if (static_cast<float>(out_d) != out) ++differs;
  }
  EXPECT_GT(differs, 0);
}

// Gain towards half the rate: 2 / (1 + R) = 1 + d; -3 dB point within 0.01 Hz of 5 Hz.
TEST(DCBlocker, Response) {
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    SCOPED_TRACE(rate);
    DCBlocker d;
    d.Reset(rate);
    const std::vector<double> b{1.0, -1.0}, a{1.0, -static_cast<double>(d.mPole)};
    const double nyquist = korvo_test::MagnitudeDb(b, a, rate / 2, rate);
    EXPECT_NEAR(nyquist, 20 * std::log10(1 + 5 * 3.141592653589793 / rate), 1e-6);
    EXPECT_LT(korvo_test::MagnitudeDb(b, a, 4.99, rate), nyquist - 10 * std::log10(2.0));
    EXPECT_GT(korvo_test::MagnitudeDb(b, a, 5.01, rate), nyquist - 10 * std::log10(2.0));
  }
}

}  // namespace
