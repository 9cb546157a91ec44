#include "IEditorDelegate.h"

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams) {
  mParams.reserve(nParams > 0 ? static_cast<size_t>(nParams) : 0);
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
  (void)source;
  (void)sampleOffset;
  OnParamChange(paramIdx);
}

IParam* IEditorDelegate::ParamAt(int paramIdx) const {
  if (paramIdx < 0 || paramIdx >= NParams()) return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

}  // namespace iplug
