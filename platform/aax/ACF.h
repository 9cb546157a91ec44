#pragma once
// The component framework under the AAX interface: result codes, interface identifiers and
// IACFUnknown, the reference-counted root of every interface that crosses between host and
// plug-in library.
//
// Reference rules, on both sides: an interface pointer handed out through an out-parameter
// (QueryInterface, Create…/New… operations) carries one reference for the receiver, who releases
// it with Release. An object made by a create procedure starts with one reference, its caller's.

#include <cstdint>

using ACFRESULT = int32_t;
using acfUInt32 = uint32_t;
using acfUInt64 = uint64_t;

inline constexpr ACFRESULT ACF_OK = 0;
// "No" from a yes/no query (ACFCanUnloadNow: objects are still alive).
inline constexpr ACFRESULT ACF_FALSE = 1;
inline constexpr ACFRESULT ACF_E_NOTIMPL = static_cast<ACFRESULT>(0x80004001u);
inline constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT>(0x80004002u);
inline constexpr ACFRESULT ACF_E_POINTER = static_cast<ACFRESULT>(0x80004003u);
inline constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT>(0x8000FFFFu);

// A 128-bit interface or class identifier.
struct acfUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using acfIID = acfUID;
using acfCLSID = acfUID;

constexpr bool operator==(const acfUID& a, const acfUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// The identifiers of this interface family: one series, told apart by Data1's low byte.
constexpr acfIID ACF_MakeIID(uint8_t n) {
  return acfIID{0x41435800u | n, 0x4B52, 0x5631, {0x8A, 0x41, 0x41, 0x58, 0x00, 0x00, 0x00, n}};
}

inline constexpr acfIID IID_IACFUnknown = ACF_MakeIID(0x01);
inline constexpr acfIID IID_IACFPluginDefinition = ACF_MakeIID(0x02);
inline constexpr acfIID IID_IACFComponentDefinition = ACF_MakeIID(0x03);
inline constexpr acfIID IID_IAAXHostServicesV1 = ACF_MakeIID(0x10);
inline constexpr acfIID IID_IAAXCollectionV1 = ACF_MakeIID(0x11);
inline constexpr acfIID IID_IAAXEffectDescriptorV1 = ACF_MakeIID(0x12);
inline constexpr acfIID IID_IAAXComponentDescriptorV1 = ACF_MakeIID(0x13);
inline constexpr acfIID IID_IAAXPropertyMapV1 = ACF_MakeIID(0x14);
inline constexpr acfIID IID_IAAXControllerV1 = ACF_MakeIID(0x15);
inline constexpr acfIID IID_IAAXEffectParametersV1 = ACF_MakeIID(0x20);
inline constexpr acfIID IID_IAAXEffectParametersV2 = ACF_MakeIID(0x21);
inline constexpr acfIID IID_IAAXEffectParametersV3 = ACF_MakeIID(0x22);
inline constexpr acfIID IID_IAAXEffectParametersV4 = ACF_MakeIID(0x23);

class IACFUnknown {
 public:
  // On success *out holds the object as the interface iid names, with one reference for the
  // caller, and the result is ACF_OK; otherwise *out is null and the result ACF_E_NOINTERFACE.
  virtual ACFRESULT QueryInterface(const acfIID& iid, void** out) = 0;
  // Both answer the new count (for diagnostics only).
  virtual acfUInt32 AddRef() = 0;
  virtual acfUInt32 Release() = 0;

 protected:
  ~IACFUnknown() = default;
};

// The host's record of a registered plug-in, handed back by ACFRegisterPlugin. It has no
// operations of its own.
class IACFPluginDefinition : public IACFUnknown {
 protected:
  ~IACFPluginDefinition() = default;
};

// A separately registered component (ACFRegisterComponent); this library registers none.
class IACFComponentDefinition : public IACFUnknown {
 protected:
  ~IACFComponentDefinition() = default;
};
