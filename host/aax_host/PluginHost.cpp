/*
 * Drives one plug-in library through its life. The constructor loads the module and calls
 * ACFStartup with the host unknown. Register runs ACFRegisterPlugin on a fresh collection and
 * records a Description. That description's effect and create procedures make instances and
 * objects. The destructor calls ACFShutdown before the module member unloads the library.
 */
#include "PluginHost.h"

#include "HostError.h"
#include "windows.h"

namespace korvo_host {

PluginHost::PluginHost(const std::string& libraryPath) : mModule(libraryPath) {
  const ACFRESULT started = mModule.Entry().startup(&mHostUnknown);
  if (started == ACF_OK) return;
  // A library that failed to start is shut down all the same (it may have kept the services
  // before it failed), then unloaded with the module.
  mModule.Entry().shutdown(&mHostUnknown);
  // Leaving the constructor by this throw skips ~PluginHost, so ACFShutdown is not called a second
  // time; the already built module member is still destroyed and unloads the library.
  throw HostError("plug-in library '" + libraryPath + "' failed to start (ACFStartup answered " +
                  ResultText(started) + ")");
}

PluginHost::~PluginHost() {
  mModule.Entry().shutdown(&mHostUnknown);
}

const Description& PluginHost::Register(CallAnswers answers) {
  mAnswers = std::move(answers);
  mDescription = Description{};
  mCollection = std::make_unique<CollectionHost>(DescriptionSink{mDescription, mAnswers});
  // The collection and the description are named before ACFRegisterPlugin and cleared right after
  // it, so only what arrives during the registration lands in its description.
  mHostUnknown.SetCollection(mCollection.get());
  mServices.SetRegistration(&mDescription);
  IACFPluginDefinition* definition = nullptr;
  mDescription.registerResult = mModule.Entry().registerPlugin(&mHostUnknown, &definition);
  mServices.SetRegistration(nullptr);
  mHostUnknown.SetCollection(nullptr);
  if (definition) {
    mDescription.definitionReceived = true;
    // The definition's reference is given back at once; mCollection stays alive, so
    // HeldRegistrationReferences can still count what the library kept.
    definition->Release();
  }
  return mDescription;
}

int PluginHost::HeldRegistrationReferences() const {
  return mCollection ? mCollection->HeldReferences() : 0;
}

const EffectRecord& PluginHost::Effect() const {
  const EffectRecord* effect = mDescription.RegisteredEffect();
  if (!effect)
    throw HostError("plug-in library '" + mModule.Path() + "' registered no effect (" +
                    ResultText(mDescription.registerResult) + ")");
  return *effect;
}

std::unique_ptr<EffectInstance> PluginHost::CreateInstance(int channels,
                                                           AAX_CSampleRate sampleRate) const {
  const EffectRecord& effect = Effect();
  const ComponentRecord* algorithm = FindAlgorithm(effect, channels);
  if (!algorithm)
    throw HostError("the effect has no algorithm for " + std::to_string(channels) +
                    " channels in and out");
  auto instance = std::make_unique<EffectInstance>(effect, *algorithm);
  instance->Initialise(sampleRate);
  return instance;
}

IACFUnknown* PluginHost::CreateObject(AAX_CProcPtrID id) const {
  const AAX_CCreateObjectProc create = Effect().CreateProc(id);
  if (!create) throw HostError("the effect has no create procedure " + std::to_string(id));
  return create();
}

ACFRESULT PluginHost::CanUnloadNow() const {
  return mModule.Entry().canUnloadNow(&mHostUnknown);
}

void PluginHost::PumpMessages(int milliseconds) {
  korvo_win::RunMessageLoopFor(milliseconds);
}

}  // namespace korvo_host
