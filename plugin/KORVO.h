#pragma once
// The plug-in class: one object per effect instance. It holds the cached control values that the
// parameter hook writes and the engine state that the block processor runs.

#include <array>
#include <atomic>
#include <cstdint>

#include "DCBlocker.h"
#include "IPlugAAX.h"
#include "Parameters.h"
#include "ShaperStage.h"
#include "ToneStack.h"

// The engine's per-sample intermediate results, left/right pairs ([model][channel] for mModelOut).
// Each is written in a sample before it is read, except mSelected, which keeps the previous
// sample's (or block's) while mModel is out of range; after a block they hold its last sample.
struct SampleWork {
  std::array<double, 2> mIn{};  // input plus the anti-denormal offset
  std::array<double, 2> mStageAOut{};
  std::array<double, 2> mStageBOut{};
  std::array<std::array<double, 2>, kNumModels> mModelOut{};
  std::array<double, 2> mSelected{};  // the selected model's output, into the tone stack
  std::array<double, 2> mDCOut{};     // the DC blocker's output, before the master gain
};

// Derives from iplug::IPlugAAX alone; through it the primary base (iplug::IPlugAPIBase and the
// editor delegate), iplug::IPlugProcessor and iplug::AAX_CIPlugParameters with its CACFUnknown.
class KORVO final : public iplug::IPlugAAX {
 public:
  // [host thread, under the factory lock] Only CreatePluginInstance constructs instances.
  explicit KORVO(const iplug::CreationInfo& info);
  // [the host thread of the last release] Reached from the primary base, from iplug::IPlugProcessor
  // and from CACFUnknown alike; releases nothing of its own (plain values only), then the
  // framework teardown iplug::IPlugAAX::~IPlugAAX runs.
  ~KORVO() override;

  using iplug::IEditorDelegate::OnParamChange;
  // [any thread that delivers a change] Refreshes the cached control value of one parameter.
  void OnParamChange(int paramIdx) override;

  // [audio thread] Runs every model (kNumModels) on both channels, the selected one through the
  // tone stack, the DC blocker and the master gain. Allocates nothing, takes no lock.
  void RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept override;
  // [audio thread on block growth, or the initialising thread] Re-tunes and clears the DC
  // blockers; nothing else.
  void ResetProcessing() noexcept override;

  // [host thread] State save: the editor fields, then the kParamCount parameter values (one
  // StateChunk). False only when the buffer could not grow; chunk then holds a partial payload.
  bool WriteStateChunk(iplug::ChunkBuffer& chunk) const override;
  // [host thread] State restore from startPos. A damaged payload (fewer than sizeof(StateChunk)
  // bytes from startPos, a negative startPos, or a NaN among the parameter values) changes nothing
  // (no parameter, no editor field, no hook call) and gives -1. A whole one is applied: the editor
  // fields, then every parameter constrained (stepped ones rounded, halves away from zero, then
  // clamped), then the hook for every parameter in index order; bytes after the StateChunk are not
  // read. Gives startPos + sizeof(StateChunk).
  int ReadStateChunk(const iplug::ChunkBuffer& chunk, int startPos) override;
  // [host thread] Whether the stored payload's parameter values equal the current ones: each
  // pair converted to single precision, |difference| < 1e-05; a NaN never matches. The editor
  // fields take no part. storedPayload is the payload of a host chunk record, as the wrapper's
  // comparison hands it on (startPos 0); a payload whose stated size leaves less than a StateChunk
  // from startPos does not match, and no byte beyond the stated size is read.
  bool MatchesStateChunk(const uint8_t* storedPayload, int startPos) const override;

  // Cached control values: written whole by OnParamChange on any thread, read whole by the audio
  // thread; relaxed atomics, no ordering between them. Knob values are divided by ten.
  std::atomic<double> mVolume1;
  std::atomic<double> mVolume2;
  std::atomic<double> mMaster;
  std::atomic<double> mBass;
  std::atomic<double> mMid;
  std::atomic<double> mTreble;
  std::atomic<int32_t> mModel;    // an AmpModel
  std::atomic<int32_t> mEngaged;  // 0: the input passes through

  // Engine state, indexed by channel (0 left, 1 right).
  std::array<korvo::engine::Model0StageA, 2> mModel0StageA;
  std::array<korvo::engine::Model0StageB, 2> mModel0StageB;
  std::array<korvo::engine::Model2Stage, 2> mModel2Stage;
  std::array<korvo::engine::Model1Stage, 2> mModel1Stage;
  std::array<korvo::engine::Model3Stage, 2> mModel3Stage;
  std::array<korvo::engine::ToneStack, 2> mToneStack;
  std::array<korvo::engine::DCBlocker, 2> mDCBlocker;
  SampleWork mSampleWork;
  double mDenormalOffset;  // +-1e-15, its sign flipped before every sample

  static_assert(std::atomic<double>::is_always_lock_free);
  static_assert(std::atomic<int32_t>::is_always_lock_free);

 private:
  void ConfigureParameters();
};
