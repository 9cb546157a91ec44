/*
 * Builds the delegate's parameter list, sends the framework's parameter-change entry on to the
 * plug-in's index-only hook, gives bounds-checked access to parameters, and clamps editor sizes
 * into stored limits.
 */
#include "IEditorDelegate.h"

#include <algorithm>

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams) {
  // A negative count reserves nothing, and the loop adds nothing.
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

void IEditorDelegate::SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi) {
  // Each pair is ordered before storing, so SetSizeConstraints(800, 400, ...) keeps min 400 and
  // max 800.
  mMinWidth = std::min(widthLo, widthHi);
  mMaxWidth = std::max(widthLo, widthHi);
  mMinHeight = std::min(heightLo, heightHi);
  mMaxHeight = std::max(heightLo, heightHi);
}

void IEditorDelegate::ConstrainEditorResize(int& width, int& height) const {
  // Until SetSizeConstraints runs, every limit is 0, so any size clamps to 0.
  width = std::clamp(width, mMinWidth, mMaxWidth);
  height = std::clamp(height, mMinHeight, mMaxHeight);
}

}  // namespace iplug
