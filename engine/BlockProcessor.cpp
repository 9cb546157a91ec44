// The block processor and the reset hook.

#include <cmath>
#include <cstdint>

#include "plugin/KORVO.h"

namespace {
// Each parameter is read as one independent value, so the loads need no ordering against one
// another.
constexpr auto kRelaxed = std::memory_order_relaxed;

// A non-finite sample (from a broken source upstream) would stay in the filter histories for
// good; it enters the engine as silence instead.
inline double FiniteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }
}  // namespace

void KORVO::RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept {
  // Coefficients follow the parameters as they stand at the start of the block. Only the model 1
  // and 2 input gains and the tone stack, model, engage and master values are read again on each
  // frame.
  const double r = CurrentSampleRate();
  for (auto& s : mModel0StageA) s.UpdateCoefficients(r, 1.0 - mVolume1.load(kRelaxed));
  for (auto& s : mModel0StageB) s.UpdateCoefficients(r, 1.0 - mVolume2.load(kRelaxed));
  for (auto& s : mModel2Stage) s.UpdateCoefficients(r, 0.3, 0.8, 1.0);
  for (auto& s : mModel1Stage) s.UpdateCoefficients(r, 1.0, 0.5, 1.0);
  for (auto& s : mModel3Stage) s.UpdateCoefficients(r, 1.0 - mVolume1.load(kRelaxed));
  for (auto& t : mToneStack) t.UpdateRateTerms(r);

  SampleWork& w = mSampleWork;
  for (int i = 0; i < nFrames; ++i) {
    // Flipping the offset's sign on each frame keeps its mean at zero while keeping the stages'
    // inputs off exact zero.
    mDenormalOffset = -mDenormalOffset;
    for (int c = 0; c < 2; ++c) w.mIn[c] = FiniteOrZero(inputs[c][i]) + mDenormalOffset;

    // All four models run on every frame, whichever one is selected, so a newly selected model's
    // filters have already followed the input.
    for (int c = 0; c < 2; ++c) w.mStageAOut[c] = mModel0StageA[c].ProcessSample(w.mIn[c]);
    for (int c = 0; c < 2; ++c) w.mStageBOut[c] = mModel0StageB[c].ProcessSample(w.mIn[c]);
    for (int c = 0; c < 2; ++c) w.mModelOut[0][c] = (w.mStageAOut[c] + w.mStageBOut[c]) * 0.3;
    for (int c = 0; c < 2; ++c)
      w.mModelOut[1][c] = mModel1Stage[c].ProcessSample(w.mIn[c] * mVolume1.load(kRelaxed)) * 5.0;
    for (int c = 0; c < 2; ++c)
      w.mModelOut[2][c] = mModel2Stage[c].ProcessSample(w.mIn[c] * mVolume1.load(kRelaxed)) * 7.0;
    for (int c = 0; c < 2; ++c) w.mModelOut[3][c] = mModel3Stage[c].ProcessSample(w.mIn[c]) * 0.3;

    const int32_t model = mModel.load(kRelaxed);
    // w is a member, so a model value outside the range keeps the previous frame's selection.
    if (model >= 0 && model < kNumModels)
      for (int c = 0; c < 2; ++c) w.mSelected[c] = w.mModelOut[model][c];

    for (int c = 0; c < 2; ++c) {
      const double t = mToneStack[c].ProcessSample(w.mSelected[c], mTreble.load(kRelaxed),
                                                   mBass.load(kRelaxed), mMid.load(kRelaxed));
      w.mDCOut[c] = mDCBlocker[c].ProcessSample(t);
    }

    // When the effect is not engaged, the raw input passes through without FiniteOrZero and
    // without the master gain.
    if (mEngaged.load(kRelaxed) != 0) {
      outputs[0][i] = w.mDCOut[0] * mMaster.load(kRelaxed);
      outputs[1][i] = w.mDCOut[1] * mMaster.load(kRelaxed);
    } else {
      outputs[0][i] = inputs[0][i];
      outputs[1][i] = inputs[1][i];
    }
  }
}

void KORVO::ResetProcessing() noexcept {
  // Only the DC blockers are re-tuned and cleared. The model stages and tone stacks keep their
  // histories.
  for (DCBlocker& dc : mDCBlocker) dc.Reset(CurrentSampleRate());
}
