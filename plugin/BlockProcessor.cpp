// The block processor and the reset hook: the plug-in's render, on the engine's stages, tables,
// tone stacks and DC blockers.
//
// KORVO::RenderBlock gives, bit for bit, what the per-sample steps give when they run one sample
// after the other (per block the coefficient updates; per sample the offset flip, mIn, all ten
// stages, the selection, tone stack and DC blocker left then right, and the output). Only the
// schedule differs: the block is cut into runs of up to kRun frames, and over each run
//   1. one pass takes the inputs and makes every per-sample read of a cached control value, in
//      the order of the per-sample steps (mVolume1 four times, mModel, the three tone controls for
//      the left and again for the right channel, mEngaged, mMaster twice when engaged), keeping
//      each value for the step that uses it; it also forms the tone-stack coefficients;
//   2. the stage filters run with left and right side by side, several stage types in one loop;
//   3. the waveshapers run as a pass of their own;
//   4. one pass selects, runs the tone stacks and DC blockers and writes the output.
// This changes no result: every operation is the same, on the same operands, in the same order
// within its own recursion, and the stages and channels, whose recursions are interleaved, share
// no state. The tone-stack coefficients depend only on the three tone controls and the rate terms,
// and both tone stacks hold the same rate terms (set from the same rate at the start of the
// block), so when both channels read bit-identical controls in a sample one computation serves
// both; otherwise each channel has its own.
// The scratch is a fixed-size object on the stack (about 27 KB): nothing is allocated, no lock
// is taken, no call leaves the engine except the runtime's mathematical functions.

#include <bit>
#include <cmath>
#include <cstdint>

#include "KORVO.h"
#include "StereoRun.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
using stereo_run::Channels;
constexpr int kRun = stereo_run::kMaxRun;

// Model 0's two paths and model 3 scale the same input by the same constant, so one scaled input
// serves all three.
static_assert(Model0StageA::kInputScale == Model0StageB::kInputScale &&
              Model0StageA::kInputScale == Model3Stage::kInputScale);

// A non-finite sample (from a broken source upstream) would stay in the filter histories for
// good; it enters the engine as silence instead.
inline double FiniteOrZero(double x) noexcept {
  return std::isfinite(x) ? x : 0.0;
}

inline bool SameBits(double a, double b) noexcept {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Everything one run needs between its passes.
struct RunScratch {
  alignas(64) Channels in;                                  // mIn
  stereo_run::StageRows rowsA, rowsB, rows1, rows2, rows3;  // scaled inputs, filter outputs
  Channels stageA, stageB, model1, model2, model3;          // the stages' outputs
  ToneStack::Coefficients tone[2][kRun];
  const ToneStack::Coefficients* toneRight[kRun];  // tone[0] or tone[1] of the same sample
  double master[2][kRun];
  int32_t model[kRun];
  int32_t engaged[kRun];
};

// The output of model `model` (0 to 3) for channel c at sample i of the run, with its output scale.
inline double ModelOutput(const RunScratch& s, int32_t model, int c, int i) noexcept {
  switch (model) {
    case kModelMJtamp:
      return (s.stageA[c][i] + s.stageB[c][i]) * 0.3;
    case kModelFVibe:
      return s.model1[c][i] * 5.0;
    case kModelFBlack:
      return s.model2[c][i] * 7.0;
    default:
      return s.model3[c][i] * 0.3;
  }
}

}  // namespace

// [audio thread]
void KORVO::RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept {
  const double r = CurrentSampleRate();
  for (auto& s : mModel0StageA) s.UpdateCoefficients(r, 1.0 - mVolume1.load(kRelaxed));
  for (auto& s : mModel0StageB) s.UpdateCoefficients(r, 1.0 - mVolume2.load(kRelaxed));
  for (auto& s : mModel2Stage) s.UpdateCoefficients(r, 0.3, 0.8, 1.0);
  for (auto& s : mModel1Stage) s.UpdateCoefficients(r, 1.0, 0.5, 1.0);
  for (auto& s : mModel3Stage) s.UpdateCoefficients(r, 1.0 - mVolume1.load(kRelaxed));
  for (auto& t : mToneStack) t.UpdateRateTerms(r);
  if (nFrames <= 0) return;

  RunScratch s;
  double selected[2] = {mSampleWork.mSelected[0], mSampleWork.mSelected[1]};
  double dcOut[2] = {mSampleWork.mDCOut[0], mSampleWork.mDCOut[1]};
  int n = 0;
  for (int start = 0; start < nFrames; start += n) {
    n = nFrames - start < kRun ? nFrames - start : kRun;
    const double* in0 = inputs[0] + start;
    const double* in1 = inputs[1] + start;
    double* out0 = outputs[0] + start;
    double* out1 = outputs[1] + start;

    // 1. Inputs and the per-sample control reads, in the order of the per-sample steps.
    stereo_run::LoadHistories(mModel0StageA, s.rowsA);
    stereo_run::LoadHistories(mModel0StageB, s.rowsB);
    stereo_run::LoadHistories(mModel1Stage, s.rows1);
    stereo_run::LoadHistories(mModel2Stage, s.rows2);
    stereo_run::LoadHistories(mModel3Stage, s.rows3);
    double offset = mDenormalOffset;
    for (int i = 0; i < n; ++i) {
      offset = -offset;
      const double in[2] = {FiniteOrZero(in0[i]) + offset, FiniteOrZero(in1[i]) + offset};
      for (int c = 0; c < 2; ++c) {
        s.in[c][i] = in[c];
        const double x = in[c] * Model0StageA::kInputScale;
        s.rowsA.X(c)[i] = x;
        s.rowsB.X(c)[i] = x;
        s.rows3.X(c)[i] = x;
      }
      for (int c = 0; c < 2; ++c)
        s.rows1.X(c)[i] = (in[c] * mVolume1.load(kRelaxed)) * Model1Stage::kInputScale;
      for (int c = 0; c < 2; ++c)
        s.rows2.X(c)[i] = (in[c] * mVolume1.load(kRelaxed)) * Model2Stage::kInputScale;
      s.model[i] = mModel.load(kRelaxed);
      const double trebleL = mTreble.load(kRelaxed);
      const double bassL = mBass.load(kRelaxed);
      const double midL = mMid.load(kRelaxed);
      const double trebleR = mTreble.load(kRelaxed);
      const double bassR = mBass.load(kRelaxed);
      const double midR = mMid.load(kRelaxed);
      s.tone[0][i] = mToneStack[0].ComputeCoefficients(trebleL, bassL, midL);
      if (SameBits(trebleL, trebleR) && SameBits(bassL, bassR) && SameBits(midL, midR)) {
        s.toneRight[i] = &s.tone[0][i];
      } else {
        s.tone[1][i] = mToneStack[1].ComputeCoefficients(trebleR, bassR, midR);
        s.toneRight[i] = &s.tone[1][i];
      }
      s.engaged[i] = mEngaged.load(kRelaxed);
      if (s.engaged[i] != 0) {
        s.master[0][i] = mMaster.load(kRelaxed);
        s.master[1][i] = mMaster.load(kRelaxed);
      }
    }
    mDenormalOffset = offset;

    // 2, 3. The ten stages: filter recursions, then the waveshapers.
    using stereo_run::FilterLane;
    stereo_run::FilterRuns(n, FilterLane<Model1Stage>(mModel1Stage, s.rows1),
                           FilterLane<Model3Stage>(mModel3Stage, s.rows3),
                           FilterLane<Model0StageB>(mModel0StageB, s.rowsB));
    stereo_run::FilterRuns(n, FilterLane<Model2Stage>(mModel2Stage, s.rows2),
                           FilterLane<Model0StageA>(mModel0StageA, s.rowsA));
    stereo_run::StoreHistories(mModel0StageA, s.rowsA, n);
    stereo_run::StoreHistories(mModel0StageB, s.rowsB, n);
    stereo_run::StoreHistories(mModel1Stage, s.rows1, n);
    stereo_run::StoreHistories(mModel2Stage, s.rows2, n);
    stereo_run::StoreHistories(mModel3Stage, s.rows3, n);
    stereo_run::ShapeRun<Model0StageA>(s.rowsA, s.stageA, n);
    stereo_run::ShapeRun<Model0StageB>(s.rowsB, s.stageB, n);
    stereo_run::ShapeRun<Model1Stage>(s.rows1, s.model1, n);
    stereo_run::ShapeRun<Model2Stage>(s.rows2, s.model2, n);
    stereo_run::ShapeRun<Model3Stage>(s.rows3, s.model3, n);

    // 4. Selection, tone stacks, DC blockers and the output; the recursion states in locals.
    ToneStack tone[2] = {mToneStack[0], mToneStack[1]};
    DCBlocker dc[2] = {mDCBlocker[0], mDCBlocker[1]};
    for (int i = 0; i < n; ++i) {
      const int32_t model = s.model[i];
      if (model >= 0 && model < kNumModels)  // otherwise the previous selection stays
        for (int c = 0; c < 2; ++c) selected[c] = ModelOutput(s, model, c, i);
      dcOut[0] = dc[0].ProcessSample(tone[0].Filter(selected[0], s.tone[0][i]));
      dcOut[1] = dc[1].ProcessSample(tone[1].Filter(selected[1], *s.toneRight[i]));
      if (s.engaged[i] != 0) {
        out0[i] = dcOut[0] * s.master[0][i];
        out1[i] = dcOut[1] * s.master[1][i];
      } else {
        out0[i] = in0[i];
        out1[i] = in1[i];
      }
    }
    for (int c = 0; c < 2; ++c) mToneStack[c] = tone[c], mDCBlocker[c] = dc[c];
  }

  // The working values of the block's last sample.
  SampleWork& work = mSampleWork;
  const int last = n - 1;
  for (int c = 0; c < 2; ++c) {
    work.mIn[c] = s.in[c][last];
    work.mStageAOut[c] = s.stageA[c][last];
    work.mStageBOut[c] = s.stageB[c][last];
    for (int32_t m = 0; m < kNumModels; ++m) work.mModelOut[m][c] = ModelOutput(s, m, c, last);
    work.mSelected[c] = selected[c];
    work.mDCOut[c] = dcOut[c];
  }
}

// [audio thread on block growth, or the thread that initialises the effect]
void KORVO::ResetProcessing() noexcept {
  for (DCBlocker& dc : mDCBlocker) dc.Reset(CurrentSampleRate());
}
