#include "ToneStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ToneStack::ToneStack() : mW{0.0, 0.0, 0.0, 0.0} {}

void ToneStack::UpdateRateTerms(double rate) noexcept {
  // The rate truncated to a 32-bit integer; a rate beyond that range (or NaN) is taken as above
  // the clamp's top, a rate below it as under its bottom.
  double c;
  if (rate >= 2147483648.0 || std::isnan(rate)) {
    c = 192000.0;
  } else if (rate <= -2147483649.0) {
    c = 1.0;
  } else {
    const int32_t n = static_cast<int32_t>(rate);
    c = static_cast<double>(static_cast<float>(n));
  }
  c = std::min(192000.0, std::max(1.0, c));
  mRate = c;
  const float cf = static_cast<float>(c);
  mRateSq = static_cast<double>(cf * cf);
  mRate3 = c * 3.0;
}

ToneStack::Coefficients ToneStack::ComputeCoefficients(double t, double b,
                                                       double m) const noexcept {
  const double l = std::exp((b - 1.0) * 3.4);

  // Prototype coefficients (R1 250k, R2 1M, R3 25k, R4 33k, C1 270p, C2 22n, C3 22n).
  const double a1 = (m * 0.00055 + l * 0.02227) + 0.00207625;
  const double a2 =
      (((l * 1.2248500000000003e-05 - 5.596250000000005e-08) - m * 3.0621250000000006e-07) * m +
       l * 1.784904e-05) +
      5.442360000000002e-07;
  const double a3 =
      (((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) - 3.8387250000000005e-12) * m +
       l * 1.0781100000000005e-09) +
      2.695275000000001e-11;
  const double b1 = ((t * 6.75e-05 + m * 0.00055) + l * 0.02227) + 0.0005567500000000001;
  const double b2 =
      (((3.433375000000001e-07 - m * 3.0621250000000006e-07) * m + t * 9.801000000000002e-08) +
       (m * 1.2248500000000003e-05 + 1.8770400000000002e-06) * l) +
      4.6926e-08;
  const double b3 =
      ((2.695275000000001e-11 - m * 2.695275000000001e-11) + l * 1.0781100000000005e-09) * t +
      ((l * 9.245610000000004e-10 - m * 2.3114025000000008e-11) + 2.3114025000000008e-11) * m;

  // Bilinear transform; every cube formed as (c * coefficient) * c^2.
  const double c = mRate;
  const double c2 = mRateSq;
  const double c3 = mRate3;
  Coefficients k;
  const double A0 = 0.0 - ((((c * a3) + a2) * c2 + a1 * c) + 1.0);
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

double ToneStack::ProcessSample(double x, double treble, double bass, double mid) noexcept {
  return Filter(x, ComputeCoefficients(treble, bass, mid));
}
