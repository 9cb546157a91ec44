#pragma once
// One effect instance as the host drives it, through the AAX interfaces alone: made by the
// effect's create procedure 0 for one of its algorithms, initialised with a controller of the
// host's, its private-data fields filled by ResetFieldData, its host parameters queried and
// automated by identifier and normalized value, its state saved and restored through the chunk
// operations, and its audio rendered by calling the algorithm's render procedure with a render
// context laid out as the algorithm's fields declare.
//
// Threads: everything but Render runs on host threads (one at a time per instance); Render runs
// on the audio thread, allocates nothing and takes no lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AAX_IACFEffectParameters.h"
#include "ChunkRecord.h"
#include "Controller.h"
#include "Description.h"

namespace korvo_host {

// Host properties by which the host tells the algorithms apart: the main input and output stem
// formats.
inline constexpr AAX_EProperty kInputStemFormatProperty = 51;
inline constexpr AAX_EProperty kOutputStemFormatProperty = 52;

// The effect's algorithm whose main input and output stems both have `channels` channels, or null.
const ComponentRecord* FindAlgorithm(const EffectRecord& effect, int channels);

// A host parameter as the instance describes it.
struct HostParameter {
  std::string id;
  std::string name;
  int32_t steps = 0;
  bool automatable = false;
  double defaultValue = 0.0;  // normalized
};

class EffectInstance {
 public:
  // Creates the instance through the effect's create procedure 0 and asks it for its
  // effect-parameters interface. Throws a HostError when there is no create procedure, no
  // object, no interface, or the algorithm has no render procedure.
  EffectInstance(const EffectRecord& effect, const ComponentRecord& algorithm);
  // Uninitialises (when initialised) and releases the instance.
  ~EffectInstance();
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  // Initialize with a controller at the sample rate (single precision), then ResetFieldData for
  // every private-data field of the render context. Throws a HostError naming a failing call.
  void Initialise(AAX_CSampleRate sampleRate);

  // The instance's interface, for calls the helpers below do not make.
  AAX_IACFEffectParameters& Interface() const { return *mParameters; }
  // Null before Initialise.
  Controller* HostController() const { return mController.get(); }

  // The host parameters in index order. Throws a HostError on a failing query.
  std::vector<HostParameter> Parameters() const;
  // The identifier of the host's master bypass (GetMasterBypassParameter).
  std::string MasterBypassId() const;
  // The host applies a normalized value (UpdateParameterNormalizedValue, source "parameter").
  AAX_Result Automate(const std::string& id, double normalizedValue);
  // Master bypass on (1.0) or off (0.0), by the identifier the instance names for it.
  AAX_Result SetMasterBypass(bool on);
  double NormalizedValue(const std::string& id) const;
  // The display text of the current value, and of a given normalized value.
  std::string ValueText(const std::string& id) const;
  std::string ValueText(const std::string& id, double normalizedValue) const;

  // The identifier of chunk 0.
  AAX_CTypeID ChunkId() const;
  // The size query: the bytes of the payload the instance would save now. Throws a HostError.
  uint32_t StateSize() const;
  // Size query, a record of that size, copy out: the payload. Throws a HostError on failure.
  std::vector<uint8_t> SaveState() const;
  // Load in of a record holding the payload under the chunk identifier; the plug-in's answer.
  AAX_Result LoadState(const std::vector<uint8_t>& payload);

  int InputChannels() const { return static_cast<int>(mInputs.size()); }
  int OutputChannels() const { return static_cast<int>(mOutputs.size()); }

  // [audio thread] One host block: InputChannels() input and OutputChannels() output channels
  // of nFrames single-precision samples each, inputs distinct from outputs.
  void Render(const float* const* inputs, float* const* outputs, int32_t nFrames) noexcept;

  // [host thread, before audio] Makes the instance ready for host blocks of up to nFrames frames,
  // as a workstation does when it announces its largest buffer size: the master bypass on, one
  // block of nFrames through Render from `inputs`, which are filled here with a signal that is
  // nowhere silent, into `outputs` (buffers as Render takes them), then the master bypass off.
  // The plug-in makes room for the block there, and bypassed it copies the block without running
  // its processing. False when the block did not come back as it went in: the plug-in cannot
  // take blocks of that length. Throws a HostError when the master bypass cannot be set.
  bool PrepareForBlocks(float* const* inputs, float* const* outputs, int32_t nFrames);

 private:
  // The render context, laid out from the algorithm's fields: one pointer per field.
  void LayOutContext(const ComponentRecord& algorithm);
  // What the context's pointer for one field points at; nextMeter counts the meters before it.
  void* FieldData(const FieldRecord& field, size_t& nextMeter);
  // The effect-parameters interface of a new object of create procedure 0.
  static AAX_IACFEffectParameters* CreateParameters(const EffectRecord& effect);

  AAX_CProcessProc mRenderProc = nullptr;
  AAX_EStemFormat mInputFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mOutputFormat = AAX_eStemFormat_None;
  AAX_IACFEffectParameters* mParameters = nullptr;
  std::unique_ptr<Controller> mController;
  bool mInitialised = false;

  // The render context: one pointer per field, and the blocks they point at.
  std::vector<void*> mFields;
  std::vector<std::vector<uint64_t>> mBlocks;
  struct PrivateField {
    AAX_CFieldIndex index;
    uint32_t size;
  };
  std::vector<PrivateField> mPrivateFields;
  std::vector<float*> mInputs;
  std::vector<float*> mOutputs;
  std::vector<float> mMeters;
  std::vector<float*> mMeterPointers;
  int32_t mFrames = 0;
  AAX_CSampleRate mSampleRate = 0.0f;
};

}  // namespace korvo_host
