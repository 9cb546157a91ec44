#pragma once
// The framework's AAX wrapper: the effect-parameters object that the host holds for an instance
// (AAX_CIPlugParameters with the algorithms' render procedure), joined with the plug-in API base
// and the processor base in IPlugAAX; and the editor's host-side object (AAX_CEffectGUI_IPLUG).

#include <cstdint>
#include <string>
#include <vector>

#include "AAX_CEffectParameters.h"
#include "AAX_CParameter.h"
#include "AAX_IACFEffectGUI.h"
#include "CACFUnknown.h"
#include "IPlugAPIBase.h"
#include "IPlugConfig.h"
#include "IPlugProcessor.h"

namespace iplug {

// The per-instance creation record that the create procedure makes for each creation. It carries
// nothing; nobody keeps it after the call.
struct CreationInfo {};

// The effect-parameters part of every AAX instance of the framework.
class AAX_CIPlugParameters : public AAX_CEffectParameters {
 public:
  // [audio thread] The native render procedure of every algorithm the framework registers. For
  // each render context in [inInstancesBegin, inInstancesEnd): the instance from the private-data
  // field 23 (a context whose field holds null is skipped), the frame count from field 2, the host
  // channels from fields 0 and 1, then the instance's RenderHostBlock. No lock, no allocation
  // beyond the render step's block growth.
  static void RenderProcedure(void* const inInstancesBegin[], const void* inInstancesEnd) noexcept;

  // [host thread, before rendering] Field 23 with a block of pointer size: this object's address;
  // any other field: the library's default (zeroes).
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const override;

  // [audio thread] One host render call for this instance: nFrames frames of the host's
  // single-precision channels, as many as the instance's stem formats give each way.
  virtual void RenderHostBlock(const float* const* inputs, float* const* outputs,
                               int32_t nFrames) noexcept = 0;
};

class AAX_CEffectGUI_IPLUG;

// Bases in this order, which C++ destroys in reverse; ~IPlugAAX therefore releases, in order: the
// wrapper's own members (below); the effect-parameters part (the host parameter objects, the
// controller, then CACFUnknown, which lowers the live-object count ACFCanUnloadNow reports); the
// processor part; the API base (the timer leaves the process-wide timer list under its lock, then
// the queue is freed); and the plug-in base with the editor delegate and the parameter objects.
// The host parameters' display functions read the plug-in parameters, which outlive them.
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters {
 public:
  // [host thread, under the factory lock] Builds every base from config; the timer that the API
  // base starts fires only on this thread's message loop.
  IPlugAAX(const CreationInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;

  // Create procedure 0 [any host thread]: makes a CreationInfo, calls CreatePluginInstance and
  // hands the host the new instance's effect-parameters part with its one reference (null when no
  // instance was made). An exception from the factory passes through.
  static IACFUnknown* CreateEffectObject();

  // [the host thread that initialises the effect, before audio; from Initialize] Registers the host
  // parameters: for each plug-in parameter in index order one with identifier "index + 1", the
  // parameter's name, its default as a normalized position (through the parameter's shape; linear
  // for integer parameters), automatable, whose display text is the parameter's; then "Master
  // Bypass" under the identifier GetMasterBypassParameter answers at that moment (the empty text),
  // two states shown as "bypass" (0, the default) and "on" (1). Then keeps the main stem formats'
  // channel counts that the controller reports (IID_IAAXControllerV2; without it one channel each
  // way), asks it for the sample rate in single precision, stores it widened to double as the
  // processor's rate and calls ResetProcessing. A failing controller answer is returned after the
  // reset (the rate then stays as it was).
  AAX_Result InitialiseEffect();

  // [the host thread that delivers parameter changes] The host applied a normalized value to host
  // parameter id: index = the identifier's number - 1 (the empty text of "Master Bypass" gives -1).
  // For a plug-in parameter the value is mapped through its shape, stepped and clamped, stored,
  // queued for the editor, and the parameter-change entry runs with source kHost; for any other
  // index, and for a NaN, nothing happens.
  void ApplyHostParameterValue(AAX_CParamID id, double normalizedValue);

  // [audio thread] The render step: IPlugProcessor::ProcessHostBlock with the channel counts of
  // the stem formats and the state of the host's "Master Bypass" (on: inputs are copied to outputs
  // and RenderBlock is not called).
  void RenderHostBlock(const float* const* inputs, float* const* outputs,
                       int32_t nFrames) noexcept override;

  // The chunk operations [host threads]. The one chunk, index 0, has the product code as its id.
  // Null out-pointers or records answer AAX_ERROR_NULL_OBJECT.
  // Count: 1.
  AAX_Result NumberOfChunks(int32_t* outCount) const;
  // Index 0: the product code; any other: id 0 and AAX_ERROR_INVALID_CHUNK_INDEX.
  AAX_Result ReadChunkId(int32_t index, AAX_CTypeID* outID) const;
  // The used size of a trial WriteStateChunk; another id (or a failed save): size 0 and
  // AAX_ERROR_INVALID_CHUNK_ID.
  AAX_Result ReadChunkSize(AAX_CTypeID id, uint32_t* outSize) const;
  // The host sized the record after ReadChunkSize. Saves through WriteStateChunk and writes fSize
  // and the payload. A host may state the room it allocated in fSize: a positive fSize below the
  // payload's size answers AAX_ERROR_INCORRECT_CHUNK_SIZE; an fSize of 0 or less states no room
  // and is the plug-in's to answer. Another id, or a failed save: AAX_ERROR_INVALID_CHUNK_ID. On
  // every failure nothing of the record is written.
  AAX_Result CopyChunkOut(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const;
  // Another id: AAX_ERROR_INVALID_CHUNK_ID, nothing changes. A negative fSize is damaged:
  // AAX_ERROR_INCORRECT_CHUNK_SIZE, nothing changes. Else the fSize payload bytes go to
  // ReadStateChunk from position 0; its -1 (a payload it rejected) answers
  // AAX_ERROR_INCORRECT_CHUNK_SIZE with nothing reported. Otherwise every parameter is reported to
  // the host (SetParameterNormalizedValue with its identifier and normalized value) and to the
  // editor, the count of plug-in changes goes up by one, and the answer is AAX_SUCCESS.
  AAX_Result LoadChunkIn(AAX_CTypeID id, const AAX_SPlugInChunk* chunk);
  // Record with the product code: *outIsEqual = MatchesStateChunk(payload, 0); any other id: true.
  AAX_Result CompareStoredChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* outIsEqual) const;

  // The payload size that the host's record states, for a payload pointer that CompareStoredChunk
  // handed to MatchesStateChunk (the record's fSize, which precedes the payload in the record).
  static int32_t StoredPayloadSize(const uint8_t* storedPayload);

  // The effect-parameters interface, mapped onto the operations above.
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                            AAX_EUpdateSource source) override;
  AAX_Result GetNumberOfChunks(int32_t* outCount) const override {
    return NumberOfChunks(outCount);
  }
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outID) const override {
    return ReadChunkId(index, outID);
  }
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* outSize) const override {
    return ReadChunkSize(id, outSize);
  }
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* outChunk) const override {
    return CopyChunkOut(id, outChunk);
  }
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override {
    return LoadChunkIn(id, chunk);
  }
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                AAX_CBoolean* outIsEqual) const override {
    return CompareStoredChunk(chunk, outIsEqual);
  }

  // The host identifier of a plug-in parameter ("index + 1"), or null outside the list.
  const char* HostParamID(int paramIdx) const;
  // [editor thread] The editor object that shows this instance's editor, or null.
  void SetEditorGUI(AAX_CEffectGUI_IPLUG* gui) { mEditorGUI = gui; }
  // [editor thread] A gesture on a parameter's control: the host parameter is touched, and
  // released at the end (the host learns that the values between belong to one gesture).
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  // [editor thread] The editor resized itself: the editor object tells the host's view.
  void EditorResizeFromUI(int viewWidth, int viewHeight) override;

  // Connected channels each way, from the stem formats at initialisation.
  int NumInputsConnected() const { return mNumInputsConnected; }
  int NumOutputsConnected() const { return mNumOutputsConnected; }

 protected:
  AAX_Result EffectInit() override { return InitialiseEffect(); }
  // [editor thread] SetParameterNormalizedValue: the host parameter asks the host through the
  // controller.
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;

 private:
  // A complete save into state for chunk id: AAX_ERROR_INVALID_CHUNK_ID for another id or when
  // WriteStateChunk fails.
  AAX_Result SaveChunk(AAX_CTypeID id, ChunkBuffer& state) const;

  // The wrapper's own members (released first at teardown).
  std::vector<std::string> mParamIDs;             // host identifier of each plug-in parameter
  const AAX_CParameter* mMasterBypass = nullptr;  // owned by mParameterManager
  int mNumInputsConnected = 1;
  int mNumOutputsConnected = 1;
  AAX_CEffectGUI_IPLUG* mEditorGUI = nullptr;
};

// The editor's host-side object, what create procedure 1 makes: it finds the instance through
// the unknown the host initialises it with, opens the instance's editor in the host's view
// container and closes it when the container goes, reports the editor's size, carries the
// editor's resizes to the view and offers presses on parameter controls to the host. It holds
// one reference to the instance from Initialize to Uninitialize (or its destruction).
// [editor thread: the host thread that owns the view]
class AAX_CEffectGUI_IPLUG final : public AAX_IACFEffectGUI, public CACFUnknown {
 public:
  // Create procedure 1 [host thread]: a new object with one reference, the caller's.
  static IACFUnknown* CreateGuiObject();
  // Closes an open editor and releases the instance and the container.
  ~AAX_CEffectGUI_IPLUG() override;

  // IID_IACFUnknown and IID_IAAXEffectGUIV1.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
  acfUInt32 AddRef() override { return InternalAddRef(); }
  acfUInt32 Release() override { return InternalRelease(); }

  // The instance: IID_IAAXEffectParametersV1 of controller, which must be one of this library's
  // instances (AAX_ERROR_NULL_OBJECT otherwise, keeping nothing).
  AAX_Result Initialize(IACFUnknown* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result NotificationReceived(AAX_CTypeID, const void*, uint32_t) override {
    return AAX_SUCCESS;
  }
  // Opens the editor in the container's window (an HWND container), closing an open one first;
  // null closes. Without an instance, a plug-in without an editor, or a container of another
  // kind: AAX_ERROR_NULL_OBJECT. An exception from the opening is answered with
  // AAX_ERROR_UNKNOWN_EXCEPTION, the editor closed.
  AAX_Result SetViewContainer(IACFUnknown* viewContainer) override;
  // The open editor's window size in points, else the configured size.
  AAX_Result GetViewSize(AAX_Point* outSize) const override;
  // The editor draws on its own window timer.
  AAX_Result TimerWakeup() override { return AAX_SUCCESS; }
  // Host changes reach the controls through the framework's queue and timer.
  AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }

  // [editor thread] The editor resized itself: the view takes viewWidth x viewHeight points.
  void ResizeView(int viewWidth, int viewHeight);

 private:
  void CloseEditor();

  IPlugAAX* mPlug = nullptr;
  AAX_IACFEffectParameters* mEffectParameters = nullptr;  // the reference held
  AAX_IACFViewContainer* mViewContainer = nullptr;        // the reference held while open
};

}  // namespace iplug

// The plug-in's factory, defined by the plug-in (which returns its own class, derived from
// iplug::IPlugAAX; the framework cannot name it): constructs one instance and returns it, the
// caller taking ownership. Called only by iplug::IPlugAAX::CreateEffectObject.
iplug::IPlugAAX* CreatePluginInstance(const iplug::CreationInfo& info);
