#pragma once
// The mapping of each input sample into the engine, before the anti-denormal offset:
//
//   GuardInput(x) = 0                                         x NaN or infinite
//                   min(kInputLimit, max(-kInputLimit, x))    otherwise
//
// Within the limit the sample passes bit for bit (-0.0 and subnormals included). Whatever enters
// a stage stays in its filter history, which no reset clears. A non-finite sample would stay
// there for good, and so would most of the rounding error of an absurd one in the slowest modes
// of the stage filters: at the default volumes one sample of size S leaves model 1 about
// 5e-14 S off its clean output for good (0.05 after 1e12), and from about 1e25 on the filter
// output leaves the table's index range, which silences the model.
// Measured on a 440 Hz sine at 44.1, 48 and 96 kHz, every model, default and full volumes: one
// sample of up to 1e4, or 0.2 s of a square wave at +-1024, leaves every model as close to its
// clean output as one full-scale sample does (rounding noise of up to 5e-5 at 96 kHz and full
// volumes, 2e-6 at the defaults); from about 1e5 (one sample) or 4096 (the square wave) on, the
// residual grows with the size. The limit, +36 dBFS, lies far above any real signal and 16 times
// below the largest level found harmless.
//
// Threads: the block processor's (audio) thread; noexcept, no state.

#include <algorithm>
#include <cmath>

namespace korvo::engine {

inline constexpr double kInputLimit = 64.0;

inline double GuardInput(double x) noexcept {
  return std::isfinite(x) ? std::clamp(x, -kInputLimit, kInputLimit) : 0.0;
}

}  // namespace korvo::engine
