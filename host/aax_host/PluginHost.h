#pragma once
// The host around one loaded plug-in library: it loads the module, starts it with the host's
// services, registers it (recording the whole description, with the assertion reports and traces
// of the registration), makes instances of the registered effect and other objects through the
// create procedures, asks whether the library can be unloaded, pumps the message loop that runs
// the framework's timers, and at the end shuts the library down and unloads it.
//
// Threads: one host thread for everything here; instances as EffectInstance.h says.

#include <memory>
#include <string>

#include "Description.h"
#include "DescriptionHost.h"
#include "EffectInstance.h"
#include "HostServices.h"
#include "PluginModule.h"

namespace korvo_host {

class PluginHost {
 public:
  // Loads the library and calls ACFStartup with the host unknown (whose services the library
  // keeps). Throws a HostError when the library cannot be loaded or its start-up fails (after
  // ACFShutdown, with the module unloaded).
  explicit PluginHost(const std::string& libraryPath);
  // ACFShutdown, then the module is unloaded. Every instance and object must be released first.
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  const PluginModule& Module() const { return mModule; }

  // One registration (ACFRegisterPlugin) on a fresh collection whose calls are answered as
  // `answers` says (every one with success by default). The description replaces the previous
  // one; a plug-in definition handed back is released at once.
  const Description& Register(CallAnswers answers = {});
  const Description& LastDescription() const { return mDescription; }
  // References the library still holds to the objects of the last registration.
  int HeldRegistrationReferences() const;
  // References the library holds to the host unknown and the services.
  int HeldHostReferences() const { return mHostUnknown.References() + mServices.References(); }

  // The effect the last registration registered. Throws a HostError when there is none.
  const EffectRecord& Effect() const;
  // A new instance of the registered effect for the algorithm with `channels` channels in and out,
  // initialised at the sample rate. Throws a HostError.
  std::unique_ptr<EffectInstance> CreateInstance(int channels, AAX_CSampleRate sampleRate) const;
  // The object of the registered effect's create procedure `id`, with the caller's reference, or
  // null when it made none. Throws a HostError when there is no such procedure.
  IACFUnknown* CreateObject(AAX_CProcPtrID id) const;

  // ACFCanUnloadNow: the number of the library's live objects, ACF_OK (0) when none is alive.
  ACFRESULT CanUnloadNow() const;
  // Assertion reports and traces that arrived outside a registration.
  HostServices& Services() { return mServices; }

  // Runs the message loop of the calling thread for a span of the host's clock (whole
  // milliseconds): the framework's timers on this thread fire as they come due.
  static void PumpMessages(int milliseconds);

 private:
  PluginModule mModule;
  HostServices mServices;
  mutable HostUnknown mHostUnknown{mServices};
  CallAnswers mAnswers;
  Description mDescription;
  std::unique_ptr<CollectionHost> mCollection;
};

}  // namespace korvo_host
