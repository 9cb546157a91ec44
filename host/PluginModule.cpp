/*
 * Loads a plug-in shared library, binds its seven ACF entry points by name, and decides which
 * library path to load. The constructor either finishes with every entry point bound or throws a
 * HostError with the library closed again; the destructor closes it. ResolvePluginPath picks the
 * path in this order: the option, then a non-empty environment variable, then DefaultPluginPath.
 */
#include "PluginModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "HostError.h"

namespace korvo_host {

namespace {

// ThreadSanitizer's runtime runs the functions a library registers with atexit at process exit
// rather than when the library is unloaded; under it the module stays loaded (a later dlclose
// keeps it mapped), so that they still find their code.
#if defined(__SANITIZE_THREAD__)
constexpr int kUnloadMode = RTLD_NODELETE;
#else
constexpr int kUnloadMode = 0;
#endif

template <class Proc>
void Resolve(void* handle, const std::string& path, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(dlsym(handle, name));
  if (!proc) throw HostError("plug-in library '" + path + "' has no entry point " + name);
}

}  // namespace

PluginModule::PluginModule(const std::string& path) : mPath(path) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the library's symbols out of the lookup of libraries loaded afterwards.
  mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kUnloadMode);
  if (!mHandle) {
    const char* error = dlerror();
    throw HostError("cannot load plug-in library '" + path + "': " + (error ? error : "unknown"));
  }
  try {
    Resolve(mHandle, path, "ACFStartup", mEntry.startup);
    Resolve(mHandle, path, "ACFShutdown", mEntry.shutdown);
    Resolve(mHandle, path, "ACFRegisterPlugin", mEntry.registerPlugin);
    Resolve(mHandle, path, "ACFRegisterComponent", mEntry.registerComponent);
    Resolve(mHandle, path, "ACFGetClassFactory", mEntry.getClassFactory);
    Resolve(mHandle, path, "ACFCanUnloadNow", mEntry.canUnloadNow);
    Resolve(mHandle, path, "ACFGetSDKVersion", mEntry.getSDKVersion);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handle is closed here before the
    // error propagates.
    dlclose(mHandle);
    throw;
  }
}

PluginModule::~PluginModule() {
  dlclose(mHandle);
}

std::string DefaultPluginPath() {
  std::error_code error;
  // Without /proc/self/exe the bare file name is returned, and dlopen then searches the library
  // path for it.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return kPluginFileName;
  const std::filesystem::path beside = executable.parent_path() / kPluginFileName;
  const std::filesystem::path installed =
      executable.parent_path().parent_path() / "lib" / kPluginFileName;
  // The sibling lib directory is used only when no file sits beside the executable and one is
  // found there. For a binary in bin/ that is ../lib. Otherwise the path beside the executable is
  // returned even if nothing is there, so the load error names it.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
    return installed.string();
  return beside.string();
}

std::string ResolvePluginPath(const std::string& optionPath) {
  if (!optionPath.empty()) return optionPath;
  if (const char* variable = std::getenv(kPluginEnvironmentVariable); variable && *variable)
    return variable;
  return DefaultPluginPath();
}

}  // namespace korvo_host
