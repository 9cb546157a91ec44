// The shaper stage: the table lookup (ShapeFilterOutput), the filter step (FilterSample) and the
// per-sample procedure of the five stage types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/ShaperStage.h"

using namespace korvo::engine;

namespace {

constexpr double kInvStep = 142.14300537109375;        // 142.143f widened
constexpr double kLastGridPoint = 1.3999985400651216;  // 199 / kInvStep
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A pair of small synthetic curves with the real step and count. Entries 1..198 are irrational
// values (so that interpolation rounds visibly); entry 199 breaks away from entry 198 so that the
// switch to "hold the last entry" is visible to the last bit.
struct FixtureTables {
  ClipTable positive{0.0f, 0.0625f, 142.143f, 200, {}};
  ClipTable negative{0.0f, -0.03125f, 142.143f, 200, {}};
  FixtureTables() {
    for (int i = 1; i < 199; ++i) {
      positive.mData[i] = static_cast<float>(std::sqrt(i) / 16.0);
      negative.mData[i] = static_cast<float>(-std::cbrt(i) / 8.0);
    }
    positive.mData[199] = 0.0625f;
    negative.mData[199] = -0.03125f;
  }
  double Pos(int i) const { return positive.mData[i]; }
  double Neg(int i) const { return negative.mData[i]; }
  double Shape(double y) const { return ShapeFilterOutput(y, positive, negative); }
};

// Interpolated entry of one side at filter-output magnitude m: d[i] (1 - t) + d[i + 1] t.
double Interpolated(const ClipTable& table, double m) {
  const double f = m * kInvStep;
  const int i = static_cast<int>(f);
  const double t = f - i;
  return static_cast<double>(table.mData[i]) * (1.0 - t) +
         static_cast<double>(table.mData[i + 1]) * t;
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(ShapeFilterOutput, SignedZerosKeepTheirSign) {
  const FixtureTables tables;
  const double plus = tables.Shape(0.0);
  const double minus = tables.Shape(-0.0);
  EXPECT_EQ(Bits(plus), Bits(0.0));
  EXPECT_EQ(Bits(minus), Bits(-0.0));
}

TEST(ShapeFilterOutput, GridPointsGiveTheirEntry) {
  const FixtureTables tables;
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const double y = i / kInvStep;
    if (y * kInvStep == i) {
      // t is exactly zero: the entry itself, on both sides.
      EXPECT_EQ(tables.Shape(y), tables.Pos(i));
      EXPECT_EQ(tables.Shape(-y), tables.Neg(i));
    } else {
      // No double makes t zero here (i = 27, 53, 54, 85, ...): f lands a few units in the last
      // place beside i, and the result lies within about 1e-16 of the entry.
      EXPECT_NEAR(tables.Shape(y), tables.Pos(i), 1e-15);
      EXPECT_NEAR(tables.Shape(-y), tables.Neg(i), 1e-15);
    }
  }
}

TEST(ShapeFilterOutput, InterpolatesWithTwoRoundedProducts) {
  const FixtureTables tables;
  for (double m : {0.1, 0.3, 0.77, 1.2, 1e-300}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(tables.Shape(m), Interpolated(tables.positive, m));
    EXPECT_EQ(tables.Shape(-m), Interpolated(tables.negative, m));
  }
  // At 0.3 (entry 42, t = 0.6429...) the form d[i] + (d[i+1] - d[i]) t rounds one unit lower.
  const double f = 0.3 * kInvStep;
  const double t = f - 42;
  const double other = tables.Pos(42) + (tables.Pos(43) - tables.Pos(42)) * t;
  EXPECT_NE(tables.Shape(0.3), other);
}

TEST(ShapeFilterOutput, HoldsTheLastEntryFromTheEndOfTheTable) {
  const FixtureTables tables;
  const double beyond[] = {kLastGridPoint,    1.4, 2.0, 1e3, 15107909.0,
                           15107909.407104127};  // the largest magnitude with f < 2^31
  for (double m : beyond) {
    SCOPED_TRACE(m);
    EXPECT_EQ(tables.Shape(m), 0.0625);
    EXPECT_EQ(tables.Shape(-m), -0.03125);
  }
  // One step below, f is 198.99999999999994: still interpolated, a hair away from entry 199.
  const double below = std::nextafter(kLastGridPoint, 0.0);
  EXPECT_NE(tables.Shape(below), 0.0625);
  EXPECT_NEAR(tables.Shape(below), 0.0625, 1e-12);
  EXPECT_NE(tables.Shape(-below), -0.03125);
}

TEST(ShapeFilterOutput, UnindexableOutputsGiveZeroWithTheirSignBit) {
  const FixtureTables tables;
  const double limit = 15107909.407104129;  // the smallest magnitude with f = 2^31
  ASSERT_EQ(limit * kInvStep, 2147483648.0);
  const double cases[] = {
      kNaN, -kNaN, kInf, -kInf, limit, -limit, 1e300, -1e300, std::numeric_limits<double>::max()};
  for (double y : cases) {
    SCOPED_TRACE(y);
    const double v = tables.Shape(y);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(std::signbit(v), std::signbit(y));
  }
}

// Coefficients and histories chosen so that every product is exact; the five terms are 1, 2^-53,
// -2^-53, 2^-54 and 1. Added and subtracted one at a time in the order b0, b1, b2, a1, a2 they give
// -2^-52; taking the b or the a terms in reverse, interleaving them, subtracting the sum of the a
// terms or subtracting first each give another value.
TEST(FilterSample, AddsTheTermsInOrderAndDivides) {
  ShaperStage s;
  s.mB = {1.0, 0x1p-54, -0x1p-55};
  s.mA = {1.0, 0x1p-53, 4.0};
  s.mInputHistory = {2.0, 4.0};
  s.mOutputHistory = {0.5, 0.25};
  EXPECT_EQ(FilterSample<2>(s, 1.0), -0x1p-52);

  // A true division by a0: 3 / 10 is 0.3, while 3 times the reciprocal of 10 is
  // 0.30000000000000004.
  ShaperStage d;
  d.mB[0] = 1.0;
  d.mA[0] = 10.0;
  EXPECT_EQ(FilterSample<1>(d, 3.0), 0.3);
}

// For every order N: only b0..bN, a0..aN and the first N history entries count, whatever the
// rest holds, and all six entries of both histories shift.
template <int N>
void CheckOrder() {
  SCOPED_TRACE(N);
  ShaperStage s;
  s.mB = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  s.mA = {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  s.mInputHistory = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0};
  s.mOutputHistory = {64.0, 128.0, 256.0, 512.0, 1024.0, 2048.0};
  // (2^N - 1) from the inputs, 64 (2^N - 1) from the outputs, divided by a0 = 2.
  const double expected = -63.0 * ((1 << N) - 1) / 2.0;
  const double x = 0.75;
  EXPECT_EQ(FilterSample<N>(s, x), expected);
  EXPECT_EQ(s.mInput, x);
  EXPECT_EQ(s.mFiltered, expected);
  EXPECT_EQ(s.mInputHistory, (std::array<double, 6>{x, 1.0, 2.0, 4.0, 8.0, 16.0}));
  EXPECT_EQ(s.mOutputHistory, (std::array<double, 6>{expected, 64.0, 128.0, 256.0, 512.0, 1024.0}));
}

TEST(FilterSample, ReadsOnlyItsOrderButShiftsAllSix) {
  CheckOrder<1>();
  CheckOrder<2>();
  CheckOrder<3>();
  CheckOrder<4>();
  CheckOrder<5>();
  CheckOrder<6>();
}

// What each stage type is: its filter order, input scale and table pair, and its coefficient
// update with the arguments the block processor gives it at 48 kHz.
template <typename Stage>
struct StageTraits;
template <>
struct StageTraits<Model0StageA> {
  static constexpr int kOrder = 2;
  static constexpr double kScale = 0.01;
  static const ClipTable& Pos() { return kModel0APositiveTable; }
  static const ClipTable& Neg() { return kModel0ANegativeTable; }
  static void Update(Model0StageA& s) { s.UpdateCoefficients(48000.0, 0.3); }
};
template <>
struct StageTraits<Model0StageB> {
  static constexpr int kOrder = 1;
  static constexpr double kScale = 0.01;
  static const ClipTable& Pos() { return kModel0BPositiveTable; }
  static const ClipTable& Neg() { return kModel0BNegativeTable; }
  static void Update(Model0StageB& s) { s.UpdateCoefficients(48000.0, 0.3); }
};
template <>
struct StageTraits<Model1Stage> {
  static constexpr int kOrder = 6;
  static constexpr double kScale = 0.001412537544622754;
  static const ClipTable& Pos() { return kModel1PositiveTable; }
  static const ClipTable& Neg() { return kModel1NegativeTable; }
  static void Update(Model1Stage& s) { s.UpdateCoefficients(48000.0, 1.0, 0.5, 1.0); }
};
template <>
struct StageTraits<Model2Stage> {
  static constexpr int kOrder = 5;
  static constexpr double kScale = 0.001412537544622754;
  static const ClipTable& Pos() { return kModel2PositiveTable; }
  static const ClipTable& Neg() { return kModel2NegativeTable; }
  static void Update(Model2Stage& s) { s.UpdateCoefficients(48000.0, 0.3, 0.8, 1.0); }
};
template <>
struct StageTraits<Model3Stage> {
  static constexpr int kOrder = 1;
  static constexpr double kScale = 0.01;
  static const ClipTable& Pos() { return kModel3PositiveTable; }
  static const ClipTable& Neg() { return kModel3NegativeTable; }
  static void Update(Model3Stage& s) { s.UpdateCoefficients(48000.0, 0.3); }
};

template <typename Stage>
class StageTypeTest : public testing::Test {};
using StageTypes =
    testing::Types<Model0StageA, Model0StageB, Model1Stage, Model2Stage, Model3Stage>;
TYPED_TEST_SUITE(StageTypeTest, StageTypes);

TYPED_TEST(StageTypeTest, ConstructsToZero) {
  const TypeParam stage;
  static_assert(sizeof(TypeParam) == 28 * sizeof(double));
  double fields[28];
  std::memcpy(fields, static_cast<const ShaperStage*>(&stage), sizeof fields);
  for (int k = 0; k < 28; ++k) EXPECT_EQ(Bits(fields[k]), 0u) << "field " << k;
}

// The coefficient procedure writes a0..aN and b0..bN and nothing else of the record: the
// histories, mInput, mFiltered and the higher coefficients keep what they held.
TYPED_TEST(StageTypeTest, UpdateWritesOnlyItsOwnCoefficients) {
  constexpr int n = StageTraits<TypeParam>::kOrder;
  TypeParam s;
  s.mInput = 1.5;
  s.mFiltered = -2.5;
  for (int k = 0; k < 6; ++k) {
    s.mInputHistory[k] = 10 + k;
    s.mOutputHistory[k] = 20 + k;
  }
  for (int k = 0; k < 7; ++k) {
    s.mA[k] = 30 + k;
    s.mB[k] = 40 + k;
  }
  const TypeParam before = s;
  StageTraits<TypeParam>::Update(s);
  EXPECT_EQ(s.mInput, before.mInput);
  EXPECT_EQ(s.mFiltered, before.mFiltered);
  EXPECT_EQ(s.mInputHistory, before.mInputHistory);
  EXPECT_EQ(s.mOutputHistory, before.mOutputHistory);
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(s.mA[k] != before.mA[k], k <= n);
    EXPECT_EQ(s.mB[k] != before.mB[k], k <= n);
  }
}

TYPED_TEST(StageTypeTest, ScalesFiltersAtItsOrderAndShapes) {
  using Traits = StageTraits<TypeParam>;
  TypeParam s;
  s.mB = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  s.mA = {2.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  s.mInputHistory = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0};
  s.mOutputHistory = {64.0, 128.0, 256.0, 512.0, 1024.0, 2048.0};
  const double y = -63.0 * ((1 << Traits::kOrder) - 1) / 2.0;
  EXPECT_EQ(s.ProcessSample(1.0), ShapeFilterOutput(y, Traits::Pos(), Traits::Neg()));
  EXPECT_EQ(s.mInput, Traits::kScale);
  EXPECT_EQ(s.mFiltered, y);
  EXPECT_EQ(s.mInputHistory[0], Traits::kScale);
  EXPECT_EQ(s.mInputHistory[5], 16.0);
  EXPECT_EQ(s.mOutputHistory[0], y);

  // Inside the tables, on both sides: a pass-through filter (y = x) shows which pair is read.
  TypeParam p;
  p.mB[0] = 1.0;
  p.mA[0] = 1.0;
  for (double target : {0.05, 0.3, -0.05, -0.3}) {
    SCOPED_TRACE(target);
    const double out = p.ProcessSample(target / Traits::kScale);
    EXPECT_NEAR(p.mFiltered, target, 1e-15);
    EXPECT_EQ(out, ShapeFilterOutput(p.mFiltered, Traits::Pos(), Traits::Neg()));
  }
}

TEST(ShaperStage, NotANumberStaysInTheFilterAndSilencesTheStage) {
  Model3Stage s;
  s.UpdateCoefficients(48000.0, 0.0);
  for (int n = 0; n < 10; ++n) s.ProcessSample(0.1 * n);
  s.ProcessSample(kNaN);
  for (int n = 0; n < 100; ++n) {
    EXPECT_EQ(s.ProcessSample(0.5), 0.0);
    EXPECT_TRUE(std::isnan(s.mFiltered));
  }
}

// The following depend on the contents of the real tables.

struct LastEntryRow {
  const char* name;
  const ClipTable& positive;
  const ClipTable& negative;
  float last_positive;
  float last_negative;
};

TEST(ClipTableLookup, LastEntriesHoldBeyondTheEnd) {
  const LastEntryRow rows[] = {
      {"model 3", kModel3PositiveTable, kModel3NegativeTable, 0.8333333f, -0.6419923f},
      {"model 1", kModel1PositiveTable, kModel1NegativeTable, 0.35440952f, -0.4359269f},
      {"model 2", kModel2PositiveTable, kModel2NegativeTable, 0.35440952f, -0.4359269f},
      {"model 0 A", kModel0APositiveTable, kModel0ANegativeTable, 0.33212543f, -0.4552599f},
      {"model 0 B", kModel0BPositiveTable, kModel0BNegativeTable, 0.33212543f, -0.45291057f},
  };
  for (const LastEntryRow& row : rows) {
    for (double m : {kLastGridPoint, 1.4, 2.5, 1e6}) {
      SCOPED_TRACE(testing::Message() << row.name << " at " << m);
      EXPECT_EQ(ShapeFilterOutput(m, row.positive, row.negative), row.last_positive);
      EXPECT_EQ(ShapeFilterOutput(-m, row.positive, row.negative), row.last_negative);
    }
  }
}

TEST(ClipTableLookup, Models1And2ShapeAlike) {
  for (int k = -1500; k <= 1500; ++k) {
    const double y = k * 0.001;
    SCOPED_TRACE(y);
    EXPECT_EQ(ShapeFilterOutput(y, kModel1PositiveTable, kModel1NegativeTable),
              ShapeFilterOutput(y, kModel2PositiveTable, kModel2NegativeTable));
  }
}

TEST(ClipTableLookup, Model3CurveDipsBetweenItsPeaks) {
  const double peak = ShapeFilterOutput(34 / kInvStep, kModel3PositiveTable, kModel3NegativeTable);
  const double dip = ShapeFilterOutput(39 / kInvStep, kModel3PositiveTable, kModel3NegativeTable);
  EXPECT_EQ(peak, 0.7486323f);
  EXPECT_EQ(dip, 0.7263772f);
  EXPECT_GT(peak, dip);
}

}  // namespace
