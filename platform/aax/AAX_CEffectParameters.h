#pragma once
// The library's effect-parameters base, from which a plug-in framework derives its AAX wrapper: the
// host parameters (mParameterManager), the host's controller, the count of plug-in changes, and
// default answers to the rest of the interface. The parameter operations find the parameter by
// identifier and answer AAX_ERROR_INVALID_PARAMETER_ID for an unknown one and AAX_ERROR_NULL_OBJECT
// for a null out-pointer. The chunk operations answer AAX_ERROR_UNIMPLEMENTED until a derived class
// replaces them. Threads as in AAX_IACFEffectParameters.h.

#include <atomic>
#include <cstdint>

#include "AAX_CParameter.h"
#include "AAX_IACFController.h"
#include "AAX_IEffectParameters.h"

class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  AAX_CEffectParameters() = default;
  // Releases the controller if Uninitialize has not.
  ~AAX_CEffectParameters() override;

  // Keeps the host's controller (IID_IAAXControllerV1 of `controller`; none: AAX_ERROR_NULL_OBJECT
  // and nothing else happens), hands it to the parameters, then answers EffectInit().
  AAX_Result Initialize(IACFUnknown* controller) override;
  // Takes the controller from the parameters and releases it.
  AAX_Result Uninitialize() override;

  AAX_Result GetNumberOfParameters(int32_t* outCount) const override;
  AAX_Result GetMasterBypassParameter(AAX_IString* outID) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* outID) const override;
  AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* outName) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID id,
                                       AAX_CBoolean* outAutomatable) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* outSteps) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* outValue) const override;
  AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* outText,
                                     int32_t maxLength) const override;
  AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalizedValue,
                                         AAX_IString* outText, int32_t maxLength) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* outValue) const override;
  // AAX_CParameter::SetNormalizedValue: towards the host.
  AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalizedValue) override;
  // AAX_CParameter::UpdateNormalizedValue: the host's value is stored.
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                            AAX_EUpdateSource source) override;

  AAX_Result GetNumberOfChunks(int32_t* outCount) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* outSize) const override;
  AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                AAX_CBoolean* outIsEqual) const override;

  // Zeroes the field's block (null data with a non-zero size: AAX_ERROR_NULL_OBJECT).
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const override;
  // Accepts every notification and does nothing.
  AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) override;

  // The host's controller from Initialize until Uninitialize, else null.
  AAX_IACFController* Controller() const { return mController; }
  // How often the plug-in has changed its state on its own (a derived class counts).
  int32_t GetNumPlugInChanges() const { return mNumPlugInChanges.load(); }

 protected:
  // Runs at the end of a successful Initialize, on its thread; the host parameters are made here.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

  AAX_CParameterManager mParameterManager;
  std::atomic<int32_t> mNumPlugInChanges{0};

 private:
  void ReleaseController();

  AAX_IACFController* mController = nullptr;
};
