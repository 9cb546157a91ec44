// Module handles and the library entry point. The loader's part is played by this unit's
// constructor and destructor functions, which run with the module's other static initialisers and
// finalisers: they register the module's embedded resources under its handle before DllMain is
// called at load and remove them after DllMain is called at unload, and the module that links
// this unit and defines DllMain gets its handle at load and unload. (A static link takes this unit
// only when something names one of its functions; a module links it whole. The unit names the
// module's resource table, so that a static link takes the table with it.)

#include <dlfcn.h>

#include "windows.h"

// A module without an entry point leaves DllMain null.
#pragma weak DllMain

BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* outModule) {
  if (!outModule) return FALSE;
  *outModule = nullptr;
  if ((flags & ~GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) !=
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
    return FALSE;
  Dl_info info{};
  if (!dladdr(moduleName, &info) || !info.dli_fbase) return FALSE;
  *outModule = static_cast<HMODULE>(info.dli_fbase);
  return TRUE;
}

namespace {

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ThisModule),
                     &module);
  return module;
}

__attribute__((constructor)) void ProcessAttach() {
  korvo_win::RegisterModuleResources(ThisModule(), &korvo_win::kThisModuleResources);
  if (DllMain) DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ProcessDetach() {
  if (DllMain) DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
  korvo_win::UnregisterModuleResources(ThisModule());
}

}  // namespace
