// A stand-in plug-in library for the tests of the korvo command: it exports the seven entry points
// and hands each on to the build's libKORVO.so, so that it registers and renders as the plug-in
// does. Two environment variables of the process that loads it change that:
//   KORVO_STANDIN_FAILS  the name of an entry point (ACFStartup or ACFRegisterPlugin) that, having
//                        been handed on, answers kStandInFailure instead of the plug-in's answer;
//   KORVO_STANDIN_LOG    a file that each call appends the entry point's name to, one a line.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AAX_Exports.h"

namespace {

// The answer of the entry point that fails (ACF_E_UNEXPECTED).
constexpr ACFRESULT kStandInFailure = ACF_E_UNEXPECTED;

// The plug-in, loaded on the first call and never unloaded: its exit-time functions may outlive
// this library (under ThreadSanitizer they run at process exit).
void* Plugin() {
  static void* const handle = dlopen(KORVO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <class Proc>
Proc Find(const char* name) {
  return Plugin() ? reinterpret_cast<Proc>(dlsym(Plugin(), name)) : nullptr;
}

// Logs the call; the plug-in's answer, or kStandInFailure for the entry point that fails.
ACFRESULT Answer(const char* name, ACFRESULT result) {
  if (const char* log = std::getenv("KORVO_STANDIN_LOG"); log && *log)
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "%s\n", name);
      std::fclose(file);
    }
  const char* fails = std::getenv("KORVO_STANDIN_FAILS");
  return fails && std::strcmp(fails, name) == 0 ? kStandInFailure : result;
}

}  // namespace

extern "C" {

ACFRESULT ACFStartup(IACFUnknown* host) {
  const auto proc = Find<ACFStartupProc>("ACFStartup");
  return Answer("ACFStartup", proc ? proc(host) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFShutdown(IACFUnknown* host) {
  const auto proc = Find<ACFShutdownProc>("ACFShutdown");
  return Answer("ACFShutdown", proc ? proc(host) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** outDefinition) {
  const auto proc = Find<ACFRegisterPluginProc>("ACFRegisterPlugin");
  return Answer("ACFRegisterPlugin", proc ? proc(host, outDefinition) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFRegisterComponent(IACFUnknown* host, acfUInt32 index,
                               IACFComponentDefinition** outDefinition) {
  const auto proc = Find<ACFRegisterComponentProc>("ACFRegisterComponent");
  return Answer("ACFRegisterComponent", proc ? proc(host, index, outDefinition) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID& clsid, const acfIID& iid,
                             void** outObject) {
  const auto proc = Find<ACFGetClassFactoryProc>("ACFGetClassFactory");
  return Answer("ACFGetClassFactory", proc ? proc(host, clsid, iid, outObject) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFCanUnloadNow(IACFUnknown* host) {
  const auto proc = Find<ACFCanUnloadNowProc>("ACFCanUnloadNow");
  return Answer("ACFCanUnloadNow", proc ? proc(host) : ACF_E_UNEXPECTED);
}

ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion) {
  const auto proc = Find<ACFGetSDKVersionProc>("ACFGetSDKVersion");
  return Answer("ACFGetSDKVersion", proc ? proc(outVersion) : ACF_E_UNEXPECTED);
}

}  // extern "C"
