/*
 * Joins framework instances to the AAX host. The render procedure finds each instance through the
 * private-data field that ResetFieldData fills with the instance's address. InitialiseEffect
 * registers one host parameter per plug-in parameter plus a master bypass, then reads the stem
 * formats and the sample rate. Host parameter updates flow back into the plug-in parameters and
 * the editor queue. The single state chunk is saved, sized, loaded and compared through
 * WriteStateChunk, ReadStateChunk and MatchesStateChunk.
 */
#include "IPlugAAX.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "AAX_IACFController.h"
#include "IPlugAAX_Parameters.h"

namespace iplug {

namespace {

// Host parameter steps: a stepped parameter has one per whole step of its range; a continuous one
// the host's customary resolution.
constexpr int32_t kContinuousSteps = 128;

// Example: min 0, max 10, step 0.5 gives lround(20) + 1 = 21 steps, one per position with both
// ends counted.
int32_t NumberOfSteps(const IParam& param) {
  if (!param.Stepped()) return kContinuousSteps;
  return static_cast<int32_t>(std::lround((param.Max() - param.Min()) / param.Step())) + 1;
}

// The number an identifier text starts with, 0 when it starts with none ("" gives 0).
int IdentifierNumber(AAX_CParamID id) {
  int number = 0;
  // from_chars stops at the first non-digit and leaves number at 0 when no digit starts the text,
  // so "12" gives 12. A text without a leading number gives 0, which ApplyHostParameterValue turns
  // into index -1.
  if (id) std::from_chars(id, id + std::strlen(id), number);
  return number;
}

// Channels of a stem format: none for AAX_eStemFormat_None, else its low 16 bits.
int ChannelCount(AAX_EStemFormat format) {
  return format == AAX_eStemFormat_None ? 0 : AAX_STEM_FORMAT_CHANNEL_COUNT(format);
}

}  // namespace

void AAX_CIPlugParameters::RenderProcedure(void* const inInstancesBegin[],
                                           const void* inInstancesEnd) noexcept {
  // The contexts form a contiguous array of pointers, and the walk stops at the end address, so an
  // empty range renders nothing.
  for (void* const* walk = inInstancesBegin; static_cast<const void*>(walk) < inInstancesEnd;
       ++walk) {
    void* const* context = static_cast<void* const*>(*walk);
    AAX_CIPlugParameters* instance = nullptr;
    // Reads back, byte for byte, the address that ResetFieldData copied into the private-data
    // field.
    std::memcpy(&instance, context[kAAXField_PrivateData], sizeof instance);
    if (!instance) continue;
    const int32_t nFrames = *static_cast<const int32_t*>(context[kAAXField_BufferLength]);
    instance->RenderHostBlock(static_cast<const float* const*>(context[kAAXField_AudioIn]),
                              static_cast<float* const*>(context[kAAXField_AudioOut]), nFrames);
  }
}

AAX_Result AAX_CIPlugParameters::ResetFieldData(AAX_CFieldIndex field, void* data,
                                                uint32_t dataSize) const {
  const AAX_CIPlugParameters* self = this;
  // The address only round-trips through RenderProcedure if the field is exactly a pointer's size.
  static_assert(sizeof self == kAAXPrivateDataSize);
  // Only the private-data field with a pointer's size takes the address; any other request gets
  // the base class's handling.
  if (field != kAAXField_PrivateData || dataSize != sizeof self)
    return AAX_CEffectParameters::ResetFieldData(field, data, dataSize);
  if (!data) return AAX_ERROR_NULL_OBJECT;
  std::memcpy(data, &self, sizeof self);
  return AAX_SUCCESS;
}

IPlugAAX::IPlugAAX(const CreationInfo& info, const PluginConfig& config)
    : IPlugAPIBase(config), IPlugProcessor(config) {
  (void)info;
  mParamIDs.reserve(static_cast<size_t>(NParams()));
  // Identifiers are index + 1 as text: parameter 0 is "1" and parameter 11 is "12".
  // ApplyHostParameterValue subtracts the 1 again.
  for (int i = 0; i < NParams(); ++i) mParamIDs.push_back(std::to_string(i + 1));
}

// The order of the teardown follows from the order of the bases and members (see the class).
IPlugAAX::~IPlugAAX() = default;

AAX_Result IPlugAAX::InitialiseEffect() {
  // The bypass pointer is cleared and the manager emptied first, so a repeated initialisation
  // starts with no host parameters and no stale bypass pointer.
  mMasterBypass = nullptr;
  mParameterManager.RemoveAllParameters();
  AAX_Result result = AAX_SUCCESS;
  // fold keeps the first failing result and ignores later ones, so registration goes on after a
  // failure but still reports it.
  const auto fold = [&result](AAX_Result r) {
    if (result == AAX_SUCCESS) result = r;
  };

  for (int i = 0; i < NParams(); ++i) {
    const IParam* param = ParamAt(i);
    // The lambda keeps the plug-in parameter's pointer, which outlives the host parameter. The
    // text reads "0.50 dB" with a label of "dB", or "0.50" with no label.
    auto display = [param](double normalized) {
      const std::string label = param->Label();
      const std::string text = param->DisplayText(param->FromNormalized(normalized));
      return label.empty() ? text : text + " " + label;
    };
    fold(mParameterManager.AddParameter(std::make_unique<AAX_CParameter>(
        mParamIDs[static_cast<size_t>(i)], param->Name(), param->ToNormalized(param->Default()),
        NumberOfSteps(*param), true, display)));
  }

  AAX_CString bypassID;
  GetMasterBypassParameter(&bypassID);
  auto bypass = std::make_unique<AAX_CParameter>(
      bypassID.StdString(), "Master Bypass", 0.0, 2, true,
      [](double normalized) { return std::string(normalized >= 0.5 ? "on" : "bypass"); });
  // The raw pointer is taken before the move and kept only if the manager accepted the parameter;
  // otherwise RenderHostBlock never bypasses.
  const AAX_CParameter* bypassParameter = bypass.get();
  const AAX_Result added = mParameterManager.AddParameter(std::move(bypass));
  fold(added);
  if (added == AAX_SUCCESS) mMasterBypass = bypassParameter;

  // Without a controller, processing is still reset before the error returns.
  if (!Controller()) {
    ResetProcessing();
    return AAX_ERROR_NULL_OBJECT;
  }
  // Without version 2 of the controller, or an answer from it: one channel each way.
  AAX_EStemFormat inFormat = AAX_eStemFormat_Mono;
  AAX_EStemFormat outFormat = AAX_eStemFormat_Mono;
  AAX_IACFController_V2* stems = nullptr;
  // The reference that QueryInterface returns is released after both answers. A failing answer
  // falls back to mono for that direction only.
  if (Controller()->QueryInterface(IID_IAAXControllerV2, reinterpret_cast<void**>(&stems)) ==
          ACF_OK &&
      stems) {
    if (stems->GetInputStemFormat(&inFormat) != AAX_SUCCESS) inFormat = AAX_eStemFormat_Mono;
    if (stems->GetOutputStemFormat(&outFormat) != AAX_SUCCESS) outFormat = AAX_eStemFormat_Mono;
    stems->Release();
  }
  mNumInputsConnected = ChannelCount(inFormat);
  mNumOutputsConnected = ChannelCount(outFormat);

  AAX_CSampleRate sampleRate = 0.0f;
  const AAX_Result rateResult = Controller()->GetSampleRate(&sampleRate);
  // On failure the stored rate stays as it was, but the failure still goes into the result.
  if (rateResult == AAX_SUCCESS) SetSampleRate(static_cast<double>(sampleRate));
  fold(rateResult);
  ResetProcessing();
  return result;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                                    AAX_EUpdateSource source) {
  // The base class stores the value in the host parameter first; the plug-in parameter follows
  // only when that succeeded.
  const AAX_Result result =
      AAX_CEffectParameters::UpdateParameterNormalizedValue(id, normalizedValue, source);
  if (result == AAX_SUCCESS) ApplyHostParameterValue(id, normalizedValue);
  return result;
}

void IPlugAAX::ApplyHostParameterValue(AAX_CParamID id, double normalizedValue) {
  const int paramIdx = IdentifierNumber(id) - 1;
  IParam* param = ParamAt(paramIdx);
  if (!param || std::isnan(normalizedValue)) return;
  param->SetNormalized(normalizedValue);
  // The editor gets the constrained value, not the raw position. Example: an integer parameter 0
  // to 10 at position 0.47 gives 4.7, which is stepped to 5.
  QueueParamValueForEditor(paramIdx, param->CurrentValue());
  OnParamChange(paramIdx, kHost, -1);
}

const char* IPlugAAX::HostParamID(int paramIdx) const {
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mParamIDs.size())) return nullptr;
  return mParamIDs[static_cast<size_t>(paramIdx)].c_str();
}

void IPlugAAX::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  // An index outside the list gives no identifier and skips the lookup. Touch here and Release at
  // the end bracket one gesture.
  const char* id = HostParamID(paramIdx);
  if (AAX_CParameter* parameter = id ? mParameterManager.GetParameterByID(id) : nullptr)
    parameter->Touch();
}

void IPlugAAX::EndInformHostOfParamChangeFromUI(int paramIdx) {
  const char* id = HostParamID(paramIdx);
  if (AAX_CParameter* parameter = id ? mParameterManager.GetParameterByID(id) : nullptr)
    parameter->Release();
}

void IPlugAAX::EditorResizeFromUI(int viewWidth, int viewHeight) {
  // Until SetEditorGUI supplies an editor object, the resize reaches no one.
  if (mEditorGUI) mEditorGUI->ResizeView(viewWidth, viewHeight);
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mParamIDs.size())) return;
  SetParameterNormalizedValue(mParamIDs[static_cast<size_t>(paramIdx)].c_str(), normalizedValue);
}

void IPlugAAX::RenderHostBlock(const float* const* inputs, float* const* outputs,
                               int32_t nFrames) noexcept {
  // A null bypass pointer means the instance is never bypassed. Otherwise a stored position of 0.5
  // or more counts as bypassed.
  const bool bypassed = mMasterBypass && mMasterBypass->GetNormalizedValue() >= 0.5;
  ProcessHostBlock(inputs, mNumInputsConnected, outputs, mNumOutputsConnected, nFrames, bypassed);
}

AAX_Result IPlugAAX::NumberOfChunks(int32_t* outCount) const {
  if (!outCount) return AAX_ERROR_NULL_OBJECT;
  *outCount = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::ReadChunkId(int32_t index, AAX_CTypeID* outID) const {
  if (!outID) return AAX_ERROR_NULL_OBJECT;
  if (index != 0) {
    *outID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *outID = static_cast<AAX_CTypeID>(ProductCode());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::SaveChunk(AAX_CTypeID id, ChunkBuffer& state) const {
  if (id != static_cast<AAX_CTypeID>(ProductCode()) || !WriteStateChunk(state))
    return AAX_ERROR_INVALID_CHUNK_ID;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::ReadChunkSize(AAX_CTypeID id, uint32_t* outSize) const {
  if (!outSize) return AAX_ERROR_NULL_OBJECT;
  *outSize = 0;
  // The size comes from a full trial save, so it matches what CopyChunkOut writes as long as the
  // state does not change between the two calls.
  ChunkBuffer state;
  const AAX_Result result = SaveChunk(id, state);
  if (result == AAX_SUCCESS) *outSize = static_cast<uint32_t>(state.Size());
  return result;
}

AAX_Result IPlugAAX::CopyChunkOut(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  ChunkBuffer state;
  const AAX_Result result = SaveChunk(id, state);
  if (result != AAX_SUCCESS) return result;
  // Example: a stated room of 100 bytes for a 120-byte payload is refused with nothing written,
  // while an fSize of 0 skips the check.
  if (chunk->fSize > 0 && chunk->fSize < state.Size()) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  chunk->fSize = state.Size();
  if (state.Size() > 0) std::memcpy(chunk->fData, state.Data(), static_cast<size_t>(state.Size()));
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::LoadChunkIn(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  if (id != static_cast<AAX_CTypeID>(ProductCode())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk->fSize < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  ChunkBuffer state;
  state.PutBytes(chunk->fData, chunk->fSize);
  // If the payload is rejected, the loops below do not run, so neither the host nor the editor
  // hears of a partial load.
  if (ReadStateChunk(state, 0) < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;

  // The host parameters are updated from the loaded values first, then the editor gets normalized
  // positions (normalized = true).
  for (int i = 0; i < NParams(); ++i)
    SetParameterNormalizedValue(mParamIDs[static_cast<size_t>(i)].c_str(),
                                ParamAt(i)->GetNormalized());
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueToEditor(i, ParamAt(i)->GetNormalized(), true);
  // Counts one more plug-in change after every successful load.
  mNumPlugInChanges.fetch_add(1);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::CompareStoredChunk(const AAX_SPlugInChunk* chunk,
                                        AAX_CBoolean* outIsEqual) const {
  if (!chunk || !outIsEqual) return AAX_ERROR_NULL_OBJECT;
  // A record with another id is reported as equal, so the host sees no difference for chunks this
  // plug-in does not own.
  if (chunk->fChunkID != static_cast<AAX_CTypeID>(ProductCode())) {
    *outIsEqual = 1;
    return AAX_SUCCESS;
  }
  *outIsEqual = MatchesStateChunk(reinterpret_cast<const uint8_t*>(chunk->fData), 0) ? 1 : 0;
  return AAX_SUCCESS;
}

int32_t IPlugAAX::StoredPayloadSize(const uint8_t* storedPayload) {
  int32_t size = 0;
  // Steps back from the payload to the record's start and then forward to fSize, using the two
  // field offsets. This holds only for a payload pointer that lies inside an AAX_SPlugInChunk.
  std::memcpy(&size,
              storedPayload - offsetof(AAX_SPlugInChunk, fData) + offsetof(AAX_SPlugInChunk, fSize),
              sizeof size);
  return size;
}

}  // namespace iplug
