// The seven entry points. Their visibility is the plug-in library's to decide (its linker version
// script exports exactly these names).

#include "AAX_Exports.h"

#include "AAX_HostServices.h"
#include "AAX_Init.h"
#include "CACFUnknown.h"

extern "C" {

ACFRESULT ACFStartup(IACFUnknown* host) {
  AAX_StartupHostServices(host);
  return ACF_OK;
}

ACFRESULT ACFShutdown(IACFUnknown*) {
  AAX_ShutdownHostServices();
  return ACF_OK;
}

ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** outDefinition) {
  try {
    return AAXRegisterPlugin(host, outDefinition);
  } catch (...) {
    return ACF_E_UNEXPECTED;
  }
}

ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFComponentDefinition** outDefinition) {
  if (outDefinition) *outDefinition = nullptr;
  return ACF_E_NOTIMPL;
}

ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void** outObject) {
  if (outObject) *outObject = nullptr;
  return ACF_E_NOTIMPL;
}

// The number of the library's live component objects: ACF_OK (0) when none is alive, so the
// library may be unloaded; any other answer keeps it loaded.
ACFRESULT ACFCanUnloadNow(IACFUnknown*) {
  return static_cast<ACFRESULT>(CACFUnknown::GetActiveObjectCount());
}

ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion) {
  if (!outVersion) return ACF_E_POINTER;
  *outVersion = kACF_SDKVersion;
  return ACF_OK;
}

}  // extern "C"
