/*
 * Renders one block straight on a KORVO instance's stages, tone stacks and DC blockers, so their
 * filter state carries over from block to block. Coefficients are refreshed once before the sample
 * loop. Each frame then runs all four models on both channels and passes only the selected one on,
 * with the frame's values held in mSampleWork.
 */
#include "ReferenceRender.h"

#include <cstdint>

#include "engine/InputGuard.h"

using namespace korvo::engine;

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

void ReferenceRenderBlock(KORVO& p, const double* const* inputs, double* const* outputs,
                          int nFrames) noexcept {
  const double r = p.CurrentSampleRate();
  // The control is inverted before use: a mVolume1 of 0.7 gives 0.3.
  for (auto& s : p.mModel0StageA) s.UpdateCoefficients(r, 1.0 - p.mVolume1.load(kRelaxed));
  for (auto& s : p.mModel0StageB) s.UpdateCoefficients(r, 1.0 - p.mVolume2.load(kRelaxed));
  for (auto& s : p.mModel2Stage) s.UpdateCoefficients(r, 0.3, 0.8, 1.0);
  for (auto& s : p.mModel1Stage) s.UpdateCoefficients(r, 1.0, 0.5, 1.0);
  for (auto& s : p.mModel3Stage) s.UpdateCoefficients(r, 1.0 - p.mVolume1.load(kRelaxed));
  for (auto& t : p.mToneStack) t.UpdateRateTerms(r);

  SampleWork& w = p.mSampleWork;
  for (int i = 0; i < nFrames; ++i) {
    // Flipping the sign each frame makes the offset alternate, so it adds no steady term.
    p.mDenormalOffset = -p.mDenormalOffset;
    for (int c = 0; c < 2; ++c) w.mIn[c] = GuardInput(inputs[c][i]) + p.mDenormalOffset;

    for (int c = 0; c < 2; ++c) w.mStageAOut[c] = p.mModel0StageA[c].ProcessSample(w.mIn[c]);
    for (int c = 0; c < 2; ++c) w.mStageBOut[c] = p.mModel0StageB[c].ProcessSample(w.mIn[c]);
    for (int c = 0; c < 2; ++c) w.mModelOut[0][c] = (w.mStageAOut[c] + w.mStageBOut[c]) * 0.3;
    for (int c = 0; c < 2; ++c)
      w.mModelOut[1][c] =
          p.mModel1Stage[c].ProcessSample(w.mIn[c] * p.mVolume1.load(kRelaxed)) * 5.0;
    for (int c = 0; c < 2; ++c)
      w.mModelOut[2][c] =
          p.mModel2Stage[c].ProcessSample(w.mIn[c] * p.mVolume1.load(kRelaxed)) * 7.0;
    for (int c = 0; c < 2; ++c) w.mModelOut[3][c] = p.mModel3Stage[c].ProcessSample(w.mIn[c]) * 0.3;

    const int32_t model = p.mModel.load(kRelaxed);
    // An out-of-range model leaves mSelected as it was in the previous frame.
    if (model >= 0 && model < kNumModels)
      for (int c = 0; c < 2; ++c) w.mSelected[c] = w.mModelOut[model][c];

    for (int c = 0; c < 2; ++c) {
      // The controls are read inside the channel loop, so the two channels can see different
      // values if they change between reads.
      const double treble = p.mTreble.load(kRelaxed);
      const double bass = p.mBass.load(kRelaxed);
      const double mid = p.mMid.load(kRelaxed);
      const double t = p.mToneStack[c].ProcessSample(w.mSelected[c], treble, bass, mid);
      w.mDCOut[c] = p.mDCBlocker[c].ProcessSample(t);
    }

    if (p.mEngaged.load(kRelaxed) != 0) {
      outputs[0][i] = w.mDCOut[0] * p.mMaster.load(kRelaxed);
      outputs[1][i] = w.mDCOut[1] * p.mMaster.load(kRelaxed);
    } else {
      outputs[0][i] = inputs[0][i];
      outputs[1][i] = inputs[1][i];
    }
  }
}
