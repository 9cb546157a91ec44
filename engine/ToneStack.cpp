#include "ToneStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvo::engine {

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
  return ToneCoefficientsFor(t, BassTaper(b), m, mRate, mRateSq, mRate3);
}

double ToneStack::ProcessSample(double x, double treble, double bass, double mid) noexcept {
  return Filter(x, ComputeCoefficients(treble, bass, mid));
}

}  // namespace korvo::engine
