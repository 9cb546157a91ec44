#pragma once
// Run-based forms of the shaper stage's per-sample procedure, for the block processor: the stage
// types over a run of frames, both channels side by side. Together they give bit for bit what
// ProcessStageSample (FilterSample, then ShapeFilterOutput) gives sample after sample. They are
// cheaper because independent recursions (several stage types, both channels) overlap in one
// loop, with the newest filter output kept in a register, and because the table lookups, which
// feed nothing back, run as a pass of their own.
//
// Per run of n frames (1 <= n <= kMaxRun) and stage type, in this order:
//   LoadHistories(stages, rows)              the records' histories in front of the rows
//   rows.X(c)[i] = x of sample i, i < n      the scaled input (input times the input scale)
//   FilterRuns(n, FilterLane<Stage>(stages, rows), ...)   y of every sample into rows.Y(c)
//   StoreHistories(stages, rows, n)          the records as n per-sample steps leave them
//   ShapeRun<Stage>(rows, out, n)            the stage outputs
// Everything is noexcept, allocates nothing and runs on the caller's (the audio) thread.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ShaperStage.h"

// Forced inlining and full unrolling, which keep the recursion values in registers.
#if defined(__GNUC__)
#define KORVO_FORCE_INLINE inline __attribute__((always_inline))
#define KORVO_PRAGMA(x) _Pragma(#x)
#define KORVO_UNROLL(n) KORVO_PRAGMA(GCC unroll n)
#elif defined(_MSC_VER)
#define KORVO_FORCE_INLINE __forceinline
#define KORVO_UNROLL(n)
#else
#define KORVO_FORCE_INLINE inline
#define KORVO_UNROLL(n)
#endif

namespace stereo_run {

constexpr int kMaxRun = 64;                       // frames per run
constexpr int kHistory = ShaperStage::kMaxOrder;  // past values kept in front of a run

// One row of kMaxRun doubles per channel (0 left, 1 right).
using Channels = double[2][kMaxRun];

// The scaled inputs x and filter outputs y of one stage type over a run, both channels, each row
// with the kHistory values before the run in front: X(c)[i] is sample i of the run, X(c)[-1 - k]
// the value k + 1 samples before sample 0 (entry k of the record's history); Y(c) likewise.
struct StageRows {
  alignas(64) double x[2][kHistory + kMaxRun];
  alignas(64) double y[2][kHistory + kMaxRun];

  double* X(int c) noexcept { return x[c] + kHistory; }
  double* Y(int c) noexcept { return y[c] + kHistory; }
  const double* X(int c) const noexcept { return x[c] + kHistory; }
  const double* Y(int c) const noexcept { return y[c] + kHistory; }
};

template <typename Stage>
inline void LoadHistories(const std::array<Stage, 2>& stages, StageRows& rows) noexcept {
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < kHistory; ++k) {
      rows.X(c)[-1 - k] = stages[c].mInputHistory[k];
      rows.Y(c)[-1 - k] = stages[c].mOutputHistory[k];
    }
}

// After n samples every history entry k holds the value k + 1 samples before the next sample
// (from the run, or from before it when k >= n): all six entries shift, whatever the order.
// mInput and mFiltered hold the last sample's x and y.
template <typename Stage>
inline void StoreHistories(std::array<Stage, 2>& stages, const StageRows& rows, int n) noexcept {
  for (int c = 0; c < 2; ++c) {
    for (int k = 0; k < kHistory; ++k) {
      stages[c].mInputHistory[k] = rows.X(c)[n - 1 - k];
      stages[c].mOutputHistory[k] = rows.Y(c)[n - 1 - k];
    }
    stages[c].mInput = rows.X(c)[n - 1];
    stages[c].mFiltered = rows.Y(c)[n - 1];
  }
}

// The filter of one order-N stage type on both channels, one sample per Step(i):
//   y[i] = (b0 x[i] + b1 x[i-1] + ... + bN x[i-N] - a1 y[i-1] - ... - aN y[i-N]) / a0,
// the terms added one at a time in exactly this order and a0 dividing on every sample, as in
// FilterSample. y[i-1], the only value on the recursion's critical path, stays in a local; older
// values are read back from the rows, whose histories must be loaded before construction.
template <typename Stage>
class FilterLane {
 public:
  static constexpr int N = Stage::kOrder;

  FilterLane(const std::array<Stage, 2>& stages, StageRows& rows) noexcept {
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k <= N; ++k) b_[c][k] = stages[c].mB[k], a_[c][k] = stages[c].mA[k];
      x_[c] = rows.X(c);
      y_[c] = rows.Y(c);
      last_[c] = y_[c][-1];
    }
  }

  KORVO_FORCE_INLINE void Step(int i) noexcept {
    KORVO_UNROLL(2)
    for (int c = 0; c < 2; ++c) {
      const double* x = x_[c] + i;
      const double* y = y_[c] + i;
      double acc = b_[c][0] * x[0];
      KORVO_UNROLL(6)
      for (int k = 1; k <= N; ++k) acc += b_[c][k] * x[-k];
      acc -= a_[c][1] * last_[c];
      KORVO_UNROLL(6)
      for (int k = 2; k <= N; ++k) acc -= a_[c][k] * y[-k];
      last_[c] = acc / a_[c][0];
      y_[c][i] = last_[c];
    }
  }

 private:
  // coefficients, per channel (each record has its own)
  double b_[2][N + 1], a_[2][N + 1];
  // the rows, and y[i-1] of each channel
  const double* x_[2];
  double* y_[2];
  double last_[2];
};

// Runs the filters of several stage types over the same n frames in one loop, so that their
// independent recursions overlap. Inlined, so that the lanes' y[i-1] stay in registers.
template <typename... Lanes>
KORVO_FORCE_INLINE void FilterRuns(int n, Lanes&&... lanes) noexcept {
  for (int i = 0; i < n; ++i) (lanes.Step(i), ...);
}

// ShapeFilterOutput, the same value for every y, without a branch on y's sign (which a loud
// signal makes unpredictable). With f = |y| * mInvStep of the chosen side: a NaN f, or
// f >= 2^31, is looked up as f = 0, which gives entry 0 exactly; a magnitude at or beyond the last
// entry (199 <= f < 2^31) is looked up as f = 199 between entries 198 and 199 with weight t = 1,
// which gives entry 199 exactly (the product with entry 198 is a zero, whose sign copysign
// discards). sides[0] is the positive table, sides[1] the negative one; both hold
// ClipTable::kEntries entries.
inline double ShapeFilterOutputFlat(double y, const ClipTable* const sides[2]) noexcept {
  constexpr int32_t kLast = ClipTable::kEntries - 1;
  const ClipTable& table = *sides[std::bit_cast<uint64_t>(y) >> 63];
  const double f = std::fabs(y) * static_cast<double>(table.mInvStep);
  const double inRange = f < 2147483648.0 ? f : 0.0;  // NaN compares false
  const double fc = inRange < static_cast<double>(kLast) ? inRange : static_cast<double>(kLast);
  int32_t i = static_cast<int32_t>(fc);
  i = i < kLast - 1 ? i : kLast - 1;
  const double t = fc - static_cast<double>(i);
  const double v = static_cast<double>(table.mData[static_cast<size_t>(i)]) * (1.0 - t) +
                   static_cast<double>(table.mData[static_cast<size_t>(i) + 1]) * t;
  return std::copysign(v, y);
}

// The waveshaper of one stage type over the n filter outputs of a run: out[c][i] is the stage's
// output for sample i.
template <typename Stage>
inline void ShapeRun(const StageRows& rows, Channels& out, int n) noexcept {
  const ClipTable* const sides[2] = {&Stage::Positive(), &Stage::Negative()};
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c) out[c][i] = ShapeFilterOutputFlat(rows.Y(c)[i], sides);
}

}  // namespace stereo_run
