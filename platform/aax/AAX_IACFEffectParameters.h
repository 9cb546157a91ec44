#pragma once
// The effect-parameters interface that the host holds for each effect instance: what a create
// procedure of id kAAX_ProcPtrID_Create_EffectParameters returns (QueryInterface with
// IID_IAAXEffectParametersV1 to V4; every version answers with the same object).
//
// Threads: Initialize, Uninitialize and the chunk operations run on host threads; parameter
// queries and updates on any host thread that delivers parameter changes; ResetFieldData on the
// host thread that prepares rendering, before the render procedure runs. None of them runs on the
// audio thread.

#include "AAX.h"
#include "AAX_IACFDescription.h"
#include "AAX_SPlugInChunk.h"
#include "ACF.h"

class AAX_IACFEffectParameters : public IACFUnknown {
 public:
  // Lifecycle. Initialize receives the host unknown that answers IID_IAAXControllerV1.
  virtual AAX_Result Initialize(IACFUnknown* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Host parameters, by index (0 .. count - 1) or by identifier.
  virtual AAX_Result GetNumberOfParameters(int32_t* outCount) const = 0;
  // The identifier of the host's master bypass: cDefaultMasterBypassID when a parameter with that
  // identifier exists, else the empty text.
  virtual AAX_Result GetMasterBypassParameter(AAX_IString* outID) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* outID) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* outName) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id,
                                               AAX_CBoolean* outAutomatable) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* outSteps) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id,
                                                        double* outValue) const = 0;
  // Display text of the current value / of a given normalized value, at most maxLength characters.
  virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* outText,
                                             int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterStringFromValue(AAX_CParamID id, double normalizedValue,
                                                 AAX_IString* outText, int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* outValue) const = 0;
  // Asks for a new value: the parameter passes it on to the host (see AAX_IACFController).
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalizedValue) = 0;
  // The host applies a value.
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalizedValue,
                                                    AAX_EUpdateSource source) = 0;

  // Saved state: chunks by index (0 .. count - 1) and by identifier.
  virtual AAX_Result GetNumberOfChunks(int32_t* outCount) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* outSize) const = 0;
  // Writes fSize and the payload into a record the host sized after GetChunkSize.
  virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* outChunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
  // Whether a stored chunk equals the current state.
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                        AAX_CBoolean* outIsEqual) const = 0;

  // Fills one private-data field of the render context (dataSize bytes at data).
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const = 0;

 protected:
  ~AAX_IACFEffectParameters() = default;
};

class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters {
 public:
  // A host notification of type `type` with its data.
  virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;

 protected:
  ~AAX_IACFEffectParameters_V2() = default;
};

// Versions 3 and 4 add nothing that the hosts of this library use; their identifiers resolve to
// the same object.
class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2 {
 protected:
  ~AAX_IACFEffectParameters_V3() = default;
};

class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3 {
 protected:
  ~AAX_IACFEffectParameters_V4() = default;
};
