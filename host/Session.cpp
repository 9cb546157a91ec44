/*
 * Opens and registers the plug-in library, then sets an instance's state from a --state-in file
 * and the --set values.
 */
#include "Session.h"

#include "CommandError.h"
#include "HostError.h"
#include "StateFile.h"

namespace korvo_host {

std::unique_ptr<PluginHost> OpenPlugin(const CommandOptions& options) {
  auto host = std::make_unique<PluginHost>(ResolvePluginPath(options.plugin));
  host->Register();
  // Effect is called only for its checks after registration; its result is not kept.
  host->Effect();
  return host;
}

void ApplyState(EffectInstance& instance, const CommandOptions& options,
                const std::vector<ParamSetting>& settings) {
  if (!options.stateIn.empty()) {
    // The state file is loaded first, so the --set values below edit on top of it.
    const AAX_Result result = instance.LoadState(ReadStateFile(options.stateIn));
    if (result != AAX_SUCCESS)
      throw Failure("state file '" + options.stateIn +
                    "' was rejected by the plug-in: " + ResultText(result));
  }
  if (settings.empty()) return;
  // The payload is read back from the instance, so settings change its current state. All of them
  // are written into one copy, which is then loaded with a single call.
  std::vector<uint8_t> payload = instance.SaveState();
  for (const ParamSetting& setting : settings) {
    if (!PayloadHasSlot(payload, setting.slot))
      throw HostError("the plug-in's saved state of " + std::to_string(payload.size()) +
                      " bytes has no value for parameter " + std::to_string(setting.slot + 1));
    SetPayloadValue(payload, setting.slot, setting.value);
  }
  CheckResult(instance.LoadState(payload), "SetChunk with the --set values");
}

}  // namespace korvo_host
