// The tone stack: rate terms, the per-sample coefficients and the direct-form-II step.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ToneStack.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

constexpr double kPi = 3.141592653589793;

TEST(ToneStack, RateTerms) {
  struct Row {
    double rate;
    double c, c2, c3;
  };
  const double kInf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {48000.0, 48000, 2304000000, 144000},
      {44100.0, 44100, 1944809984, 132300},  // the square rounded to single precision
      {88200.0, 88200, 7779239936, 264600},
      {44100.9, 44100, 1944809984, 132300},  // truncated, not rounded
      {192000.9, 192000, 36864000000, 576000},
      {384000.0, 192000, 36864000000, 576000},
      {0.0, 1, 1, 3},
      {0.999, 1, 1, 3},
      {-5.0, 1, 1, 3},
      {-2147483648.0, 1, 1, 3},
      // Beyond the 32-bit range the rate counts as above 192000 (below it, as below 1); a rate
      // that is not a number counts as beyond the range.
      {2147483647.9, 192000, 36864000000, 576000},
      {2147483648.0, 192000, 36864000000, 576000},
      {3e9, 192000, 36864000000, 576000},
      {1e300, 192000, 36864000000, 576000},
      {kInf, 192000, 36864000000, 576000},
      {std::numeric_limits<double>::quiet_NaN(), 192000, 36864000000, 576000},
      {-3e9, 1, 1, 3},
      {-kInf, 1, 1, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rate);
    ToneStack t;
    t.UpdateRateTerms(r.rate);
    EXPECT_EQ(t.mRate, r.c);
    EXPECT_EQ(t.mRateSq, r.c2);
    EXPECT_EQ(t.mRate3, r.c3);
  }
}

// The digital coefficients written out from the prototype coefficients of the passive circuit,
// with the bass taper l given directly.
ToneStack::Coefficients Reference(double t, double l, double m, double c, double c2, double c3) {
  const double a1 = (m * 0.00055 + l * 0.02227) + 0.00207625;
  const double a2 =
      (((l * 1.2248500000000003e-05 - 5.596250000000005e-08) - m * 3.0621250000000006e-07) * m +
       l * 1.784904e-05) +
      5.442360000000002e-07;
  const double a3 =
      (((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) - 3.8387250000000005e-12) * m +
       l * 1.0781100000000005e-09) +
      2.695275000000001e-11;
  const double b1 = ((t * 6.75e-05 + m * 0.00055) + l * 0.02227) + 0.0005567500000000001;
  const double b2 =
      (((3.433375000000001e-07 - m * 3.0621250000000006e-07) * m + t * 9.801000000000002e-08) +
       (m * 1.2248500000000003e-05 + 1.8770400000000002e-06) * l) +
      4.6926e-08;
  const double b3 =
      ((2.695275000000001e-11 - m * 2.695275000000001e-11) + l * 1.0781100000000005e-09) * t +
      ((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) + 2.3114025000000008e-11) * m;
  ToneStack::Coefficients k;
  k.A1 = ((c3 * a3) + a2) * c2 - (a1 * c + 3);
  k.A2 = ((a2 - c3 * a3) * c2 + a1 * c) - 3;
  k.A3 = ((c * a3 - a2) * c2 + a1 * c) - 1;
  k.B0 = (0 - b1) * c - ((c * b3) + b2) * c2;
  k.B1 = ((c3 * b3) + b2) * c2 + (0 - b1) * c;
  k.B2 = (b2 - c3 * b3) * c2 + c * b1;
  k.B3 = ((c * b3) - b2) * c2 + c * b1;
  k.g = 1.0 / (0 - ((((c * a3) + a2) * c2 + a1 * c) + 1));
  return k;
}

// The bass taper l = exp((b - 1) 3.4), 0.03337326996032608 at bass 0 and 1 at bass 1, seen through
// all eight coefficients, bit for bit, at a rate whose square is exact and one whose square is not.
TEST(ToneStack, CoefficientsFollowTheGrouping) {
  struct Row {
    double t, b, m, l;
  };
  const Row rows[] = {{0.0, 0.0, 0.0, 0.03337326996032608},
                      {0.5, 0.0, 0.4, 0.03337326996032608},
                      {1.0, 0.0, 1.0, 0.03337326996032608},
                      {0.0, 1.0, 0.0, 1.0},
                      {0.3, 1.0, 0.7, 1.0},
                      {1.0, 1.0, 1.0, 1.0},
                      {0.5, 0.6, 0.4, std::exp((0.6 - 1.0) * 3.4)},
                      {0.9, 0.3, 0.2, std::exp((0.3 - 1.0) * 3.4)}};
  for (double rate : {48000.0, 44100.0}) {
    ToneStack ts;
    ts.UpdateRateTerms(rate);
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << rate << ": " << r.t << " " << r.b << " " << r.m);
      const ToneStack::Coefficients got = ts.ComputeCoefficients(r.t, r.b, r.m);
      const ToneStack::Coefficients want =
          Reference(r.t, r.l, r.m, ts.mRate, ts.mRateSq, ts.mRate3);
      EXPECT_EQ(got.A1, want.A1);
      EXPECT_EQ(got.A2, want.A2);
      EXPECT_EQ(got.A3, want.A3);
      EXPECT_EQ(got.B0, want.B0);
      EXPECT_EQ(got.B1, want.B1);
      EXPECT_EQ(got.B2, want.B2);
      EXPECT_EQ(got.B3, want.B3);
      EXPECT_EQ(got.g, want.g);
    }
  }
}

TEST(ToneStack, FirstSampleFromRest) {
  ToneStack ts;
  EXPECT_EQ(ts.mW, (std::array<double, 4>{0, 0, 0, 0}));
  ts.UpdateRateTerms(44100.0);
  const double x = 0.7, t = 0.3, b = 0.8, m = 0.1;
  const ToneStack::Coefficients k = ts.ComputeCoefficients(t, b, m);
  EXPECT_EQ(ts.ProcessSample(x, t, b, m), k.B0 * x * k.g);
  EXPECT_EQ(ts.mW, (std::array<double, 4>{x, x, 0, 0}));
}

// Direct form II, w = x - ((A1 w1 + A2 w2) + A3 w3) g and y = (((B0 w + B1 w1) + B2 w2) + B3 w3) g,
// in that grouping; the state shifts by one each sample: mW[1] takes w, which mW[0] repeats, and
// mW[2] and mW[3] take the previous mW[1] and mW[2].
TEST(ToneStack, DirectFormTwoStep) {
  ToneStack ts;
  ts.UpdateRateTerms(44100.0);
  for (int n = 0; n < 64; ++n) {
    SCOPED_TRACE(n);
    const double x = std::sin(0.9 * n + 0.2);
    const ToneStack::Coefficients k = ts.ComputeCoefficients(0.2, 0.4, 0.65);
    const double w1 = ts.mW[1], w2 = ts.mW[2], w3 = ts.mW[3];
    const double w = x - ((k.A1 * w1 + k.A2 * w2) + k.A3 * w3) * k.g;
    EXPECT_EQ(ts.ProcessSample(x, 0.2, 0.4, 0.65),
              (((k.B0 * w + k.B1 * w1) + k.B2 * w2) + k.B3 * w3) * k.g);
    EXPECT_EQ(ts.mW, (std::array<double, 4>{w, w, w1, w2}));
  }
}

// Magnitude of the filter the coefficients describe, at 48 kHz, to 2 decimals.
TEST(ToneStack, MagnitudeAt48k) {
  struct Row {
    double t, b, m;
    double db[4];  // at 100, 1000, 2000, 10000 Hz
  };
  const Row rows[] = {
      {0.5, 0.6, 0.4, {-1.83, -8.74, -10.13, -4.66}},  // the parameter defaults
      {0.5, 0.5, 0.5, {-2.52, -8.09, -9.08, -4.31}},  {0, 0, 0, {-9.73, -9.33, -13.60, -26.79}},
      {1, 1, 1, {-0.64, -6.47, -5.42, -0.52}},        {0.5, 0, 0.5, {-8.25, -7.36, -8.45, -4.30}},
      {0.5, 1, 0.5, {-0.61, -8.51, -9.26, -4.31}},    {0.5, 0.5, 0, {-2.82, -10.18, -18.74, -6.93}},
      {0.5, 0.5, 1, {-2.25, -6.02, -6.17, -3.13}},    {0, 0.5, 0.5, {-2.56, -7.48, -9.59, -10.47}},
      {1, 0.5, 0.5, {-2.48, -8.52, -7.59, -0.64}},
  };
  const double freqs[4] = {100, 1000, 2000, 10000};
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  for (const Row& r : rows) {
    const ToneStack::Coefficients k = ts.ComputeCoefficients(r.t, r.b, r.m);
    const std::vector<double> num{k.B0, k.B1, k.B2, k.B3}, den{1.0 / k.g, k.A1, k.A2, k.A3};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << r.t << " " << r.b << " " << r.m << " at " << freqs[i]);
      EXPECT_NEAR(korvo_test::MagnitudeDb(num, den, freqs[i], 48000), r.db[i], 0.005);
    }
  }
}

// A 1000 Hz sine through the running filter at 48 kHz, controls at 0.5: amplitude 0.3939.
TEST(ToneStack, SineAmplitudeAt1kHz) {
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  double s = 0, c = 0;
  const int settle = 24000, count = 4800;  // 100 periods, after the transient has died away
  for (int n = 0; n < settle + count; ++n) {
    const double phase = 2 * kPi * 1000 * n / 48000;
    const double y = ts.ProcessSample(std::sin(phase), 0.5, 0.5, 0.5);
    if (n >= settle) {
      s += y * std::sin(phase);
      c += y * std::cos(phase);
    }
  }
  EXPECT_NEAR(2 * std::hypot(s, c) / count, 0.3939, 5e-5);
}

TEST(ToneStack, ImpulseResponseAt48k) {
  ToneStack ts;
  ts.UpdateRateTerms(48000.0);
  const double expected[4] = {0.57451, -0.10986, -0.046987, -0.014162};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const double y = ts.ProcessSample(n == 0 ? 1.0 : 0.0, 0.5, 0.5, 0.5);
    EXPECT_NEAR(y, expected[n], 5e-5 * std::fabs(expected[n]));
  }
}

// No constant term in the numerator: a constant input dies away at the output.
TEST(ToneStack, ConstantInputDecaysToZero) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    ToneStack ts;
    ts.UpdateRateTerms(rate);
    double y = 0;
    for (int n = 0; n < rate; ++n) y = ts.ProcessSample(1.0, 0.5, 0.6, 0.4);
    SCOPED_TRACE(rate);
    EXPECT_LT(std::fabs(y), 1e-10);
  }
}

}  // namespace
