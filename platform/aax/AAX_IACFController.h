#pragma once
// The host's controller for one effect instance, handed to the instance's Initialize
// (QueryInterface with IID_IAAXControllerV1): the host's sample rate and the parameter
// notifications that go from the instance towards the host. Called on host threads and the editor's
// thread, never on the audio thread.

#include "AAX.h"
#include "ACF.h"

class AAX_IACFController : public IACFUnknown {
 public:
  // The host's sample rate in single precision.
  virtual AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const = 0;
  // Asks the host to set a parameter to a normalized value; the host applies it, now or later, by
  // calling the instance's UpdateParameterNormalizedValue.
  virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) = 0;
  // A gesture on a parameter begins / ends.
  virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
  virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;

 protected:
  ~AAX_IACFController() = default;
};

// Version 2 of the controller, answered by the same host object (QueryInterface with
// IID_IAAXControllerV2): the stem formats of the algorithm the host runs the instance with. They
// are fixed for the instance's lifetime; a host that offers them answers before Initialize
// returns.
inline constexpr acfIID IID_IAAXControllerV2 = ACF_MakeIID(0x16);

class AAX_IACFController_V2 : public AAX_IACFController {
 public:
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const = 0;

 protected:
  ~AAX_IACFController_V2() = default;
};
