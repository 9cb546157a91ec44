#pragma once
// The passive three-knob tone stack (treble, bass, middle): the closed-form third-order
//   H(s) = (b1 s + b2 s^2 + b3 s^3) / (1 + a1 s + a2 s^2 + a3 s^3)
// of the classic circuit, bilinear-transformed with s = c (1 - z^-1) / (1 + z^-1), c the sample
// rate itself (not twice it), and run in direct form II. The coefficients follow the controls in
// every sample; only the rate terms are set once per block.
//
// Threads: construction with the plug-in object; UpdateRateTerms (once per block) and the
// per-sample operations on the audio thread only. noexcept, no allocation, no lock.

#include <array>
#include <cmath>

namespace korvo::engine {

// The eight digital coefficients of one sample (signs reversed, which leaves H unchanged) and
// g = 1 / A0, in a number type V whose arithmetic is that of double, element by element (double
// itself, or several samples' values side by side).
template <typename V>
struct ToneCoefficients {
  V A1, A2, A3;
  V B0, B1, B2, B3;
  V g;
};

// The bass taper l = exp((b - 1) 3.4) of the bass control b (0 to 1): 1 at b = 1, 0.0334 at b = 0.
inline double BassTaper(double bass) noexcept {
  return std::exp((bass - 1.0) * 3.4);
}

// The coefficients for treble t and middle m (0 to 1), the bass taper l (BassTaper) and the rate
// terms c, c^2 and 3c: the prototype's six coefficients in a fixed
// grouping, then the bilinear transform with every cube formed as (c * coefficient) * c^2.
// Prototype components: R1 250k, R2 1M, R3 25k, R4 33k, C1 270p, C2 22n, C3 22n.
template <typename V>
inline ToneCoefficients<V> ToneCoefficientsFor(V t, V l, V m, double c, double c2,
                                               double c3) noexcept {
  const V a1 = (m * 0.00055 + l * 0.02227) + 0.00207625;
  const V a2 =
      (((l * 1.2248500000000003e-05 - 5.596250000000005e-08) - m * 3.0621250000000006e-07) * m +
       l * 1.784904e-05) +
      5.442360000000002e-07;
  const V a3 =
      (((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) - 3.8387250000000005e-12) * m +
       l * 1.0781100000000005e-09) +
      2.695275000000001e-11;
  const V b1 = ((t * 6.75e-05 + m * 0.00055) + l * 0.02227) + 0.0005567500000000001;
  const V b2 =
      (((3.433375000000001e-07 - m * 3.0621250000000006e-07) * m + t * 9.801000000000002e-08) +
       (m * 1.2248500000000003e-05 + 1.8770400000000002e-06) * l) +
      4.6926e-08;
  const V b3 =
      ((2.695275000000001e-11 - m * 2.695275000000001e-11) + l * 1.0781100000000005e-09) * t +
      ((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) + 2.3114025000000008e-11) * m;

  ToneCoefficients<V> k;
  const V A0 = 0.0 - ((((c * a3) + a2) * c2 + a1 * c) + 1.0);
  k.A1 = ((c3 * a3) + a2) * c2 - (a1 * c + 3.0);
  k.A2 = ((a2 - c3 * a3) * c2 + a1 * c) - 3.0;
  k.A3 = ((c * a3 - a2) * c2 + a1 * c) - 1.0;
  k.B0 = (0.0 - b1) * c - ((c * b3) + b2) * c2;
  k.B1 = ((c3 * b3) + b2) * c2 + (0.0 - b1) * c;
  k.B2 = (b2 - c3 * b3) * c2 + c * b1;
  k.B3 = ((c * b3) - b2) * c2 + c * b1;
  k.g = 1.0 / A0;
  return k;
}

struct ToneStack {
  using Coefficients = ToneCoefficients<double>;

  // coefficients of the transform, set by UpdateRateTerms
  double mRate;    // c: the rate truncated to a whole number, clamped to 1..192000
  double mRateSq;  // c * c, taken in single precision
  double mRate3;   // 3 c
  // state: on entry to a sample mW[1..3] hold w[n-1..n-3]; mW[0] the newest value (not read)
  std::array<double, 4> mW;

  // Zeroes mW; the rate terms are left for UpdateRateTerms.
  ToneStack();

  void UpdateRateTerms(double rate) noexcept;
  // treble, bass and mid are the knob values divided by ten (0 to 1).
  double ProcessSample(double x, double treble, double bass, double mid) noexcept;

  // The two halves of ProcessSample: the coefficients for a control setting (they depend on the
  // rate terms and the three controls only) and the filter step with them.
  Coefficients ComputeCoefficients(double treble, double bass, double mid) const noexcept;
  // w = x - ((A1 w1 + A2 w2) + A3 w3) g;  y = (((B0 w + B1 w1) + B2 w2) + B3 w3) g
  double Filter(double x, const Coefficients& k) noexcept {
    const double w1 = mW[1];
    const double w2 = mW[2];
    const double w3 = mW[3];
    const double w = x - ((k.A1 * w1 + k.A2 * w2) + k.A3 * w3) * k.g;
    const double y = (((k.B0 * w + k.B1 * w1) + k.B2 * w2) + k.B3 * w3) * k.g;
    mW[3] = w2;
    mW[2] = w1;
    mW[1] = w;
    mW[0] = w;
    return y;
  }
};

}  // namespace korvo::engine
