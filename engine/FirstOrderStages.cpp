// First-order high-pass stages: model 3 (VOLUME 1) and model 0's second path (VOLUME 2).
//
// H(z) = b0 (1 - z^-1) / (a0 + a1 z^-1), the bilinear transform with s = fs (1 - z^-1) / (1 + z^-1)
// of H(s) = G s / (s + wc), wc = A / B, G = K (1 - P) / B:
//   a0 = B fs + A,  a1 = A - B fs,  b0 = K fs - (P K) fs,  b1 = -b0 (formed as w - r, exact).

#include "ShaperStage.h"

namespace korvo::engine {

namespace {

struct FirstOrderConstants {
  double B;
  double A;
  double K;
};

constexpr FirstOrderConstants kModel0StageBConstants{2.08239893776058e-05, 0.00044850987492112,
                                                     0.0355244270421396};
constexpr FirstOrderConstants kModel3StageConstants{2.08239893776058e-06, 0.0044850987492112,
                                                    0.0355244270421396};

void UpdateFirstOrder(ShaperStage& stage, const FirstOrderConstants& c, double fs,
                      double p) noexcept {
  const double q = c.B * fs;
  const double a0 = q + c.A;
  const double a1 = c.A - q;
  const double r = c.K * fs;
  const double w = (p * c.K) * fs;
  const double b0 = r - w;
  const double b1 = w - r;
  stage.mA[0] = a0;
  stage.mA[1] = a1;
  stage.mB[0] = b0;
  stage.mB[1] = b1;
}

}  // namespace

void Model0StageB::UpdateCoefficients(double sampleRate, double control) noexcept {
  UpdateFirstOrder(*this, kModel0StageBConstants, sampleRate, control);
}

void Model3Stage::UpdateCoefficients(double sampleRate, double control) noexcept {
  UpdateFirstOrder(*this, kModel3StageConstants, sampleRate, control);
}

}  // namespace korvo::engine
