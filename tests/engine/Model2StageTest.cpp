// Model 2's coefficient procedure: bit-exact check values, the mirror rule, what it leaves alone,
// and the response, poles and stability of the filter it makes with the block processor's fixed
// controls (P1 = 0.3, P2 = 0.8, G = 1).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ShaperStage.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

using korvo_test::Complex;
using korvo_test::kCommonRates;

constexpr double kP1 = 0.3;
constexpr double kP2 = 0.8;
constexpr double kGain = 1.0;

Model2Stage StageAt(double fs, double p1 = kP1, double p2 = kP2, double gain = kGain) {
  Model2Stage stage{};
  stage.UpdateCoefficients(fs, p1, p2, gain);
  return stage;
}

std::vector<double> Numerator(const ShaperStage& s) {
  return korvo_test::Coefficients(s.mB, Model2Stage::kOrder);
}
std::vector<double> Denominator(const ShaperStage& s) {
  return korvo_test::Coefficients(s.mA, Model2Stage::kOrder);
}

struct CheckValues {
  double fs;
  std::array<double, 6> b;
  std::array<double, 6> a;
};

// The coefficients as the fixed order of evaluation gives them, bit for bit.
TEST(Model2Coefficients, CheckValuesBitForBit) {
  const CheckValues cases[] = {
      {44100,
       {259.05695476557975, -1209.8056359492166, 2259.9604799904937, -2111.5980279734686,
        987.2523934038145, -184.866164237208},
       {0.2693163290408092, -1.232019125823433, 2.245378650352991, -2.0371409213778917,
        0.9196408083000855, -0.16517574046855574}},
      {48000,
       {390.4624089164034, -1833.6318822086025, 3444.4809816827315, -3236.253062710486,
        1521.2786727442483, -286.3371184242958},
       {0.4043277399514255, -1.8620439914941376, 3.4183864859633615, -3.1261213084396826,
        1.4236204888916253, -0.2581694148485974}},
  };
  for (const CheckValues& c : cases) {
    SCOPED_TRACE(c.fs);
    const Model2Stage stage = StageAt(c.fs);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(stage.mB[k], c.b[k]);
      EXPECT_EQ(stage.mA[k], c.a[k]);
    }
    EXPECT_EQ(stage.mB[6], 0.0);
    EXPECT_EQ(stage.mA[6], 0.0);
  }
  // With every control at 0.5 the design's a0 is 1 at 48 kHz; the evaluation gives one ulp less.
  EXPECT_EQ(StageAt(48000, 0.5, 0.5, 0.5).mA[0], 0.9999999999999997);
}

// Only a0..a5 and b0..b5 are written, and they do not depend on what the record held before.
TEST(Model2Coefficients, WritesOnlyItsTwelveCoefficients) {
  Model2Stage stage{};
  korvo_test::FillDistinct(stage);

  Model2Stage expected = stage;
  const Model2Stage fresh = StageAt(44100);
  for (int k = 0; k <= Model2Stage::kOrder; ++k) {
    expected.mA[k] = fresh.mA[k];
    expected.mB[k] = fresh.mB[k];
  }
  stage.UpdateCoefficients(44100, kP1, kP2, kGain);
  EXPECT_EQ(korvo_test::Fields(stage), korvo_test::Fields(expected));
}

// a_(5-k)(fs) = a_k(-fs) and b_(5-k)(fs) = b_k(-fs) hold bit for bit, for any controls.
TEST(Model2Coefficients, MirrorRuleBitForBit) {
  const std::array<double, 3> controls[] = {{kP1, kP2, kGain}, {0.5, 0.5, 0.5}, {1.0, 0.0, 2.5}};
  const double rates[] = {8000, 44100, 48000, 96000, 192000, 12345.678};
  for (const auto& c : controls)
    for (double fs : rates) {
      SCOPED_TRACE(testing::Message() << "fs " << fs << " P1 " << c[0] << " P2 " << c[1]);
      const Model2Stage up = StageAt(fs, c[0], c[1], c[2]);
      const Model2Stage down = StageAt(-fs, c[0], c[1], c[2]);
      for (int k = 0; k <= 5; ++k) {
        EXPECT_EQ(up.mA[5 - k], down.mA[k]) << "a" << 5 - k;
        EXPECT_EQ(up.mB[5 - k], down.mB[k]) << "b" << 5 - k;
      }
    }
}

// Half the sample rate: B5 / A5 of the design, 1020.9455 (60.18 dB), whatever the rate.
TEST(Model2Response, GainAtHalfTheSampleRateIsTheSameAtEveryRate) {
  for (double fs : kCommonRates) {
    SCOPED_TRACE(fs);
    const Model2Stage stage = StageAt(fs);
    const Complex h = korvo_test::Response(Numerator(stage), Denominator(stage), fs / 2, fs);
    EXPECT_NEAR(static_cast<double>(h.real()), 1020.9455, 0.00005);
    EXPECT_NEAR(static_cast<double>(std::abs(h.imag())), 0.0, 1e-6);
    EXPECT_NEAR(korvo_test::MagnitudeDb(Numerator(stage), Denominator(stage), fs / 2, fs), 60.18,
                0.005);
  }
}

struct ResponseRow {
  double fs;
  std::vector<Complex> poles;  // to 6 decimals
  double dcGain;               // B(1) / A(1), to 4 significant digits
  double db100;                // gains in dB, to 2 decimals
  double db1k;
  double db5k;
};

// The response at the fixed controls. The DC gain is the signed ratio of the coefficient sums, a
// rounding residue that the order of evaluation fixes (the design's zero at DC is not reached);
// the three poles near z = 1 move with the coefficients' last bits and at 48, 96 and 192 kHz two
// of them form a complex pair.
TEST(Model2Response, GainsAndPolesAtTheCommonRates) {
  const ResponseRow rows[] = {
      {44100, {0.999226, 0.998267, 0.998207, 0.874811, 0.704107}, -0.2179, 60.82, 57.98, 59.31},
      {48000,
       {0.999290, {0.998380, 0.000014}, {0.998380, -0.000014}, 0.884395, 0.724840},
       -0.05449,
       60.82,
       57.98,
       59.30},
      {96000,
       {0.999658, {0.999183, 0.000078}, {0.999183, -0.000078}, 0.940477, 0.852257},
       1.304,
       60.82,
       57.98,
       59.26},
      {192000,
       {0.999894, {0.999559, 0.000143}, {0.999559, -0.000143}, 0.969789, 0.923295},
       -111.7,
       60.82,
       57.98,
       59.25},
  };
  for (const ResponseRow& r : rows) {
    SCOPED_TRACE(r.fs);
    const Model2Stage stage = StageAt(r.fs);
    const std::vector<double> b = Numerator(stage), a = Denominator(stage);

    EXPECT_NEAR(static_cast<double>(korvo_test::DcGain(b, a)), r.dcGain,
                korvo_test::HalfUnitInDigit(r.dcGain, 4));
    EXPECT_NEAR(korvo_test::MagnitudeDb(b, a, 100, r.fs), r.db100, 0.005);
    EXPECT_NEAR(korvo_test::MagnitudeDb(b, a, 1000, r.fs), r.db1k, 0.005);
    EXPECT_NEAR(korvo_test::MagnitudeDb(b, a, 5000, r.fs), r.db5k, 0.005);

    const std::vector<Complex> poles = korvo_test::Roots(a);
    ASSERT_EQ(poles.size(), r.poles.size());
    const std::vector<Complex> paired = korvo_test::PairRoots(poles, r.poles);
    for (size_t i = 0; i < r.poles.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(static_cast<double>(paired[i].real()), static_cast<double>(r.poles[i].real()),
                  5e-7);
      EXPECT_NEAR(static_cast<double>(paired[i].imag()), static_cast<double>(r.poles[i].imag()),
                  5e-7);
    }
  }
}

// Every pole inside the unit circle at the common rates; the largest radius at 192 and 384 kHz.
TEST(Model2Response, StableAtTheCommonRates) {
  for (double fs : kCommonRates) {
    SCOPED_TRACE(fs);
    long double largest = 0.0L;
    for (const Complex& p : korvo_test::Roots(Denominator(StageAt(fs))))
      largest = std::max(largest, std::abs(p));
    EXPECT_LT(largest, 1.0L);
    if (fs == 192000) {
      EXPECT_NEAR(static_cast<double>(largest), 0.999894, 5e-7);
    } else if (fs == 384000) {
      EXPECT_NEAR(static_cast<double>(largest), 0.999937, 5e-7);
    }
  }
}

// The well-separated poles and the complex zeros, mapped back with s = fs (z - 1) / (z + 1), are
// those of the design: s = -7657.32 and -2944.74, and -3713.43 +- 3309.65i. A pole on the negative
// real axis stands for the frequency (fs / pi) arctan(|s| / fs): 2.41 kHz at 44.1 kHz but 2.42 kHz
// at 48 kHz for the first, 0.94 kHz at both for the second.
TEST(Model2Response, FastPolesAndComplexZerosAreTheDesigns) {
  struct Row {
    double fs;
    double fastPoleKHz;
  };
  for (const Row& r : {Row{44100, 2.41}, Row{48000, 2.42}}) {
    SCOPED_TRACE(r.fs);
    const Model2Stage stage = StageAt(r.fs);
    auto toS = [&](Complex z) { return static_cast<long double>(r.fs) * (z - 1.0L) / (z + 1.0L); };
    std::vector<Complex> poles, zeros;
    for (const Complex& z : korvo_test::Roots(Denominator(stage))) poles.push_back(toS(z));
    for (const Complex& z : korvo_test::Roots(Numerator(stage))) zeros.push_back(toS(z));

    const std::vector<Complex> fast = korvo_test::PairRoots(poles, {-7657.32L, -2944.74L});
    const std::vector<Complex> pair =
        korvo_test::PairRoots(zeros, {{-3713.43L, 3309.65L}, {-3713.43L, -3309.65L}});
    EXPECT_NEAR(static_cast<double>(fast[0].real()), -7657.32, 0.005);
    EXPECT_NEAR(static_cast<double>(fast[1].real()), -2944.74, 0.005);
    for (const Complex& z : pair) {
      EXPECT_NEAR(static_cast<double>(z.real()), -3713.43, 0.005);
      EXPECT_NEAR(static_cast<double>(std::abs(z.imag())), 3309.65, 0.005);
    }
    auto kHz = [&](Complex s) {
      return r.fs / std::numbers::pi * std::atan(std::abs(static_cast<double>(s.real())) / r.fs) /
             1000.0;
    };
    EXPECT_NEAR(kHz(fast[0]), r.fastPoleKHz, 0.005);
    EXPECT_NEAR(kHz(fast[1]), 0.94, 0.005);
  }
}

}  // namespace
