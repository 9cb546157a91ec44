/*
 * Records the plug-in's assertion reports and traces under one mutex. They go into the running
 * registration's description when SetRegistration has named one, and into the services' own lists
 * otherwise. The host unknown answers queries for the services, and for a collection only while a
 * registration runs.
 */
#include "HostServices.h"

#include "DescriptionHost.h"

namespace korvo_host {

AAX_Result HostServices::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                             int32_t flags) {
  // The lock also covers the read of mRegistration, which SetRegistration may change from another
  // thread.
  const std::lock_guard<std::mutex> lock(mMutex);
  (mRegistration ? mRegistration->asserts : mAsserts)
      .push_back({file ? file : "", line, note ? note : "", flags});
  return AAX_SUCCESS;
}

AAX_Result HostServices::Trace(AAX_ETracePriorityHost priority, const char* message) {
  const std::lock_guard<std::mutex> lock(mMutex);
  (mRegistration ? mRegistration->traces : mTraces).push_back({priority, message ? message : ""});
  return AAX_SUCCESS;
}

void HostServices::SetRegistration(Description* description) {
  const std::lock_guard<std::mutex> lock(mMutex);
  mRegistration = description;
}

std::vector<AssertReport> HostServices::TakeAsserts() {
  const std::lock_guard<std::mutex> lock(mMutex);
  // Leaves the list empty, so each report is taken once.
  return std::exchange(mAsserts, {});
}

std::vector<TraceRecord> HostServices::TakeTraces() {
  const std::lock_guard<std::mutex> lock(mMutex);
  return std::exchange(mTraces, {});
}

ACFRESULT HostUnknown::QueryInterface(const acfIID& iid, void** out) {
  // A null out falls through to the base query, which answers ACF_E_POINTER.
  if (out && iid == IID_IAAXHostServicesV1) return mServices.QueryInterface(iid, out);
  if (out && iid == IID_IAAXCollectionV1) {
    if (mCollection) return mCollection->QueryInterface(iid, out);
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  return HostObject::QueryInterface(iid, out);
}

}  // namespace korvo_host
