#include "InstanceState.h"

#include <string>

#include "CommandError.h"
#include "HostError.h"
#include "StateFile.h"

namespace korvo_host {

void ApplyState(EffectInstance& instance, const CommandOptions& options,
                const std::vector<ParamSetting>& settings) {
  if (!options.stateIn.empty()) {
    const std::vector<uint8_t> payload = ReadStateFile(options.stateIn);
    const std::string file = "state file '" + options.stateIn + "'";
    // A saved state of this plug-in is always as long as the one it saves now; a file of another
    // size is something else (an audio file given by mistake would set every value from its
    // samples).
    if (const uint32_t saved = instance.StateSize(); payload.size() != saved)
      throw Failure(file + " holds " + std::to_string(payload.size()) + " bytes; a state that " +
                    "the plug-in saves holds " + std::to_string(saved));
    const AAX_Result result = instance.LoadState(payload);
    if (result != AAX_SUCCESS) {
      std::vector<std::string> names;
      for (const HostParameter& parameter : instance.Parameters())
        if (const int slot = PayloadSlot(parameter.id); slot >= 0) {
          if (names.size() <= static_cast<size_t>(slot)) names.resize(slot + 1);
          names[slot] = parameter.name;
        }
      const std::string fault = StatePayloadFault(payload, names);
      throw Failure(file + " was rejected by the plug-in (" + ResultText(result) + ")" +
                    (fault.empty() ? "" : ": " + fault));
    }
  }
  if (settings.empty()) return;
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
