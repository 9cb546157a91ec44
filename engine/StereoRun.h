#pragma once
// Run-based forms of the engine's per-sample procedures, for the block processor: the stage types,
// the tone-stack filter and the DC blocker over a run of frames, with left and right in the two
// lanes of one register. Together they give bit for bit what ProcessStageSample (FilterSample,
// then ShapeFilterOutput), ToneStack::Filter and DCBlocker::ProcessSample give sample after
// sample and channel after channel: every lane sees the same IEEE operations on the same operands
// in the same order, and the packed operations of SSE2 (the x86-64 baseline) round lane by lane
// exactly as their scalar forms do. Elsewhere a plain two-element form gives the same bits.
//
// They are cheaper because independent recursions (several stage types, both channels) overlap in
// one loop, with the newest filter output kept in a register, and because the table lookups, which
// feed nothing back, run apart from the recursions, on tables widened to double once.
//
// Per run of n frames (1 <= n <= kMaxRun) and stage type, in this order:
//   LoadHistories(stages, rows)              the records' histories in front of the rows
//   rows.X(i) = {x left, x right}, i < n     the scaled input (input times the input scale)
//   FilterRuns(n, FilterLane<Stage>(stages, rows), ...)   y of every sample into rows.Y(i)
//   StoreHistories(stages, rows, n)          the records as n per-sample steps leave them
//   ShapeLanes(Lanes::Load(rows.Y(i)), Stage::WideTable())   the stage's output for frame i
// Everything is noexcept, allocates nothing and runs on the caller's (the audio) thread.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

// KORVO_STEREO_PLAIN asks for the plain form where SSE2 is there too (the tests run both).
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(KORVO_STEREO_PLAIN)
#include <emmintrin.h>
#define KORVO_STEREO_SSE2 1
#else
#define KORVO_STEREO_SSE2 0
#endif

#include "ClipTable.h"
#include "DCBlocker.h"
#include "ShaperStage.h"
#include "ToneStack.h"

// Forced inlining and full unrolling, which keep the recursion values in registers; undefined at
// the end of this header.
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

namespace korvo::engine::stereo_run {
// Each form has names of its own, so that one program may hold both.
#if KORVO_STEREO_SSE2
inline namespace sse2 {
#else
inline namespace plain {
#endif

constexpr bool kPacked = KORVO_STEREO_SSE2;       // left and right in the lanes of SSE2 registers
constexpr int kMaxRun = 64;                       // frames per run
constexpr int kHistory = ShaperStage::kMaxOrder;  // past values kept in front of a run

// One frame of a stereo quantity in memory: [0] left, [1] right. Lanes load and store whole
// frames with aligned accesses, so every frame they touch sits on a 16-byte boundary (the rows
// below are aligned so; a frame of its own is declared alignas(16)).
using Frame = double[2];

// A row of kMaxRun frames.
struct alignas(16) Frames {
  Frame f[kMaxRun];

  Frame& operator[](int i) noexcept { return f[i]; }
  const Frame& operator[](int i) const noexcept { return f[i]; }
};

// Left and right of one quantity in the two lanes of a register (lane 0 left, lane 1 right). The
// arithmetic is lane by lane, one IEEE rounding per operation; a double converts to a value in
// both lanes.
#if KORVO_STEREO_SSE2
struct Lanes {
  __m128d v;

  Lanes() noexcept = default;
  KORVO_FORCE_INLINE Lanes(__m128d x) noexcept : v(x) {}
  KORVO_FORCE_INLINE Lanes(double x) noexcept : v(_mm_set1_pd(x)) {}  // both lanes x

  static KORVO_FORCE_INLINE Lanes Load(const Frame& p) noexcept { return {_mm_load_pd(p)}; }
  static KORVO_FORCE_INLINE Lanes Of(double left, double right) noexcept {
    return {_mm_setr_pd(left, right)};
  }
  KORVO_FORCE_INLINE void Store(Frame& p) const noexcept { _mm_store_pd(p, v); }
  KORVO_FORCE_INLINE void StoreSplit(double* left, double* right) const noexcept {
    _mm_storel_pd(left, v);
    _mm_storeh_pd(right, v);
  }
  friend KORVO_FORCE_INLINE Lanes operator+(Lanes a, Lanes b) noexcept {
    return {_mm_add_pd(a.v, b.v)};
  }
  friend KORVO_FORCE_INLINE Lanes operator-(Lanes a, Lanes b) noexcept {
    return {_mm_sub_pd(a.v, b.v)};
  }
  friend KORVO_FORCE_INLINE Lanes operator*(Lanes a, Lanes b) noexcept {
    return {_mm_mul_pd(a.v, b.v)};
  }
  friend KORVO_FORCE_INLINE Lanes operator/(Lanes a, Lanes b) noexcept {
    return {_mm_div_pd(a.v, b.v)};
  }
};
#else
struct Lanes {
  double l, r;

  Lanes() noexcept = default;
  Lanes(double left, double right) noexcept : l(left), r(right) {}
  Lanes(double x) noexcept : l(x), r(x) {}  // both lanes x

  static KORVO_FORCE_INLINE Lanes Load(const Frame& p) noexcept { return {p[0], p[1]}; }
  static KORVO_FORCE_INLINE Lanes Of(double left, double right) noexcept { return {left, right}; }
  KORVO_FORCE_INLINE void Store(Frame& p) const noexcept { p[0] = l, p[1] = r; }
  KORVO_FORCE_INLINE void StoreSplit(double* left, double* right) const noexcept {
    *left = l;
    *right = r;
  }
  friend KORVO_FORCE_INLINE Lanes operator+(Lanes a, Lanes b) noexcept {
    return {a.l + b.l, a.r + b.r};
  }
  friend KORVO_FORCE_INLINE Lanes operator-(Lanes a, Lanes b) noexcept {
    return {a.l - b.l, a.r - b.r};
  }
  friend KORVO_FORCE_INLINE Lanes operator*(Lanes a, Lanes b) noexcept {
    return {a.l * b.l, a.r * b.r};
  }
  friend KORVO_FORCE_INLINE Lanes operator/(Lanes a, Lanes b) noexcept {
    return {a.l / b.l, a.r / b.r};
  }
};
#endif

// The scaled inputs x and filter outputs y of one stage type over a run, both channels, each row
// with the kHistory frames before the run in front: X(i) is frame i of the run, X(-1 - k) the
// frame k + 1 samples before frame 0 (entry k of the records' histories); Y likewise.
struct StageRows {
  alignas(16) Frame x[kHistory + kMaxRun];
  alignas(16) Frame y[kHistory + kMaxRun];

  Frame& X(int i) noexcept { return x[kHistory + i]; }
  Frame& Y(int i) noexcept { return y[kHistory + i]; }
  const Frame& X(int i) const noexcept { return x[kHistory + i]; }
  const Frame& Y(int i) const noexcept { return y[kHistory + i]; }
};

template <typename Stage>
inline void LoadHistories(const std::array<Stage, 2>& stages, StageRows& rows) noexcept {
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < kHistory; ++k) {
      rows.X(-1 - k)[c] = stages[c].mInputHistory[k];
      rows.Y(-1 - k)[c] = stages[c].mOutputHistory[k];
    }
}

// After n samples every history entry k holds the value k + 1 samples before the next sample
// (from the run, or from before it when k >= n): all six entries shift, whatever the order.
// mInput and mFiltered hold the last sample's x and y.
template <typename Stage>
inline void StoreHistories(std::array<Stage, 2>& stages, const StageRows& rows, int n) noexcept {
  for (int c = 0; c < 2; ++c) {
    for (int k = 0; k < kHistory; ++k) {
      stages[c].mInputHistory[k] = rows.X(n - 1 - k)[c];
      stages[c].mOutputHistory[k] = rows.Y(n - 1 - k)[c];
    }
    stages[c].mInput = rows.X(n - 1)[c];
    stages[c].mFiltered = rows.Y(n - 1)[c];
  }
}

// The filter of one order-N stage type on both channels, one sample per Step(i):
//   y[i] = (b0 x[i] + b1 x[i-1] + ... + bN x[i-N] - a1 y[i-1] - ... - aN y[i-N]) / a0,
// the terms added one at a time in exactly this order and a0 dividing on every sample, as in
// FilterSample; lane c holds channel c's coefficients (each record has its own). y[i-1], the only
// value on the recursion's critical path, stays in a register; older values are read back from
// the rows, whose histories must be loaded before construction.
template <typename Stage>
class FilterLane {
 public:
  static constexpr int N = Stage::kOrder;

  FilterLane(const std::array<Stage, 2>& stages, StageRows& rows) noexcept : rows_(rows) {
    for (int k = 0; k <= N; ++k) {
      b_[k] = Lanes::Of(stages[0].mB[k], stages[1].mB[k]);
      a_[k] = Lanes::Of(stages[0].mA[k], stages[1].mA[k]);
    }
    last_ = Lanes::Load(rows.Y(-1));
  }

  KORVO_FORCE_INLINE void Step(int i) noexcept {
    Lanes acc = b_[0] * Lanes::Load(rows_.X(i));
    KORVO_UNROLL(6)
    for (int k = 1; k <= N; ++k) acc = acc + b_[k] * Lanes::Load(rows_.X(i - k));
    acc = acc - a_[1] * last_;
    KORVO_UNROLL(6)
    for (int k = 2; k <= N; ++k) acc = acc - a_[k] * Lanes::Load(rows_.Y(i - k));
    last_ = acc / a_[0];
    last_.Store(rows_.Y(i));
  }

 private:
  // coefficients, lane c from channel c's record
  Lanes b_[N + 1], a_[N + 1];
  // the rows, and y[i-1]
  StageRows& rows_;
  Lanes last_;
};

// Runs the filters of several stage types over the same n frames in one loop, so that their
// independent recursions overlap. Inlined, so that the lanes' y[i-1] stay in registers.
template <typename... Lanes>
KORVO_FORCE_INLINE void FilterRuns(int n, Lanes&&... lanes) noexcept {
  for (int i = 0; i < n; ++i) (lanes.Step(i), ...);
}

// ShapeFilterOutput on both lanes, the same value for every y, without a branch on y's sign and
// without picking a table by pointer: the sign bit selects the side within the widened pairs by
// index. With f = |y| * mInvStep: a NaN f, or f >= 2^31, is looked up as f = 0, which gives entry
// 0 exactly; a magnitude at or beyond the last entry (199 <= f < 2^31) is looked up as f = 199
// between entries 198 and 199 with weight t = 1, which gives entry 199 exactly (the product with
// entry 198 is a zero, whose sign the copysign discards). Otherwise i = trunc(f), t = f - i and
// v = entry i * (1 - t) + entry i+1 * t, two rounded products and their rounded sum; the result
// is v with y's sign.
#if KORVO_STEREO_SSE2
KORVO_FORCE_INLINE Lanes ShapeLanes(Lanes y, const WideClipTable& table) noexcept {
  constexpr int kLast = WideClipTable::kEntries - 1;
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d f = _mm_mul_pd(_mm_andnot_pd(sign, y.v), _mm_set1_pd(table.mInvStep));
  const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(f, _mm_set1_pd(2147483648.0)), f);
  const __m128d fc = _mm_min_pd(inRange, _mm_set1_pd(static_cast<double>(kLast)));
  // min(trunc(fc), 198) as trunc(min(fc, 198)); both fit in 32 bits
  const __m128i i = _mm_cvttpd_epi32(_mm_min_pd(fc, _mm_set1_pd(static_cast<double>(kLast - 1))));
  const __m128d t = _mm_sub_pd(fc, _mm_cvtepi32_pd(i));
  // the upper halves of y to dwords 0 and 1; their sign, spread, picks side 1 (kEntries on)
  const __m128i upper = _mm_shuffle_epi32(_mm_castpd_si128(y.v), _MM_SHUFFLE(3, 3, 3, 1));
  const __m128i side =
      _mm_and_si128(_mm_srai_epi32(upper, 31), _mm_set1_epi32(WideClipTable::kEntries));
  const __m128i index = _mm_add_epi32(i, side);
  const int left = _mm_cvtsi128_si32(index);
  const int right = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, _MM_SHUFFLE(1, 1, 1, 1)));
  const __m128d pairL = _mm_load_pd(table.mPairs[static_cast<size_t>(left)].data());
  const __m128d pairR = _mm_load_pd(table.mPairs[static_cast<size_t>(right)].data());
  const __m128d lo = _mm_unpacklo_pd(pairL, pairR);
  const __m128d hi = _mm_unpackhi_pd(pairL, pairR);
  const __m128d v = _mm_add_pd(_mm_mul_pd(lo, _mm_sub_pd(_mm_set1_pd(1.0), t)), _mm_mul_pd(hi, t));
  return {_mm_or_pd(_mm_andnot_pd(sign, v), _mm_and_pd(sign, y.v))};
}
#else
inline double ShapeLane(double y, const WideClipTable& table) noexcept {
  constexpr int32_t kLast = WideClipTable::kEntries - 1;
  const size_t side = static_cast<size_t>(std::bit_cast<uint64_t>(y) >> 63);
  const double f = std::fabs(y) * table.mInvStep;
  const double inRange = f < 2147483648.0 ? f : 0.0;  // NaN compares false
  const double fc = inRange < static_cast<double>(kLast) ? inRange : static_cast<double>(kLast);
  int32_t i = static_cast<int32_t>(fc);
  i = i < kLast - 1 ? i : kLast - 1;
  const double t = fc - static_cast<double>(i);
  const auto& pair = table.mPairs[side * WideClipTable::kEntries + static_cast<size_t>(i)];
  const double v = pair[0] * (1.0 - t) + pair[1] * t;
  return std::copysign(v, y);
}
inline Lanes ShapeLanes(Lanes y, const WideClipTable& table) noexcept {
  return {ShapeLane(y.l, table), ShapeLane(y.r, table)};
}
#endif

// Whether a and b are the same double to the bit (+0 and -0 differ, a NaN equals its own bits):
// then any function of them gives the same result for both.
inline bool SameBits(double a, double b) noexcept {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// A stage pair's coefficients from the rate and each channel's control values, each control a
// left/right pair (std::array<double, 2>). The coefficients are a function of these alone, so
// where the right channel's controls have the same bits as the left's, the right stage takes the
// left stage's coefficients (entries 0 to the order, all that UpdateCoefficients writes) instead
// of computing them again.
template <typename Stage, typename... Pairs>
inline void UpdatePair(std::array<Stage, 2>& pair, double rate, const Pairs&... controls) noexcept {
  pair[0].UpdateCoefficients(rate, controls[0]...);
  if ((SameBits(controls[0], controls[1]) && ...)) {
    for (int k = 0; k <= Stage::kOrder; ++k)
      pair[1].mA[k] = pair[0].mA[k], pair[1].mB[k] = pair[0].mB[k];
  } else {
    pair[1].UpdateCoefficients(rate, controls[1]...);
  }
}

// The coefficients of both channels' tone stacks for one sample, lane c for channel c.
struct ToneFrame {
  alignas(16) Frame A1, A2, A3, B0, B1, B2, B3, g;

  void Set(int c, const ToneStack::Coefficients& k) noexcept {
    A1[c] = k.A1, A2[c] = k.A2, A3[c] = k.A3;
    B0[c] = k.B0, B1[c] = k.B1, B2[c] = k.B2, B3[c] = k.B3;
    g[c] = k.g;
  }
  // Channel `to` takes channel `from`'s coefficients.
  void Copy(int from, int to) noexcept {
    for (Frame* f : {&A1, &A2, &A3, &B0, &B1, &B2, &B3, &g}) (*f)[to] = (*f)[from];
  }
};

// Channel c's coefficients of two samples computed side by side (lane 0 for `first`, lane 1 for
// `second`).
inline void StoreToneCoefficients(const ToneCoefficients<Lanes>& k, int c, ToneFrame& first,
                                  ToneFrame& second) noexcept {
  k.A1.StoreSplit(&first.A1[c], &second.A1[c]);
  k.A2.StoreSplit(&first.A2[c], &second.A2[c]);
  k.A3.StoreSplit(&first.A3[c], &second.A3[c]);
  k.B0.StoreSplit(&first.B0[c], &second.B0[c]);
  k.B1.StoreSplit(&first.B1[c], &second.B1[c]);
  k.B2.StoreSplit(&first.B2[c], &second.B2[c]);
  k.B3.StoreSplit(&first.B3[c], &second.B3[c]);
  k.g.StoreSplit(&first.g[c], &second.g[c]);
}

// ToneStack::Filter on both channels: the direct-form-II state of tone[c] in lane c, kept in
// registers between Step calls and written back by Store.
class ToneLanes {
 public:
  explicit ToneLanes(const std::array<ToneStack, 2>& tone) noexcept
      : w1_(Lanes::Of(tone[0].mW[1], tone[1].mW[1])),
        w2_(Lanes::Of(tone[0].mW[2], tone[1].mW[2])),
        w3_(Lanes::Of(tone[0].mW[3], tone[1].mW[3])) {}

  // w = x - ((A1 w1 + A2 w2) + A3 w3) g;  y = (((B0 w + B1 w1) + B2 w2) + B3 w3) g
  KORVO_FORCE_INLINE Lanes Step(Lanes x, const ToneFrame& k) noexcept {
    const Lanes g = Lanes::Load(k.g);
    const Lanes w =
        x - ((Lanes::Load(k.A1) * w1_ + Lanes::Load(k.A2) * w2_) + Lanes::Load(k.A3) * w3_) * g;
    const Lanes y = (((Lanes::Load(k.B0) * w + Lanes::Load(k.B1) * w1_) + Lanes::Load(k.B2) * w2_) +
                     Lanes::Load(k.B3) * w3_) *
                    g;
    w3_ = w2_;
    w2_ = w1_;
    w1_ = w;
    return y;
  }

  // mW[0] and mW[1] both hold the newest value.
  void Store(std::array<ToneStack, 2>& tone) const noexcept {
    alignas(16) Frame w1, w2, w3;
    w1_.Store(w1);
    w2_.Store(w2);
    w3_.Store(w3);
    for (int c = 0; c < 2; ++c) tone[c].mW = {w1[c], w1[c], w2[c], w3[c]};
  }

 private:
  Lanes w1_, w2_, w3_;  // w[n-1], w[n-2], w[n-3]
};

// DCBlocker::ProcessSample on both channels, in single precision: the state of dc[c] in lane c,
// kept in registers between Step calls and written back by Store.
#if KORVO_STEREO_SSE2
class DCLanes {
 public:
  explicit DCLanes(const std::array<DCBlocker, 2>& dc) noexcept
      : pole_(_mm_setr_ps(dc[0].mPole, dc[1].mPole, 0.0f, 0.0f)),
        prevIn_(_mm_setr_ps(dc[0].mPrevIn, dc[1].mPrevIn, 0.0f, 0.0f)),
        prevOut_(_mm_setr_ps(dc[0].mPrevOut, dc[1].mPrevOut, 0.0f, 0.0f)) {}

  // xf = (float) x;  y = R y[n-1] + (xf - x[n-1]);  the output y widened (exact)
  KORVO_FORCE_INLINE Lanes Step(Lanes x) noexcept {
    const __m128 xf = _mm_cvtpd_ps(x.v);
    const __m128 y = _mm_add_ps(_mm_mul_ps(pole_, prevOut_), _mm_sub_ps(xf, prevIn_));
    prevIn_ = xf;
    prevOut_ = y;
    return {_mm_cvtps_pd(y)};
  }

  void Store(std::array<DCBlocker, 2>& dc) const noexcept {
    alignas(16) float in[4], out[4];
    _mm_store_ps(in, prevIn_);
    _mm_store_ps(out, prevOut_);
    for (int c = 0; c < 2; ++c) dc[c].mPrevIn = in[c], dc[c].mPrevOut = out[c];
  }

 private:
  __m128 pole_, prevIn_, prevOut_;  // lanes 0 and 1; the upper two stay zero
};
#else
class DCLanes {
 public:
  explicit DCLanes(const std::array<DCBlocker, 2>& dc) noexcept : dc_{dc[0], dc[1]} {}

  Lanes Step(Lanes x) noexcept { return {dc_[0].ProcessSample(x.l), dc_[1].ProcessSample(x.r)}; }
  void Store(std::array<DCBlocker, 2>& dc) const noexcept { dc = {dc_[0], dc_[1]}; }

 private:
  DCBlocker dc_[2];
};
#endif

}  // namespace sse2 or plain
}  // namespace korvo::engine::stereo_run

#undef KORVO_FORCE_INLINE
#undef KORVO_PRAGMA
#undef KORVO_UNROLL
#undef KORVO_STEREO_SSE2
