#pragma once
// Single-precision DC blocker: y[n] = x[n] - x[n-1] + R y[n-1], every operation rounded to float.
// Gain 2 / (1 + R) = 1 + d at half the rate, -3 dB near mCutoff.
//
// Threads: Reset runs in the processor reset (audio thread, or the host thread that initialises
// the effect before audio starts); ProcessSample on the audio thread. noexcept, no allocation.

namespace korvo::engine {

struct DCBlocker {
  // coefficients
  float mCutoff = 5.0f;  // Hz; never changed
  float mPole = 0.999f;  // R; replaced by every reset
  // state
  float mPrevIn = 0.0f;   // x[n-1], already rounded to single precision
  float mPrevOut = 0.0f;  // y[n-1]

  // Re-tunes the pole to the sample rate (taken in single precision) and clears the state.
  void Reset(double sampleRate) noexcept;
  // One sample: the input rounded to single precision, the output widened back (exact).
  double ProcessSample(double input) noexcept {
    const float xf = static_cast<float>(input);
    const float y = mPole * mPrevOut + (xf - mPrevIn);
    mPrevIn = xf;
    mPrevOut = y;
    return static_cast<double>(y);
  }
};

}  // namespace korvo::engine
