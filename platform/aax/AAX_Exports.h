#pragma once
// The seven component-framework entry points of the plug-in library, with C linkage, and the
// pointer types a host uses to look them up by name. The host calls them on one thread of its
// choosing, ACFStartup first and ACFShutdown last.

#include "ACF.h"

extern "C" {

// Keeps the host's services (IID_IAAXHostServicesV1, when the host unknown offers them) for
// assertion reports and traces until ACFShutdown. ACF_OK.
ACFRESULT ACFStartup(IACFUnknown* host);
// Releases the services that ACFStartup kept. ACF_OK.
ACFRESULT ACFShutdown(IACFUnknown* host);
// Describes the plug-in to the host (AAXRegisterPlugin) and hands back its definition. The AAX
// result of the registration, or ACF_E_UNEXPECTED for an exception that escapes it.
ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** outDefinition);
// No separate components: *outDefinition null, ACF_E_NOTIMPL.
ACFRESULT ACFRegisterComponent(IACFUnknown* host, acfUInt32 index,
                               IACFComponentDefinition** outDefinition);
// Instances come only from the create procedures: *outObject null, ACF_E_NOTIMPL.
ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID& clsid, const acfIID& iid,
                             void** outObject);
// ACF_OK when no component-framework object of the library is alive, else ACF_FALSE.
ACFRESULT ACFCanUnloadNow(IACFUnknown* host);
// The interface version of this library, kACF_SDKVersion. ACF_E_POINTER for a null out-pointer.
ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion);

}  // extern "C"

// Major version in the upper, minor version in the lower 32 bits.
inline constexpr acfUInt64 kACF_SDKVersion = 0x0000000100000000ull;

using ACFStartupProc = ACFRESULT (*)(IACFUnknown*);
using ACFShutdownProc = ACFRESULT (*)(IACFUnknown*);
using ACFRegisterPluginProc = ACFRESULT (*)(IACFUnknown*, IACFPluginDefinition**);
using ACFRegisterComponentProc = ACFRESULT (*)(IACFUnknown*, acfUInt32, IACFComponentDefinition**);
using ACFGetClassFactoryProc = ACFRESULT (*)(IACFUnknown*, const acfCLSID&, const acfIID&, void**);
using ACFCanUnloadNowProc = ACFRESULT (*)(IACFUnknown*);
using ACFGetSDKVersionProc = ACFRESULT (*)(acfUInt64*);
