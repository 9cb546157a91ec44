#pragma once
// The plug-in library as the host loads it: the module opened by path (its static objects are
// constructed and its library-entry hook runs) and the seven component-framework entry points
// looked up by name. Destroying the object unloads the module (exit-time destructors run; in a
// ThreadSanitizer build only at process exit); every object the library made must be gone by then.
//
// Threads: load and unload on one host thread; the entry points as AAX_Exports.h says.

#include <string>

#include "AAX_Exports.h"

namespace korvo_host {

struct EntryPoints {
  ACFStartupProc startup = nullptr;
  ACFShutdownProc shutdown = nullptr;
  ACFRegisterPluginProc registerPlugin = nullptr;
  ACFRegisterComponentProc registerComponent = nullptr;
  ACFGetClassFactoryProc getClassFactory = nullptr;
  ACFCanUnloadNowProc canUnloadNow = nullptr;
  ACFGetSDKVersionProc getSDKVersion = nullptr;
};

class PluginModule {
 public:
  // Loads the library at path (always a path, never a name for the loader to search for),
  // resolving all its references now, once CheckSharedObject found the file whole. Throws a
  // HostError naming the path when it cannot be loaded or lacks one of the entry points.
  explicit PluginModule(const std::string& path);
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const std::string& Path() const { return mPath; }
  const EntryPoints& Entry() const { return mEntry; }

 private:
  std::string mPath;
  void* mHandle = nullptr;
  EntryPoints mEntry;
};

// The path as the loader takes it for a file: one without a slash, which the loader would look
// up on the system's library path, is taken relative to the working directory ("./" before it).
std::string PathForLoader(const std::string& path);

// Checks that the file at path is a whole 64-bit ELF shared object, before the loader maps it:
// a regular file whose ELF header, program and section header tables, and every segment that
// the program headers describe lie within the file (the loader would map a truncated file and
// fault on the pages beyond its end). Throws a HostError naming the path and the fault.
void CheckSharedObject(const std::string& path);

}  // namespace korvo_host
