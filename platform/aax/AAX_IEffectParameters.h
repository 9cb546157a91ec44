#pragma once
// The library side of the effect-parameters interface: the newest interface version joined with
// the component framework's reference counting. QueryInterface answers IID_IACFUnknown and
// IID_IAAXEffectParametersV1 to V4 with this object; the last Release deletes it.

#include "AAX_IACFEffectParameters.h"
#include "CACFUnknown.h"

class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4, public CACFUnknown {
 public:
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
  acfUInt32 AddRef() override { return InternalAddRef(); }
  acfUInt32 Release() override { return InternalRelease(); }
};
