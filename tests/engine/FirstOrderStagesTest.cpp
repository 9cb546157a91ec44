// The coefficient procedures of the two first-order high-pass stages (model 3 and model 0's second
// path): H(z) = b0 (1 - z^-1) / (a0 + a1 z^-1).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/ShaperStage.h"
#include "support/FilterAnalysis.h"

using namespace korvo::engine;

namespace {

using korvo_test::MagnitudeDb;

enum class Type { kModel0B, kModel3 };

ShaperStage Coefficients(Type type, double fs, double p) {
  if (type == Type::kModel0B) {
    Model0StageB s;
    s.UpdateCoefficients(fs, p);
    return s;
  }
  Model3Stage s;
  s.UpdateCoefficients(fs, p);
  return s;
}

struct Row {
  Type type;
  double fs;
  double a0, a1;  // bit for bit
  double b0;      // K fs, bit for bit, the same for both stage types
  double pole;    // to 6 decimals
  double corner;  // Hz, to 3 decimals
};

// The design's table of coefficients at full volume (P = 0).
const Row kRows[] = {
    {Type::kModel0B, 44100, 0.9187864414273368, -0.9178894216774947, 1566.6272325583564, 0.999024,
     6.856},
    {Type::kModel0B, 48000, 0.9999999999999994, -0.9991029802501573, 1705.172498022701, 0.999103,
     6.856},
    {Type::kModel0B, 96000, 1.999551490125078, -1.9986544703752356, 3410.344996045402, 0.999551,
     6.856},
    {Type::kModel0B, 192000, 3.9986544703752345, -3.9977574506253926, 6820.689992090804, 0.999776,
     6.856},
    {Type::kModel3, 44100, 0.09631889190445278, -0.08734869440603038, 1566.6272325583564, 0.906870,
     685.036},
    {Type::kModel3, 48000, 0.10444024776171905, -0.09547005026329665, 1705.172498022701, 0.914112,
     685.121},
    {Type::kModel3, 96000, 0.2043953967742269, -0.19542519927580448, 3410.344996045402, 0.956114,
     685.465},
    {Type::kModel3, 192000, 0.4043056947992426, -0.3953354973008202, 6820.689992090804, 0.977813,
     685.551},
};

TEST(FirstOrderStages, CoefficientTableAtFullVolume) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message()
                 << (r.type == Type::kModel3 ? "model 3 " : "model 0 B ") << r.fs);
    const ShaperStage s = Coefficients(r.type, r.fs, 0.0);
    EXPECT_EQ(s.mA[0], r.a0);
    EXPECT_EQ(s.mA[1], r.a1);
    EXPECT_EQ(s.mB[0], r.b0);
    EXPECT_EQ(s.mB[1], -s.mB[0]);
    EXPECT_NEAR(-s.mA[1] / s.mA[0], r.pole, 5e-7);

    // The corner fs / pi atan(A / (B fs)), with A and B fs recovered from a0 and a1, lies 3 dB
    // below the gain at half the sample rate.
    const double corner =
        r.fs / std::numbers::pi * std::atan((s.mA[0] + s.mA[1]) / (s.mA[0] - s.mA[1]));
    EXPECT_NEAR(corner, r.corner, 5e-4);
    const std::vector<double> b{s.mB[0], s.mB[1]}, a{s.mA[0], s.mA[1]};
    EXPECT_NEAR(MagnitudeDb(b, a, corner, r.fs) - MagnitudeDb(b, a, r.fs / 2, r.fs),
                -10 * std::log10(2.0), 1e-9);
  }
}

TEST(FirstOrderStages, GainAtHalfTheRateIsKTimesVolumeOverB) {
  struct Case {
    Type type;
    double b;
  };
  for (const Case c :
       {Case{Type::kModel0B, 2.08239893776058e-05}, Case{Type::kModel3, 2.08239893776058e-06}}) {
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0}) {
      for (double p : {0.0, 0.25, 0.9}) {
        SCOPED_TRACE(testing::Message() << c.b << " " << fs << " P " << p);
        const ShaperStage s = Coefficients(c.type, fs, p);
        const double gain =
            std::abs(korvo_test::Response({s.mB[0], s.mB[1]}, {s.mA[0], s.mA[1]}, fs / 2, fs));
        const double expected = 0.0355244270421396 * (1 - p) / c.b;
        EXPECT_NEAR(gain / expected, 1.0, 1e-12);
      }
    }
  }
}

TEST(FirstOrderStages, VolumeZeroSilencesTheNumerator) {
  for (Type type : {Type::kModel0B, Type::kModel3}) {
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0, 12345.678}) {
      SCOPED_TRACE(fs);
      const ShaperStage s = Coefficients(type, fs, 1.0);
      EXPECT_EQ(s.mB[0], 0.0);
      EXPECT_EQ(s.mB[1], 0.0);
    }
  }
}

TEST(FirstOrderStages, ZeroStaysExactlyAtDc) {
  for (Type type : {Type::kModel0B, Type::kModel3}) {
    for (double fs : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
      for (double p : {0.0, 0.1, 0.3, 1.0 / 3.0, 0.5, 0.77, 0.999}) {
        SCOPED_TRACE(testing::Message() << fs << " P " << p);
        const ShaperStage s = Coefficients(type, fs, p);
        EXPECT_EQ(s.mB[1], -s.mB[0]);
      }
    }
  }
}

// b0 = K fs - (P K) fs: P meets K before fs. At 44100 Hz and P = 0.7, P (K fs) would give a b0
// two units in the last place higher.
TEST(FirstOrderStages, VolumeTermMultipliesPByKFirst) {
  const double k = 0.0355244270421396;
  const double fs = 44100.0, p = 0.7;
  const ShaperStage s = Coefficients(Type::kModel3, fs, p);
  EXPECT_EQ(s.mB[0], k * fs - (p * k) * fs);
  EXPECT_NE(s.mB[0], k * fs - p * (k * fs));
}

// At volume zero the stage's filter output dies away through the pole and the stage goes silent.
TEST(FirstOrderStages, VolumeZeroDecaysThroughThePole) {
  Model3Stage s;
  s.UpdateCoefficients(48000.0, 0.0);
  for (int n = 0; n < 64; ++n) s.ProcessSample(n % 2 ? 3.0 : -3.0);
  s.UpdateCoefficients(48000.0, 1.0);
  const double pole = -s.mA[1] / s.mA[0];
  double previous = s.mFiltered;
  ASSERT_NE(previous, 0.0);
  for (int n = 0; n < 400; ++n) {
    s.ProcessSample(1.0);
    EXPECT_NEAR(s.mFiltered / previous, pole, 1e-12);
    previous = s.mFiltered;
  }
  EXPECT_LT(std::fabs(previous), 1e-10);
}

}  // namespace
