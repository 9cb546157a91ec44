// The coefficient procedure of model 0's second-order stage (VOLUME 1, P = 1 - VOLUME 1 / 10).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ShaperStage.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

using korvo_test::MagnitudeDb;
using korvo_test::Roots;

struct Coeffs {
  std::vector<double> b, a;
};

Coeffs Update(double fs, double p) {
  Model0StageA s;
  s.UpdateCoefficients(fs, p);
  return {{s.mB[0], s.mB[1], s.mB[2]}, {s.mA[0], s.mA[1], s.mA[2]}};
}

// Bit-exact rows of the design, in the order b0, b1, b2, a0, a1, a2.
TEST(Model0StageA, CheckValues) {
  struct Row {
    double fs, p;
    double c[6];
  };
  const Row rows[] = {
      {48000,
       0.5,
       {1563.464373998394, -3001.8515980769166, 1438.3872240785226, 1.000000000000002,
        -1.8516518317583859, 0.85178342744602}},
      {44100,
       0.0,
       {114.91463148888195, -0.0, -114.91463148888195, 0.06739446571082898, 6.57978438153299e-05,
        -0.06732866786701365}},
      {44100,
       1.0,
       {-1.9895196601282805e-13, 0.0, 1.9895196601282805e-13, 0.22427570168756472,
        -0.3107949891973999, 0.08665088319746538}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fs << " P " << r.p);
    const Coeffs k = Update(r.fs, r.p);
    const double got[6] = {k.b[0], k.b[1], k.b[2], k.a[0], k.a[1], k.a[2]};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(got[i], r.c[i]) << "coefficient " << i;
      EXPECT_EQ(std::signbit(got[i]), std::signbit(r.c[i])) << "coefficient " << i;
    }
  }
}

// The check values above have P = 0, 1/2 and 1, where multiplying by P is exact; at other settings
// the nesting of every product shows. The polynomials written out term by term in that nesting,
// with S = fs^2 (exact at integral rates).
TEST(Model0StageA, NestingAtOtherSettings) {
  const double k1 = 2.60577395666399e-06, k2 = 0.00260577395666399, k3 = 5.21154791332798e-06,
               k4 = 1.52747316981681e-09, k5 = 3.28989219076649e-08, k6 = 1.44755256393726e-09,
               k7 = 1.52747316981681e-06, k8 = 3.28989219076649e-05, k9 = 2.89510512787451e-09,
               k10 = 3.05494633963361e-09, k11 = 6.57978438153299e-05;
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (double p : {0.1, 0.3, 0.7, 0.83}) {
      SCOPED_TRACE(testing::Message() << fs << " P " << p);
      const double S = fs * fs;
      const Coeffs k = Update(fs, p);
      EXPECT_EQ(k.b[0], ((k1 * fs - k2) * fs - S * (k1 * p)) * p + k2 * fs);
      EXPECT_EQ(k.b[1], (S * (k3 * p) - S * k3) * p);
      EXPECT_EQ(k.b[2], ((k1 * fs + k2) * fs - S * (k1 * p)) * p - k2 * fs);
      EXPECT_EQ(k.a[0], (((k4 * fs + k5) * fs - S * (k6 * p)) * p + k7 * fs) + k8);
      EXPECT_EQ(k.a[1], (S * (k9 * p) - S * k10) * p + k11);
      EXPECT_EQ(k.a[2], (((k4 * fs - k5) * fs - S * (k6 * p)) * p - k7 * fs) + k8);
    }
  }
}

// The numerator carries a zero at DC: its coefficients sum to zero exactly at 44.1 and 48 kHz, and
// within the rounding of its largest term (k1 fs^2) at 96 and 192 kHz.
TEST(Model0StageA, NumeratorSumsToZero) {
  for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (double p : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << fs << " P " << p);
      const Coeffs k = Update(fs, p);
      const double sum = (k.b[0] + k.b[1]) + k.b[2];
      if (fs <= 48000) {
        EXPECT_EQ(sum, 0.0);
      } else {
        const double largest_term = 2.60577395666399e-06 * fs * fs;
        EXPECT_LE(std::fabs(sum), 4 * std::numeric_limits<double>::epsilon() * largest_term);
      }
    }
  }
}

// Poles (roots of a0 z^2 + a1 z + a2) to 6 decimals and gains of the filter alone to 2 decimals.
TEST(Model0StageA, PolesAndResponse) {
  struct Row {
    double fs, p;
    double pole_low, pole_high;
    double db100, db1k, db5k;
    double dc_below;  // DC gain in dB is below this (-inf where the numerator sums to 0)
  };
  const double kNone = -std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {44100, 0.0, -1.0, 0.999024, 64.62, 64.64, 64.64, kNone},
      {44100, 0.5, 0.840544, 0.999029, 58.63, 61.74, 64.03, kNone},
      {48000, 0.0, -1.0, 0.999103, 64.62, 64.64, 64.64, kNone},
      {48000, 0.5, 0.852544, 0.999108, 58.63, 61.73, 64.03, kNone},
      {96000, 0.0, -1.0, 0.999551, 64.62, 64.64, 64.64, kNone},
      {96000, 0.5, 0.923450, 0.999554, 58.63, 61.73, 64.02, -150.0},
      {192000, 0.0, -1.0, 0.999776, 64.62, 64.64, 64.64, kNone},
      {192000, 0.5, 0.960978, 0.999777, 58.63, 61.73, 64.02, -135.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.fs << " P " << r.p);
    const Coeffs k = Update(r.fs, r.p);
    std::vector<korvo_test::Complex> z = Roots(k.a);
    ASSERT_EQ(z.size(), 2u);
    std::sort(z.begin(), z.end(), [](auto x, auto y) { return x.real() < y.real(); });
    EXPECT_NEAR(static_cast<double>(z[0].real()), r.pole_low, 5e-7);
    EXPECT_NEAR(static_cast<double>(z[1].real()), r.pole_high, 5e-7);
    EXPECT_NEAR(static_cast<double>(z[0].imag()), 0.0, 1e-9);
    EXPECT_NEAR(MagnitudeDb(k.b, k.a, 100, r.fs), r.db100, 0.005);
    EXPECT_NEAR(MagnitudeDb(k.b, k.a, 1000, r.fs), r.db1k, 0.005);
    EXPECT_NEAR(MagnitudeDb(k.b, k.a, 5000, r.fs), r.db5k, 0.005);
    const double dc = MagnitudeDb(k.b, k.a, 0, r.fs);
    if (r.dc_below == kNone) {
      EXPECT_EQ(dc, kNone);
    } else {
      EXPECT_LT(dc, r.dc_below);
    }
  }
}

// At P = 1 (VOLUME 1 at 0) the numerator is rounding residue and the filter is practically silent.
TEST(Model0StageA, VolumeZero) {
  struct Row {
    double fs, pole_low, pole_high;
  };
  const Row rows[] = {{44100, 0.386729, 0.999043},
                      {48000, 0.422161, 0.999121},
                      {96000, 0.662296, 0.999560},
                      {192000, 0.815578, 0.999780}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fs);
    const Coeffs k = Update(r.fs, 1.0);
    std::vector<korvo_test::Complex> z = Roots(k.a);
    std::sort(z.begin(), z.end(), [](auto x, auto y) { return x.real() < y.real(); });
    EXPECT_NEAR(static_cast<double>(z[0].real()), r.pole_low, 5e-7);
    EXPECT_NEAR(static_cast<double>(z[1].real()), r.pole_high, 5e-7);
    for (double b : k.b) EXPECT_LE(std::fabs(b), 2e-11);
    for (double f = 0; f <= r.fs / 2; f += r.fs / 512)
      EXPECT_LT(MagnitudeDb(k.b, k.a, f, r.fs), -130);
  }
}

// For 0 < P <= 1 both poles are real and inside the unit circle at every rate.
TEST(Model0StageA, StableAboveFullVolume) {
  for (double fs : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
    for (double p : {1e-6, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
      SCOPED_TRACE(testing::Message() << fs << " P " << p);
      const Coeffs k = Update(fs, p);
      EXPECT_GE(k.a[1] * k.a[1] - 4 * k.a[0] * k.a[2], 0.0);  // real roots
      for (const auto& z : Roots(k.a)) EXPECT_LT(std::abs(z), 1.0L);
    }
  }
}

// With P = 0 one pole sits at z = -1: the half-rate component that the filter holds when P
// becomes 0 stays at constant amplitude, and dies away once P is above 0 again. A 1000 Hz sine of
// 0.005 at the filter input, P = 0.5 for one second, then P = 0 for two, then 0.5 again.
TEST(Model0StageA, HalfRateComponentHeldWhileFullVolume) {
  constexpr double fs = 48000;
  Model0StageA s;
  std::vector<double> y;
  for (int n = 0; n < 4 * 48000; ++n) {
    if (n == 0 || n == 48000 || n == 3 * 48000) s.UpdateCoefficients(fs, n == 48000 ? 0.0 : 0.5);
    s.ProcessSample(0.5 * std::sin(2 * 3.141592653589793 * 1000 * n / fs));
    y.push_back(s.mFiltered);
  }
  // Amplitude of (-1)^n over 4800 samples (a whole number of sine periods, which cancel).
  auto half_rate = [&](int start) {
    double c = 0;
    for (int n = start; n < start + 4800; ++n) c += (n % 2 ? -y[n] : y[n]);
    return std::fabs(c / 4800);
  };
  EXPECT_LT(half_rate(24000), 1e-9);
  const double held = half_rate(52800);
  EXPECT_NEAR(held, 0.15, 0.005);
  EXPECT_NEAR(half_rate(96000), held, 1e-4);
  EXPECT_NEAR(half_rate(139200), held, 1e-4);
  EXPECT_LT(half_rate(3 * 48000 + 9600), 1e-6);
}

}  // namespace
