/*
 * Tunes the single-precision DC blocker's pole R = (1 - d) / (1 + d), where d is pi times the
 * cutoff divided by the rate.
 */
#include "DCBlocker.h"

namespace korvo::engine {

void DCBlocker::Reset(double sampleRate) noexcept {
  constexpr double kPi = 3.141592653589793;
  const double rate = static_cast<double>(static_cast<float>(sampleRate));
  const double d = (static_cast<double>(mCutoff) * kPi) / rate;
  // At 44.1 kHz and 5 Hz, d is about 3.56e-4 and R is about 0.99929.
  mPole = static_cast<float>((1.0 / (d + 1.0)) * (1.0 - d));
  mPrevIn = 0.0f;
  mPrevOut = 0.0f;
}

}  // namespace korvo::engine
