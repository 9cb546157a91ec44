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
//      each value for the step that uses it; a second pass forms the tone-stack coefficients, two
//      samples side by side;
//   2. the stage filters run with left and right in the two lanes of one register, all five stage
//      types in one loop;
//   3. one pass runs the waveshapers on the tables widened to double, selects, runs the tone
//      stacks and DC blockers (again left and right in lanes) and writes the output.
// This changes no result: every operation is the same, on the same operands, in the same order
// within its own recursion, and the stages and channels, whose recursions are interleaved, share
// no state. The coefficients of a stage and of a tone stack depend only on the rate (or the rate
// terms, which both tone stacks hold alike, set from the same rate at the start of the block) and
// on the controls read for them, so where the right channel read bit-identical controls one
// computation serves both channels; otherwise each channel has its own.
// The scratch (RunScratch, sized by the run length kRun) is a fixed-size object on the stack:
// nothing is allocated, no lock is taken, no call leaves the engine except the runtime's
// mathematical functions.

#include <cstdint>

#include "InputGuard.h"
#include "KORVO.h"
#include "StereoRun.h"

using namespace korvo::engine;

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
using stereo_run::Frames;
using stereo_run::Lanes;
using stereo_run::SameBits;
constexpr int kRun = stereo_run::kMaxRun;

// Model 0's two paths and model 3 scale the same input by the same constant, so one scaled input
// serves all three.
static_assert(Model0StageA::kInputScale == Model0StageB::kInputScale &&
              Model0StageA::kInputScale == Model3Stage::kInputScale);

// Everything one run needs between its passes; frames hold left and right side by side.
struct RunScratch {
  stereo_run::StageRows rowsA, rowsB, rows1, rows2, rows3;  // scaled inputs, filter outputs
  stereo_run::ToneFrame tone[kRun];                         // both tone stacks' coefficients
  double treble[kRun], bass[kRun], mid[kRun];               // the left tone stack's controls
  bool ownRight[kRun];  // the right tone stack read other controls (and has its own coefficients)
  Frames master;
  int32_t model[kRun];
  int32_t engaged[kRun];
};

// The stage outputs of one sample: model 0's two paths, models 1 to 3; V is double for one
// channel or Lanes for both.
template <typename V>
struct StageOutputs {
  V stageA, stageB, model1, model2, model3;
};

// The output of model `model` (0 to 3) with its output scale.
template <typename V>
inline V ModelOutput(const StageOutputs<V>& o, int32_t model) noexcept {
  switch (model) {
    case kModelMJtamp:
      return (o.stageA + o.stageB) * 0.3;
    case kModelFVibe:
      return o.model1 * 5.0;
    case kModelFBlack:
      return o.model2 * 7.0;
    default:
      return o.model3 * 0.3;
  }
}

}  // namespace

// [audio thread]
void KORVO::RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept {
  // The per-block updates; each volume is read once per channel, left then right.
  using Both = std::array<double, 2>;
  const double r = CurrentSampleRate();
  const double volume1L = mVolume1.load(kRelaxed);
  const double volume1R = mVolume1.load(kRelaxed);
  stereo_run::UpdatePair(mModel0StageA, r, Both{1.0 - volume1L, 1.0 - volume1R});
  const double volume2L = mVolume2.load(kRelaxed);
  const double volume2R = mVolume2.load(kRelaxed);
  stereo_run::UpdatePair(mModel0StageB, r, Both{1.0 - volume2L, 1.0 - volume2R});
  stereo_run::UpdatePair(mModel2Stage, r, Both{0.3, 0.3}, Both{0.8, 0.8}, Both{1.0, 1.0});
  stereo_run::UpdatePair(mModel1Stage, r, Both{1.0, 1.0}, Both{0.5, 0.5}, Both{1.0, 1.0});
  const double volume1L3 = mVolume1.load(kRelaxed);  // model 3's
  const double volume1R3 = mVolume1.load(kRelaxed);
  stereo_run::UpdatePair(mModel3Stage, r, Both{1.0 - volume1L3, 1.0 - volume1R3});
  for (auto& t : mToneStack) t.UpdateRateTerms(r);
  if (nFrames <= 0) return;

  RunScratch s;
  StageOutputs<Lanes> shaped;
  Lanes input;  // mIn of the latest frame
  Lanes selected = Lanes::Of(mSampleWork.mSelected[0], mSampleWork.mSelected[1]);
  Lanes dcOut = Lanes::Of(mSampleWork.mDCOut[0], mSampleWork.mDCOut[1]);
  int n = 0;
  for (int start = 0; start < nFrames; start += n) {
    n = nFrames - start < kRun ? nFrames - start : kRun;
    const double* const in[2] = {inputs[0] + start, inputs[1] + start};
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
      double frame[2];
      for (int c = 0; c < 2; ++c) frame[c] = GuardInput(in[c][i]) + offset;
      const Lanes x = Lanes::Of(frame[0], frame[1]);
      input = x;
      const Lanes scaled = x * Model0StageA::kInputScale;
      scaled.Store(s.rowsA.X(i));
      scaled.Store(s.rowsB.X(i));
      scaled.Store(s.rows3.X(i));
      const double gain1L = mVolume1.load(kRelaxed);  // model 1's input gain, left then right
      const double gain1R = mVolume1.load(kRelaxed);
      ((x * Lanes::Of(gain1L, gain1R)) * Model1Stage::kInputScale).Store(s.rows1.X(i));
      const double gain2L = mVolume1.load(kRelaxed);  // model 2's
      const double gain2R = mVolume1.load(kRelaxed);
      ((x * Lanes::Of(gain2L, gain2R)) * Model2Stage::kInputScale).Store(s.rows2.X(i));
      s.model[i] = mModel.load(kRelaxed);
      const double trebleL = mTreble.load(kRelaxed);
      const double bassL = mBass.load(kRelaxed);
      const double midL = mMid.load(kRelaxed);
      const double trebleR = mTreble.load(kRelaxed);
      const double bassR = mBass.load(kRelaxed);
      const double midR = mMid.load(kRelaxed);
      s.treble[i] = trebleL, s.bass[i] = bassL, s.mid[i] = midL;
      s.ownRight[i] =
          !(SameBits(trebleL, trebleR) && SameBits(bassL, bassR) && SameBits(midL, midR));
      if (s.ownRight[i]) s.tone[i].Set(1, mToneStack[1].ComputeCoefficients(trebleR, bassR, midR));
      s.engaged[i] = mEngaged.load(kRelaxed);
      if (s.engaged[i] != 0) {
        s.master[i][0] = mMaster.load(kRelaxed);
        s.master[i][1] = mMaster.load(kRelaxed);
      }
    }
    mDenormalOffset = offset;

    // The left tone stack's coefficients, two samples side by side (the second lane repeats the
    // last sample of an odd run), which serve the right one too where it read the same controls.
    const ToneStack& left = mToneStack[0];
    for (int i = 0; i < n; i += 2) {
      const int j = i + 1 < n ? i + 1 : i;
      const Lanes taper = Lanes::Of(BassTaper(s.bass[i]), BassTaper(s.bass[j]));
      const ToneCoefficients<Lanes> k =
          ToneCoefficientsFor(Lanes::Of(s.treble[i], s.treble[j]), taper,
                              Lanes::Of(s.mid[i], s.mid[j]), left.mRate, left.mRateSq, left.mRate3);
      stereo_run::StoreToneCoefficients(k, 0, s.tone[i], s.tone[j]);
      if (!s.ownRight[i]) s.tone[i].Copy(0, 1);
      if (!s.ownRight[j]) s.tone[j].Copy(0, 1);
    }

    // 2. The filter recursions of the ten stages.
    using stereo_run::FilterLane;
    stereo_run::FilterRuns(n, FilterLane<Model1Stage>(mModel1Stage, s.rows1),
                           FilterLane<Model3Stage>(mModel3Stage, s.rows3),
                           FilterLane<Model0StageB>(mModel0StageB, s.rowsB),
                           FilterLane<Model2Stage>(mModel2Stage, s.rows2),
                           FilterLane<Model0StageA>(mModel0StageA, s.rowsA));
    stereo_run::StoreHistories(mModel0StageA, s.rowsA, n);
    stereo_run::StoreHistories(mModel0StageB, s.rowsB, n);
    stereo_run::StoreHistories(mModel1Stage, s.rows1, n);
    stereo_run::StoreHistories(mModel2Stage, s.rows2, n);
    stereo_run::StoreHistories(mModel3Stage, s.rows3, n);

    // 3. The waveshapers, selection, tone stacks, DC blockers and the output, one frame after
    // the other (the lookups of later frames overlap the tone stacks' recursion); the recursion
    // states in registers.
    stereo_run::ToneLanes tone(mToneStack);
    stereo_run::DCLanes dc(mDCBlocker);
    for (int i = 0; i < n; ++i) {
      shaped.stageA = ShapeLanes(Lanes::Load(s.rowsA.Y(i)), Model0StageA::WideTable());
      shaped.stageB = ShapeLanes(Lanes::Load(s.rowsB.Y(i)), Model0StageB::WideTable());
      shaped.model1 = ShapeLanes(Lanes::Load(s.rows1.Y(i)), Model1Stage::WideTable());
      shaped.model2 = ShapeLanes(Lanes::Load(s.rows2.Y(i)), Model2Stage::WideTable());
      shaped.model3 = ShapeLanes(Lanes::Load(s.rows3.Y(i)), Model3Stage::WideTable());
      const int32_t model = s.model[i];
      if (model >= 0 && model < kNumModels)  // otherwise the previous selection stays
        selected = ModelOutput(shaped, model);
      dcOut = dc.Step(tone.Step(selected, s.tone[i]));
      if (s.engaged[i] != 0) {
        (dcOut * Lanes::Load(s.master[i])).StoreSplit(out0 + i, out1 + i);
      } else {
        out0[i] = in[0][i];
        out1[i] = in[1][i];
      }
    }
    tone.Store(mToneStack);
    dc.Store(mDCBlocker);
  }

  // The working values of the block's last sample.
  alignas(16) stereo_run::Frame lastIn, a, b, m1, m2, m3, lastSelected, lastDCOut;
  input.Store(lastIn);
  shaped.stageA.Store(a);
  shaped.stageB.Store(b);
  shaped.model1.Store(m1);
  shaped.model2.Store(m2);
  shaped.model3.Store(m3);
  selected.Store(lastSelected);
  dcOut.Store(lastDCOut);
  SampleWork& work = mSampleWork;
  for (int c = 0; c < 2; ++c) {
    const StageOutputs<double> o{a[c], b[c], m1[c], m2[c], m3[c]};
    work.mIn[c] = lastIn[c];
    work.mStageAOut[c] = o.stageA;
    work.mStageBOut[c] = o.stageB;
    for (int32_t m = 0; m < kNumModels; ++m) work.mModelOut[m][c] = ModelOutput(o, m);
    work.mSelected[c] = lastSelected[c];
    work.mDCOut[c] = lastDCOut[c];
  }
}

// [audio thread on block growth, or the thread that initialises the effect]
void KORVO::ResetProcessing() noexcept {
  for (DCBlocker& dc : mDCBlocker) dc.Reset(CurrentSampleRate());
}
