#include "IPlugAAX.h"

namespace iplug {

IACFUnknown* AAX_CEffectGUI_IPLUG::CreateGuiObject() {
  return new AAX_CEffectGUI_IPLUG;
}

ACFRESULT AAX_CEffectGUI_IPLUG::QueryInterface(const acfIID& iid, void** out) {
  if (!out) return ACF_E_POINTER;
  if (!(iid == IID_IACFUnknown)) {
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  *out = static_cast<IACFUnknown*>(this);
  InternalAddRef();
  return ACF_OK;
}

}  // namespace iplug
