/*
 * Answers the instance's controller queries from values fixed at construction, and queues the
 * requests the instance posts under a mutex until TakeRequests hands them over as one batch.
 */
#include "Controller.h"

#include <utility>

namespace korvo_host {

ACFRESULT Controller::QueryInterface(const acfIID& iid, void** out) {
  // A V2 query is passed on to the base class as a V1 query, so it is answered exactly as a V1
  // query would be.
  return HostObject::QueryInterface(iid == IID_IAAXControllerV2 ? IID_IAAXControllerV1 : iid, out);
}

AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* outFormat) const {
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = mInputFormat;
  return AAX_SUCCESS;
}

AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* outFormat) const {
  if (!outFormat) return AAX_ERROR_NULL_OBJECT;
  *outFormat = mOutputFormat;
  return AAX_SUCCESS;
}

AAX_Result Controller::GetSampleRate(AAX_CSampleRate* outSampleRate) const {
  if (!outSampleRate) return AAX_ERROR_NULL_OBJECT;
  *outSampleRate = mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result Controller::PostSetValueRequest(AAX_CParamID id, double normalizedValue) {
  // A null id is recorded as an empty string.
  Record({ParameterRequest::kSetValue, id ? id : "", normalizedValue});
  return AAX_SUCCESS;
}

AAX_Result Controller::PostTouchRequest(AAX_CParamID id) {
  Record({ParameterRequest::kTouch, id ? id : ""});
  return AAX_SUCCESS;
}

AAX_Result Controller::PostReleaseRequest(AAX_CParamID id) {
  Record({ParameterRequest::kRelease, id ? id : ""});
  return AAX_SUCCESS;
}

void Controller::Record(ParameterRequest request) {
  // The lock keeps a post from one thread and a take from another thread from interleaving.
  const std::lock_guard<std::mutex> lock(mMutex);
  mRequests.push_back(std::move(request));
}

std::vector<ParameterRequest> Controller::TakeRequests() {
  const std::lock_guard<std::mutex> lock(mMutex);
  // Swapping in an empty vector and returning the old one under one lock means no request is lost
  // or returned twice between calls.
  return std::exchange(mRequests, {});
}

}  // namespace korvo_host
