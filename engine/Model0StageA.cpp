// Model 0's first path: a second-order filter that follows VOLUME 1 (P = 1 - VOLUME 1 / 10).
//
// The bilinear transform (s = fs (1 - z^-1) / (1 + z^-1)) of N(s) / D(s) with
//   N(s) = k2 (1 - P) s (1 + 0.001 P s)
//   D(s) = (k8 + k7 s)(1 + 0.001 P s) - k6 P^2 s^2
// evaluated in a fixed nesting that fixes every rounding; S = pow(fs, 2.0).

#include <cmath>

#include "ShaperStage.h"

namespace korvo::engine {

void Model0StageA::UpdateCoefficients(double sampleRate, double control) noexcept {
  constexpr double k1 = 2.60577395666399e-06;
  constexpr double k2 = 0.00260577395666399;
  constexpr double k3 = 5.21154791332798e-06;
  constexpr double k4 = 1.52747316981681e-09;
  constexpr double k5 = 3.28989219076649e-08;
  constexpr double k6 = 1.44755256393726e-09;
  constexpr double k7 = 1.52747316981681e-06;
  constexpr double k8 = 3.28989219076649e-05;
  constexpr double k9 = 2.89510512787451e-09;
  constexpr double k10 = 3.05494633963361e-09;
  constexpr double k11 = 6.57978438153299e-05;

  const double fs = sampleRate;
  const double P = control;
  const double S = std::pow(fs, 2.0);  // one call: the same value at each of the six uses

  mB[0] = ((k1 * fs - k2) * fs - S * (k1 * P)) * P + k2 * fs;
  mB[1] = (S * (k3 * P) - S * k3) * P;
  mB[2] = ((k1 * fs + k2) * fs - S * (k1 * P)) * P - k2 * fs;
  mA[0] = (((k4 * fs + k5) * fs - S * (k6 * P)) * P + k7 * fs) + k8;
  mA[1] = (S * (k9 * P) - S * k10) * P + k11;
  mA[2] = (((k4 * fs - k5) * fs - S * (k6 * P)) * P - k7 * fs) + k8;
}

}  // namespace korvo::engine
