/*
 * Finds and opens the plug-in library. NoteExecutablePath records the path the program was started
 * by, and DefaultPluginPath falls back on it only when /proc/self/exe cannot be read.
 * ResolvePluginPath takes --plugin first, then the environment variable, then that default.
 * LoadPlugin builds the PluginHost from the path, RegisterPlugin turns a failed registration into
 * a HostError, and OpenPlugin runs load, register and Effect in that order.
 */
#include "PluginLoading.h"

#include <sys/auxv.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>

#include "HostError.h"

namespace korvo_host {

namespace {

// The running executable's absolute path as NoteExecutablePath found it; empty before, or when
// it found none.
std::filesystem::path& NotedExecutable() {
  // Written only by NoteExecutablePath and read by DefaultPluginPath.
  static std::filesystem::path path;
  return path;
}

}  // namespace

void NoteExecutablePath() {
  // The auxiliary vector holds the string's address as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!started || !*started) return;
  try {
    std::error_code error;
    // Made absolute against the working directory as it is now, so this must run before anything
    // changes that directory.
    std::filesystem::path absolute = std::filesystem::absolute(started, error);
    if (!error) NotedExecutable() = std::move(absolute);
  } catch (const std::bad_alloc&) {
    // Not noted: without /proc the library is then not found by default.
  }
}

std::optional<std::string> DefaultPluginPath() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    // Its symbolic links resolved, as /proc/self/exe has them.
    if (NotedExecutable().empty()) return std::nullopt;
    executable = std::filesystem::canonical(NotedExecutable(), error);
    if (error) return std::nullopt;
  }
  const std::filesystem::path beside = executable.parent_path() / kPluginFileName;
  const std::filesystem::path installed =
      executable.parent_path().parent_path() / "lib" / kPluginFileName;
  // The lib/ path is taken only when the library beside the executable is missing and the lib/ one
  // exists. Otherwise the path beside is returned even when it is missing, so a load error names
  // that path.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
    return installed.string();
  return beside.string();
}

std::optional<std::string> ResolvePluginPath(const std::string& optionPath, bool* fromEnvironment) {
  if (fromEnvironment) *fromEnvironment = false;
  // An empty --plugin counts as not given.
  if (!optionPath.empty()) return optionPath;
  if (const char* variable = std::getenv(kPluginEnvironmentVariable); variable && *variable) {
    if (fromEnvironment) *fromEnvironment = true;
    return variable;
  }
  return DefaultPluginPath();
}

std::unique_ptr<PluginHost> LoadPlugin(const CommandOptions& options) {
  bool fromEnvironment = false;
  const std::optional<std::string> path = ResolvePluginPath(options.plugin, &fromEnvironment);
  if (!path)
    throw HostError(std::string("cannot find the korvo command's directory to load ") +
                    kPluginFileName +
                    " from: /proc/self/exe cannot be read and the path the command was started "
                    "by does not lead to it; give the plug-in library's path with --plugin or "
                    "the environment variable " +
                    kPluginEnvironmentVariable);
  try {
    return std::make_unique<PluginHost>(*path);
  } catch (const HostError& error) {
    // A path from --plugin or from the default is not the variable's, so its error passes on
    // unchanged.
    if (!fromEnvironment) throw;
    throw HostError(std::string(error.what()) + " (the path in the environment variable " +
                    kPluginEnvironmentVariable + ")");
  }
}

const Description& RegisterPlugin(PluginHost& host) {
  const Description& description = host.Register();
  if (description.registerResult != ACF_OK)
    throw HostError("plug-in library '" + host.Module().Path() +
                    "' failed to register (ACFRegisterPlugin answered " +
                    ResultText(description.registerResult) + ")");
  return description;
}

std::unique_ptr<PluginHost> OpenPlugin(const CommandOptions& options) {
  std::unique_ptr<PluginHost> host = LoadPlugin(options);
  // Only the registration check matters here; the returned Description is not kept.
  RegisterPlugin(*host);
  host->Effect();
  return host;
}

}  // namespace korvo_host
