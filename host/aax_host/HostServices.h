#pragma once
// The host's services for the plug-in library (assertion reports and traces, recorded in order),
// and the host unknown that ACFStartup and ACFRegisterPlugin receive: it offers the services and,
// during a registration, that registration's collection.
//
// Threads: the services may be called from any thread between ACFStartup and ACFShutdown; the
// host unknown's collection is set and queried on the registering thread.

#include <mutex>
#include <utility>
#include <vector>

#include "AAX_IACFHostServices.h"
#include "Description.h"
#include "HostObject.h"

namespace korvo_host {

class HostServices final : public HostObject<AAX_IACFHostServices, IID_IAAXHostServicesV1> {
 public:
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                 int32_t flags) override;
  AAX_Result Trace(AAX_ETracePriorityHost priority, const char* message) override;

  // While a registration runs, what arrives goes into its description (null: into the services'
  // own record).
  void SetRegistration(Description* description);
  // Takes the reports and traces recorded outside registrations since the last call.
  std::vector<AssertReport> TakeAsserts();
  std::vector<TraceRecord> TakeTraces();

 private:
  std::mutex mMutex;
  Description* mRegistration = nullptr;
  std::vector<AssertReport> mAsserts;
  std::vector<TraceRecord> mTraces;
};

class CollectionHost;

class HostUnknown final : public HostObject<IACFUnknown, IID_IACFUnknown> {
 public:
  explicit HostUnknown(HostServices& services) : mServices(services) {}

  // IID_IAAXHostServicesV1: the services; IID_IAAXCollectionV1: the current collection, when a
  // registration is running.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override;

  // The collection of the registration that is running, or null.
  void SetCollection(CollectionHost* collection) { mCollection = collection; }

 private:
  HostServices& mServices;
  CollectionHost* mCollection = nullptr;
};

}  // namespace korvo_host
