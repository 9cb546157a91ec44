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

struct ToneStack {
  // The eight digital coefficients of one sample (signs reversed, which leaves H unchanged) and
  // g = 1 / A0.
  struct Coefficients {
    double A1, A2, A3;
    double B0, B1, B2, B3;
    double g;
  };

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
