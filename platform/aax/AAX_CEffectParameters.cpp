/*
 * Default behaviour of an AAX effect's parameter object. Initialize obtains the host controller
 * through its interface query, replaces any controller held before, passes it to
 * mParameterManager, and then runs EffectInit. Uninitialize and the destructor release the
 * controller. Parameter queries look the parameter up by identifier through Query, which rejects a
 * null out-pointer or an unknown identifier before filling anything. Value texts are cut to the
 * caller's maxLength. Chunk operations report AAX_ERROR_UNIMPLEMENTED, and field data is
 * zero-filled.
 */
#include "AAX_CEffectParameters.h"

#include <cstring>
#include <string>

namespace {

// Sets *out to at most maxLength characters of text (a negative maxLength keeps all).
void SetTruncated(AAX_IString* out, const std::string& text, int32_t maxLength) {
  // Example: a maxLength of 4 turns "12.5 dB" into "12.5", a maxLength of -1 keeps all seven
  // characters, and a maxLength of 0 gives an empty text.
  if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength))
    out->Set(text.substr(0, static_cast<size_t>(maxLength)).c_str());
  else
    out->Set(text.c_str());
}

// The parameter with identifier id given to fill(parameter, out): AAX_ERROR_NULL_OBJECT for a null
// out, AAX_ERROR_INVALID_PARAMETER_ID when no parameter has the identifier.
template <class Out, class Fill>
AAX_Result Query(const AAX_CParameterManager& parameters, AAX_CParamID id, Out* out, Fill fill) {
  // Checked before the lookup, so a null out with an unknown identifier reports
  // AAX_ERROR_NULL_OBJECT.
  if (!out) return AAX_ERROR_NULL_OBJECT;
  const AAX_CParameter* parameter = parameters.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  fill(*parameter, out);
  return AAX_SUCCESS;
}

}  // namespace

AAX_CEffectParameters::~AAX_CEffectParameters() {
  // Drops the reference taken in Initialize even when Uninitialize was never called.
  ReleaseController();
}

void AAX_CEffectParameters::ReleaseController() {
  // A second call is harmless: mController is then null, so Release is not called again.
  mParameterManager.SetController(nullptr);
  if (mController) mController->Release();
  mController = nullptr;
}

AAX_Result AAX_CEffectParameters::Initialize(IACFUnknown* controller) {
  AAX_IACFController* hostController = nullptr;
  // On a failed query this returns before ReleaseController, so a controller held from an earlier
  // Initialize stays in place.
  if (!controller || controller->QueryInterface(
                         IID_IAAXControllerV1, reinterpret_cast<void**>(&hostController)) != ACF_OK)
    return AAX_ERROR_NULL_OBJECT;
  // A repeated Initialize releases the previous controller before storing the new one. EffectInit
  // runs only after the manager has the controller, and its result is returned as is.
  ReleaseController();
  mController = hostController;
  mParameterManager.SetController(mController);
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize() {
  ReleaseController();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* outCount) const {
  if (!outCount) return AAX_ERROR_NULL_OBJECT;
  *outCount = mParameterManager.NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* outID) const {
  if (!outID) return AAX_ERROR_NULL_OBJECT;
  // Names the master bypass only when a parameter has that identifier; otherwise the text is
  // empty.
  outID->Set(mParameterManager.GetParameterByID(cDefaultMasterBypassID) ? cDefaultMasterBypassID
                                                                        : "");
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_IString* outID) const {
  if (!outID) return AAX_ERROR_NULL_OBJECT;
  const AAX_CParameter* parameter = mParameterManager.GetParameter(index);
  // An index out of range is reported as an invalid parameter identifier.
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  outID->Set(parameter->Identifier().c_str());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_IString* outName) const {
  return Query(mParameterManager, id, outName,
               [](const AAX_CParameter& p, AAX_IString* out) { out->Set(p.Name().c_str()); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id,
                                                            AAX_CBoolean* outAutomatable) const {
  return Query(mParameterManager, id, outAutomatable,
               [](const AAX_CParameter& p, AAX_CBoolean* out) { *out = p.Automatable() ? 1 : 0; });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id,
                                                            int32_t* outSteps) const {
  return Query(mParameterManager, id, outSteps,
               [](const AAX_CParameter& p, int32_t* out) { *out = p.GetNumberOfSteps(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id,
                                                                     double* outValue) const {
  return Query(mParameterManager, id, outValue,
               [](const AAX_CParameter& p, double* out) { *out = p.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, AAX_IString* outText,
                                                          int32_t maxLength) const {
  return Query(mParameterManager, id, outText,
               [maxLength](const AAX_CParameter& p, AAX_IString* out) {
                 // Formats the parameter's current value, read through its normalized value.
                 SetTruncated(out, p.ValueString(p.GetNormalizedValue()), maxLength);
               });
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID id,
                                                              double normalizedValue,
                                                              AAX_IString* outText,
                                                              int32_t maxLength) const {
  return Query(mParameterManager, id, outText,
               [normalizedValue, maxLength](const AAX_CParameter& p, AAX_IString* out) {
                 // Formats the value the caller gives, whatever the parameter currently holds.
                 SetTruncated(out, p.ValueString(normalizedValue), maxLength);
               });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id,
                                                              double* outValue) const {
  return Query(mParameterManager, id, outValue,
               [](const AAX_CParameter& p, double* out) { *out = p.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id,
                                                              double normalizedValue) {
  // No out-parameter here, so Query is not used and only the lookup can fail.
  AAX_CParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalizedValue);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id,
                                                                 double normalizedValue,
                                                                 AAX_EUpdateSource source) {
  (void)source;
  // The source is ignored: every update follows the same path.
  AAX_CParameter* parameter = mParameterManager.GetParameterByID(id);
  if (!parameter) return AAX_ERROR_INVALID_PARAMETER_ID;
  // Goes through UpdateNormalizedValue rather than SetNormalizedValue.
  parameter->UpdateNormalizedValue(normalizedValue);
  return AAX_SUCCESS;
}

// The chunk operations of a plug-in without saved state.
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t*) const {
  // Each chunk operation answers AAX_ERROR_UNIMPLEMENTED without touching its out-parameters.
  return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const {
  return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*) const {
  return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const {
  return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) {
  return AAX_ERROR_UNIMPLEMENTED;
}
AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean*) const {
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data,
                                                 uint32_t dataSize) const {
  // A size of 0 succeeds even with null data, because it is checked before the null test.
  if (dataSize == 0) return AAX_SUCCESS;
  if (!data) return AAX_ERROR_NULL_OBJECT;
  // Example: a dataSize of 8 clears 8 bytes at data, whatever the field index.
  std::memset(data, 0, dataSize);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, const void*, uint32_t) {
  // Notifications of every type are accepted and ignored.
  return AAX_SUCCESS;
}
