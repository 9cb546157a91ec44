#pragma once
// Shaper stages: a recursive filter of order 1 to 6 feeding an asymmetric table waveshaper.
//
// Per sample, in double precision with one rounding per operation:
//   x    = input * s
//   y    = (b0 x[n] + b1 x[n-1] + ... + bN x[n-N] - a1 y[n-1] - ... - aN y[n-N]) / a0
//   out  = copysign(T(|y|), y), T the negative table when y's sign bit is set, else the positive
// The terms are added in exactly that order and a0 divides on every sample (the stored
// denominators are not normalised).
//
// Threads: every operation here runs on the audio thread (the block processor), on a record that
// belongs to one channel of one instance; noexcept, no allocation, no lock. The tables are
// read-only data shared by all instances.

#include <array>
#include <cmath>
#include <cstdint>

#include "ClipTable.h"

namespace korvo::engine {

// The state record shared by the five stage types: 28 doubles, no base, nothing virtual.
struct ShaperStage {
  static constexpr int kMaxOrder = 6;

  double mInput = 0.0;     // x[n] of the latest sample (written every sample, read by nothing)
  double mFiltered = 0.0;  // y[n] of the latest sample, before shaping (likewise)
  // state: entry k holds x[n-1-k] and y[n-1-k] when a sample begins; all six always shift
  std::array<double, kMaxOrder> mInputHistory{};
  std::array<double, kMaxOrder> mOutputHistory{};
  // coefficients: a0 divides, a1..a6 weigh past outputs; b0 weighs x[n], b1..b6 past inputs
  std::array<double, kMaxOrder + 1> mA{};
  std::array<double, kMaxOrder + 1> mB{};
};
static_assert(sizeof(ShaperStage) == 28 * sizeof(double));

// The table lookup of one filter output: the side chosen by y's sign bit, its magnitude looked up
// with linear interpolation (held at the last entry from entry 199 on), the result given y's sign.
// NaN, infinities and magnitudes of 2^31 / 142.14300537109375 or more give a zero with y's sign.
inline double ShapeFilterOutput(double y, const ClipTable& positive,
                                const ClipTable& negative) noexcept {
  const ClipTable& table = std::signbit(y) ? negative : positive;
  const double f = std::fabs(y) * static_cast<double>(table.mInvStep);
  double v;
  if (!(f < 2147483648.0)) {
    v = static_cast<double>(table.mData[0]);  // the truncation would not fit: counts as i < 0
  } else {
    const int32_t i = static_cast<int32_t>(f);
    constexpr int32_t last = ClipTable::kEntries - 1;
    if (i >= last) {
      v = static_cast<double>(table.mData[static_cast<size_t>(last)]);
    } else {
      const double t = f - static_cast<double>(i);
      v = static_cast<double>(table.mData[static_cast<size_t>(i)]) * (1.0 - t) +
          static_cast<double>(table.mData[static_cast<size_t>(i) + 1]) * t;
    }
  }
  return std::copysign(v, y);
}

// The filter step of an order-N stage on its record: returns y, shifts both histories (all six
// entries), stores x and y in mInput and mFiltered.
template <int N>
inline double FilterSample(ShaperStage& s, double x) noexcept {
  static_assert(N >= 1 && N <= ShaperStage::kMaxOrder);
  double acc = s.mB[0] * x;
  for (int k = 1; k <= N; ++k) acc += s.mB[k] * s.mInputHistory[k - 1];
  for (int k = 1; k <= N; ++k) acc -= s.mA[k] * s.mOutputHistory[k - 1];
  const double y = acc / s.mA[0];
  for (int k = ShaperStage::kMaxOrder - 1; k > 0; --k) {
    s.mInputHistory[k] = s.mInputHistory[k - 1];
    s.mOutputHistory[k] = s.mOutputHistory[k - 1];
  }
  s.mInputHistory[0] = x;
  s.mOutputHistory[0] = y;
  s.mInput = x;
  s.mFiltered = y;
  return y;
}

// The per-sample procedure shared by the five stage types: Stage gives the order kOrder, the input
// scale kInputScale and the table pair Positive() and Negative().
template <typename Stage>
inline double ProcessStageSample(Stage& stage, double input) noexcept {
  const double x = input * Stage::kInputScale;
  const double y = FilterSample<Stage::kOrder>(stage, x);
  return ShapeFilterOutput(y, Stage::Positive(), Stage::Negative());
}

// The record with the per-sample procedure of stage type Stage, which derives from it; adds no
// field, so each stage type stays the 28 doubles of the record. Each stage type also names its
// table pair widened for the run kernels (WideTable).
template <typename Stage>
struct ShaperStageOf : ShaperStage {
  double ProcessSample(double input) noexcept {
    return ProcessStageSample(static_cast<Stage&>(*this), input);
  }
};

// Model 0, first path (follows VOLUME 1): second order, input scale 0.01.
struct Model0StageA : ShaperStageOf<Model0StageA> {
  static constexpr int kOrder = 2;
  static constexpr double kInputScale = 0.01;
  static const ClipTable& Positive() { return kModel0APositiveTable; }
  static const ClipTable& Negative() { return kModel0ANegativeTable; }
  static const WideClipTable& WideTable() { return kModel0AWideTable; }

  // sampleRate fs in Hz; control P = 1 - VOLUME 1 / 10. Writes b0..b2, then a0..a2.
  void UpdateCoefficients(double sampleRate, double control) noexcept;
};

// Model 0, second path (follows VOLUME 2): first-order high-pass, input scale 0.01.
struct Model0StageB : ShaperStageOf<Model0StageB> {
  static constexpr int kOrder = 1;
  static constexpr double kInputScale = 0.01;
  static const ClipTable& Positive() { return kModel0BPositiveTable; }
  static const ClipTable& Negative() { return kModel0BNegativeTable; }
  static const WideClipTable& WideTable() { return kModel0BWideTable; }

  // sampleRate fs in Hz; control P = 1 - VOLUME 2 / 10. Writes a0, a1, b0, b1.
  void UpdateCoefficients(double sampleRate, double control) noexcept;
};

// Model 1: sixth order, input scale 10^-2.85 (the caller feeds input times VOLUME 1 / 10).
struct Model1Stage : ShaperStageOf<Model1Stage> {
  static constexpr int kOrder = 6;
  static constexpr double kInputScale = 0.001412537544622754;  // pow(10.0, -2.85)
  static const ClipTable& Positive() { return kModel1PositiveTable; }
  static const ClipTable& Negative() { return kModel1NegativeTable; }
  static const WideClipTable& WideTable() { return kModel1WideTable; }

  // Writes all fourteen coefficients from the sample rate and the three prototype controls.
  void UpdateCoefficients(double sampleRate, double control1, double control2,
                          double control3) noexcept;
};

// Model 2: fifth order, input scale 10^-2.85 (the caller feeds input times VOLUME 1 / 10).
struct Model2Stage : ShaperStageOf<Model2Stage> {
  static constexpr int kOrder = 5;
  static constexpr double kInputScale = 0.001412537544622754;  // pow(10.0, -2.85)
  static const ClipTable& Positive() { return kModel2PositiveTable; }
  static const ClipTable& Negative() { return kModel2NegativeTable; }
  static const WideClipTable& WideTable() { return kModel2WideTable; }

  // Writes b0..b5, then a0..a5, from the sample rate, positions P1 and P2 and the gain G.
  void UpdateCoefficients(double sampleRate, double p1, double p2, double gain) noexcept;
};

// Model 3 (follows VOLUME 1): first-order high-pass, input scale 0.01.
struct Model3Stage : ShaperStageOf<Model3Stage> {
  static constexpr int kOrder = 1;
  static constexpr double kInputScale = 0.01;
  static const ClipTable& Positive() { return kModel3PositiveTable; }
  static const ClipTable& Negative() { return kModel3NegativeTable; }
  static const WideClipTable& WideTable() { return kModel3WideTable; }

  // sampleRate fs in Hz; control P = 1 - VOLUME 1 / 10. Writes a0, a1, b0, b1.
  void UpdateCoefficients(double sampleRate, double control) noexcept;
};

static_assert(sizeof(Model1Stage) == sizeof(ShaperStage));

}  // namespace korvo::engine
