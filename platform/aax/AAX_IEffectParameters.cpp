/*
 * Hands the host one effect-parameters object as the interface it asks for, and adds the reference
 * the caller must later release.
 */
#include "AAX_IEffectParameters.h"

ACFRESULT AAX_IEffectParameters::QueryInterface(const acfIID& iid, void** out) {
  if (!out) return ACF_E_POINTER;
  // Every interface of the chain starts at the same address.
  AAX_IACFEffectParameters_V4* self = this;
  if (iid == IID_IACFUnknown)
    *out = static_cast<IACFUnknown*>(self);
  else if (iid == IID_IAAXEffectParametersV1)
    *out = static_cast<AAX_IACFEffectParameters*>(self);
  else if (iid == IID_IAAXEffectParametersV2)
    *out = static_cast<AAX_IACFEffectParameters_V2*>(self);
  else if (iid == IID_IAAXEffectParametersV3)
    *out = static_cast<AAX_IACFEffectParameters_V3*>(self);
  else if (iid == IID_IAAXEffectParametersV4)
    *out = self;
  else {
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  // The count rises only on success, so a refused identifier leaves it unchanged; under the
  // framework's rules the caller owns this reference.
  InternalAddRef();
  return ACF_OK;
}
