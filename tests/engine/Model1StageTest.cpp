// Model 1's coefficient procedure: check values, poles and zeros, the magnitude response, stability
// and the structural properties (zero at DC, mirror, c3 = 0 silences), with the block processor's
// controls (c1, c2, c3) = (1, 0.5, 1) unless a test says otherwise.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/ShaperStage.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

using korvo_test::Complex;
using korvo_test::kCommonRates;

constexpr double kC1 = 1.0;
constexpr double kC2 = 0.5;
constexpr double kC3 = 1.0;

Model1Stage StageAt(double fs, double c1 = kC1, double c2 = kC2, double c3 = kC3) {
  Model1Stage stage{};
  stage.UpdateCoefficients(fs, c1, c2, c3);
  return stage;
}

std::vector<double> Numerator(const ShaperStage& s) {
  return korvo_test::Coefficients(s.mB, Model1Stage::kOrder);
}
std::vector<double> Denominator(const ShaperStage& s) {
  return korvo_test::Coefficients(s.mA, Model1Stage::kOrder);
}

double LargestMagnitude(const std::array<double, 7>& c) {
  double m = 0.0;
  for (double v : c) m = std::max(m, std::fabs(v));
  return m;
}

// Check values at 48 kHz, to 10 significant digits.
TEST(Model1Coefficients, CheckValuesAt48kHz) {
  const std::array<double, 7> a{0.2384278874, -0.861166444, 0.9199683761, 0.1741806781,
                                -1.007068184, 0.6869857658, -0.15132808};
  const std::array<double, 7> b{601.9149443,  -2333.172509, 2794.374929, 132.4633542,
                                -2860.613021, 2200.709155,  -535.6768517};
  const Model1Stage stage = StageAt(48000);
  for (int k = 0; k <= 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(stage.mA[k], a[k], korvo_test::HalfUnitInDigit(a[k], 10));
    EXPECT_NEAR(stage.mB[k], b[k], korvo_test::HalfUnitInDigit(b[k], 10));
  }
}

// At 48 kHz, to 6 decimals: real poles, one of them on z = -1 (within 1e-13), cancelled by the
// zero there; zeros at 1 and -1, two near 1 and a complex pair.
TEST(Model1Response, PolesAndZerosAt48kHz) {
  const Model1Stage stage = StageAt(48000);
  const std::vector<Complex> expectedPoles{-1.0, 0.683463, 0.932015, 0.998417, 0.998578, 0.999380};
  const std::vector<Complex> expectedZeros{
      1.0, -1.0, 0.998984, 0.999445, {0.938910, 0.099004}, {0.938910, -0.099004}};
  const std::vector<Complex> poles =
      korvo_test::PairRoots(korvo_test::Roots(Denominator(stage)), expectedPoles);
  const std::vector<Complex> zeros =
      korvo_test::PairRoots(korvo_test::Roots(Numerator(stage)), expectedZeros);
  for (size_t i = 0; i < expectedPoles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(poles[i].real()), static_cast<double>(expectedPoles[i].real()),
                5e-7);
    EXPECT_NEAR(static_cast<double>(poles[i].imag()), 0.0, 5e-7);
    EXPECT_NEAR(static_cast<double>(zeros[i].real()), static_cast<double>(expectedZeros[i].real()),
                5e-7);
    EXPECT_NEAR(static_cast<double>(zeros[i].imag()), static_cast<double>(expectedZeros[i].imag()),
                5e-7);
  }
  EXPECT_LT(std::abs(poles[0] + 1.0L), 1e-13L);
}

// |B/A| in dB of the filter alone, to 2 decimals. The 20 Hz gain at 192 kHz hangs on the last bits
// of the coefficients: the exact coefficients give 62.10 dB, and a double-precision sum gives
// about 62.09 (62.08 to 62.11 as the order of summation varies); this implementation's order
// gives 62.090.
TEST(Model1Response, MagnitudeTable) {
  const double rates[] = {44100, 48000, 96000, 192000};
  struct Row {
    double f;
    std::array<double, 4> db;
  };
  const Row rows[] = {
      {20, {62.10, 62.10, 62.10, 62.09}},    {100, {63.73, 63.73, 63.73, 63.73}},
      {1000, {57.62, 57.61, 57.61, 57.61}},  {5000, {68.00, 67.98, 67.91, 67.90}},
      {10000, {69.06, 69.04, 68.96, 68.94}}, {20000, {69.33, 69.32, 69.26, 69.24}},
  };
  for (size_t i = 0; i < std::size(rates); ++i) {
    const Model1Stage stage = StageAt(rates[i]);
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << rates[i] << " Hz, " << r.f << " Hz");
      EXPECT_NEAR(korvo_test::MagnitudeDb(Numerator(stage), Denominator(stage), r.f, rates[i]),
                  r.db[i], 0.005);
    }
  }
}

// At every common rate: a0 > 0; exactly one pole within 1e-12 of z = -1, with a zero there too;
// every other pole strictly inside the unit circle. The largest such radius is 1 - d, d to 2
// significant digits where quoted; at 192 kHz d is 1.5e-4 for this double-precision sum (1.6e-4 for
// the exact coefficients; 1.45e-4 to 1.63e-4 as the order of summation varies), and three poles
// lie within 4e-4 of z = 1.
TEST(Model1Response, StableAtEveryCommonRate) {
  struct Quoted {
    double fs;
    double distance;
  };
  const Quoted quoted[] = {{44100, 6.7e-4}, {48000, 6.2e-4}, {96000, 3.1e-4}, {192000, 1.5e-4}};
  for (double fs : kCommonRates) {
    SCOPED_TRACE(fs);
    const Model1Stage stage = StageAt(fs);
    EXPECT_GT(stage.mA[0], 0.0);

    int nearMinusOne = 0, nearOne = 0;
    long double largest = 0.0L;
    for (const Complex& p : korvo_test::Roots(Denominator(stage))) {
      if (std::abs(p + 1.0L) < 1e-12L) {
        ++nearMinusOne;
        continue;
      }
      largest = std::max(largest, std::abs(p));
      if (std::abs(p - 1.0L) < 4e-4L) ++nearOne;
    }
    EXPECT_EQ(nearMinusOne, 1);
    EXPECT_LT(largest, 1.0L);
    const std::vector<Complex> zeros = korvo_test::Roots(Numerator(stage));
    EXPECT_LT(std::abs(korvo_test::PairRoots(zeros, {-1.0L})[0] + 1.0L), 1e-12L);

    for (const Quoted& q : quoted) {
      if (q.fs == fs) {
        EXPECT_NEAR(static_cast<double>(1.0L - largest), q.distance,
                    korvo_test::HalfUnitInDigit(q.distance, 2));
      }
    }
    if (fs == 192000) {
      EXPECT_EQ(nearOne, 3);
    }
  }
}

// The zero at DC: the seven b_k sum to zero within 1e-15 of the largest |b_k|.
TEST(Model1Coefficients, NumeratorSumsToZero) {
  for (double fs : kCommonRates) {
    SCOPED_TRACE(fs);
    const Model1Stage stage = StageAt(fs);
    long double sum = 0.0L;
    for (double v : stage.mB) sum += v;
    EXPECT_LE(std::fabs(static_cast<double>(sum)), 1e-15 * LargestMagnitude(stage.mB));
  }
}

// a_(6-k)(fs) = a_k(-fs), and the same for b. Exact for the exact coefficients; the tolerance
// leaves room for the rounding of a different order of summation.
TEST(Model1Coefficients, MirrorProperty) {
  const std::array<double, 3> controls[] = {{kC1, kC2, kC3}, {0.3, 0.8, 0.6}};
  for (const auto& c : controls)
    for (double fs : {8000.0, 44100.0, 48000.0, 192000.0}) {
      SCOPED_TRACE(testing::Message() << "fs " << fs << " c1 " << c[0] << " c2 " << c[1]);
      const Model1Stage up = StageAt(fs, c[0], c[1], c[2]);
      const Model1Stage down = StageAt(-fs, c[0], c[1], c[2]);
      const double aScale = 1e-12 * LargestMagnitude(up.mA);
      const double bScale = 1e-12 * LargestMagnitude(up.mB);
      for (int k = 0; k <= 6; ++k) {
        EXPECT_NEAR(up.mA[6 - k], down.mA[k], aScale) << "a" << 6 - k;
        EXPECT_NEAR(up.mB[6 - k], down.mB[k], bScale) << "b" << 6 - k;
      }
    }
}

// c3 = 0: every numerator coefficient is zero, and the stage's output stays zero.
TEST(Model1Coefficients, ZeroC3Silences) {
  for (double fs : {44100.0, 96000.0})
    for (double c2 : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << "fs " << fs << " c2 " << c2);
      Model1Stage stage = StageAt(fs, 1.0, c2, 0.0);
      for (double v : stage.mB) EXPECT_EQ(v, 0.0);
      EXPECT_NE(stage.mA[0], 0.0);
      for (double x : {1.0, -0.5, 30000.0, -30000.0, 0.25}) EXPECT_EQ(stage.ProcessSample(x), 0.0);
    }
}

// All fourteen coefficients are overwritten, whatever the record held; mInput, mFiltered and both
// histories are left as they are.
TEST(Model1Coefficients, WritesOnlyItsCoefficients) {
  Model1Stage stage{};
  korvo_test::FillDistinct(stage);

  Model1Stage expected = stage;
  const Model1Stage fresh = StageAt(48000);
  expected.mA = fresh.mA;
  expected.mB = fresh.mB;
  stage.UpdateCoefficients(48000, kC1, kC2, kC3);
  EXPECT_EQ(korvo_test::Fields(stage), korvo_test::Fields(expected));
}

}  // namespace
