#pragma once
// An instance's state as the command sets it: the saved state of --state-in, then the --set values.

#include <vector>

#include "EffectInstance.h"
#include "Options.h"
#include "ParamSettings.h"

namespace korvo_host {

// Restores the --state-in payload (when given), then writes the settings into the instance's
// current payload and restores that. Throws a failure naming the state file when the plug-in
// rejects it, and a HostError when a chunk operation fails.
void ApplyState(EffectInstance& instance, const CommandOptions& options,
                const std::vector<ParamSetting>& settings);

}  // namespace korvo_host
