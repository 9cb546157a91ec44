#pragma once
// What every command does with the plug-in before its own work: the library loaded from where
// the options say (PluginModule.h) and registered, and an instance's state set from --state-in and
// --set.

#include <memory>
#include <vector>

#include "Options.h"
#include "ParamSettings.h"
#include "PluginHost.h"

namespace korvo_host {

// Loads the plug-in library from where the options say. Throws a HostError when it cannot be
// found, loaded or started, naming the environment variable when the path came from there.
std::unique_ptr<PluginHost> LoadPlugin(const CommandOptions& options);

// Registers the loaded library. Throws a HostError naming the library and the code when the
// registration fails, whatever it described before it failed.
const Description& RegisterPlugin(PluginHost& host);

// Loads and registers the plug-in library. Throws a HostError when it cannot be loaded, fails to
// register or registers no effect.
std::unique_ptr<PluginHost> OpenPlugin(const CommandOptions& options);

// Restores the --state-in payload (when given), then writes the settings into the instance's
// current payload and restores that. Throws a failure naming the state file when the plug-in
// rejects it, and a HostError when a chunk operation fails.
void ApplyState(EffectInstance& instance, const CommandOptions& options,
                const std::vector<ParamSetting>& settings);

}  // namespace korvo_host
