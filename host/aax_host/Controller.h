#pragma once
// The host's controller of one effect instance, handed to its Initialize: the sample rate the host
// runs at, in single precision, the main stem formats of the algorithm the host runs the instance
// with (IID_IAAXControllerV2), and the record of what the instance sends towards the host
// (set-value requests, which are the parameter values the plug-in reports back, and gesture
// begins and ends). The host records the requests and does not apply them by itself: a host
// applies a value by automating the parameter (EffectInstance::Automate).
//
// Threads: any host thread and the editor's thread; the record has its own lock.

#include <mutex>
#include <string>
#include <vector>

#include "AAX_IACFController.h"
#include "HostObject.h"

namespace korvo_host {

struct ParameterRequest {
  enum Kind { kSetValue, kTouch, kRelease };
  Kind kind = kSetValue;
  std::string id;
  double normalizedValue = 0.0;  // kSetValue only
};

class Controller final : public HostObject<AAX_IACFController_V2, IID_IAAXControllerV1> {
 public:
  Controller(AAX_CSampleRate sampleRate, AAX_EStemFormat inputFormat, AAX_EStemFormat outputFormat)
      : mSampleRate(sampleRate), mInputFormat(inputFormat), mOutputFormat(outputFormat) {}

  // Answers IID_IAAXControllerV2 as well.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result GetSampleRate(AAX_CSampleRate* outSampleRate) const override;
  AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const override;
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const override;
  AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) override;
  AAX_Result PostTouchRequest(AAX_CParamID id) override;
  AAX_Result PostReleaseRequest(AAX_CParamID id) override;

  // Takes the requests recorded since the last call, in order.
  std::vector<ParameterRequest> TakeRequests();

 private:
  void Record(ParameterRequest request);

  const AAX_CSampleRate mSampleRate;
  const AAX_EStemFormat mInputFormat;
  const AAX_EStemFormat mOutputFormat;
  std::mutex mMutex;
  std::vector<ParameterRequest> mRequests;
};

}  // namespace korvo_host
