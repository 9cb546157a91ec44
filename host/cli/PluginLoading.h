#pragma once
// Where the command finds the plug-in library, and what every command does with it before its own
// work: the library loaded from there, started and registered.

#include <memory>
#include <optional>
#include <string>

#include "Options.h"
#include "PluginHost.h"

namespace korvo_host {

inline constexpr const char* kPluginEnvironmentVariable = "KORVO_PLUGIN";
inline constexpr const char* kPluginFileName = "libKORVO.so";

// Where the command finds the plug-in library: the --plugin path when given, else the
// environment variable KORVO_PLUGIN when set and not empty, else DefaultPluginPath(); none when
// that finds none. fromEnvironment, when given, tells whether the path is the variable's.
std::optional<std::string> ResolvePluginPath(const std::string& optionPath,
                                             bool* fromEnvironment = nullptr);

// libKORVO.so in the directory of the running executable (as the build tree has it), else, when
// only that one exists, in lib/ beside the executable's directory (as an installed tree has it,
// bin/korvo and lib/libKORVO.so). Relative to the executable wherever the tree lies, never to the
// working directory: none when the executable cannot be found.
std::optional<std::string> DefaultPluginPath();

// Notes where the running executable is for DefaultPluginPath where /proc is not mounted: the
// path it was started by (the auxiliary vector's AT_EXECFN), made absolute against the working
// directory. A program that looks for the library beside itself calls this first thing in main,
// before anything could change the working directory.
void NoteExecutablePath();

// Loads the plug-in library from where the options say. Throws a HostError when it cannot be
// found, loaded or started, naming the environment variable when the path came from there.
std::unique_ptr<PluginHost> LoadPlugin(const CommandOptions& options);

// Registers the loaded library. Throws a HostError naming the library and the code when the
// registration fails, whatever it described before it failed.
const Description& RegisterPlugin(PluginHost& host);

// Loads and registers the plug-in library. Throws a HostError when it cannot be loaded, fails to
// register or registers no effect.
std::unique_ptr<PluginHost> OpenPlugin(const CommandOptions& options);

}  // namespace korvo_host
