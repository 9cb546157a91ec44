/*
 * Connects the host's editor lifecycle to a graphics object. Opening builds one through the
 * plug-in's factory, applies any remembered size, opens the platform window and pushes every
 * parameter's value to the new controls. Closing records the size and scale, then destroys the
 * object. The remembered width, height and scale are shared by closing, opening and the
 * saved-state pair, so a state restored while the editor is closed takes effect at the next open.
 */
#include "IGEditorDelegate.h"

#include <cstdint>

#include "IGraphics.h"

namespace iplug::igraphics {

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() = default;

IGraphics* IGEditorDelegate::InvokeGraphicsFactory() {
  if (!mGraphicsFactory) return nullptr;
  return mGraphicsFactory();
}

void IGEditorDelegate::InvokeEditorLayout(IGraphics* graphics) {
  if (mEditorLayout) mEditorLayout(graphics);
}

void* IGEditorDelegate::OpenEditorWindow(void* parent) {
  // Records whether this call created the graphics object, so that only an object made here is
  // discarded on failure; one that already existed survives.
  const bool madeHere = !mGraphics;
  if (madeHere) {
    mGraphics.reset(InvokeGraphicsFactory());
    if (!mGraphics) return nullptr;
    // A zero in any remembered value (the initial 0, 0, 0.0 or a restored state holding zeros)
    // skips the resize, so the factory's own size stands. The call passes false because no window
    // exists yet.
    if (mRememberedWidth != 0 && mRememberedHeight != 0 && mRememberedScale != 0.0f)
      mGraphics->SetEditorSize(mRememberedWidth, mRememberedHeight, mRememberedScale, false);
  }
  void* window = nullptr;
  try {
    window = mGraphics->OpenPlatformWindow(parent);
  } catch (...) {
    if (madeHere) mGraphics.reset();
    throw;
  }
  if (!window) {
    if (madeHere) mGraphics.reset();
    return nullptr;
  }
  // This must follow OpenPlatformWindow: the layout that creates the controls runs inside it, so
  // earlier there would be no controls to receive the values.
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueToEditor(i, ParamAt(i)->GetNormalized(), true);
  return window;
}

void IGEditorDelegate::CloseEditorWindow() {
  if (!mGraphics) return;
  // Read before CloseWindow and reset, because the object is gone afterwards; the next
  // OpenEditorWindow or WriteEditorState uses these values.
  mRememberedWidth = mGraphics->Width();
  mRememberedHeight = mGraphics->Height();
  mRememberedScale = mGraphics->GetDrawScale();
  mGraphics->CloseWindow();
  mGraphics.reset();
}

void IGEditorDelegate::SendParameterValueToEditor(int paramIdx, double value, bool normalized) {
  if (!mGraphics) return;
  const IParam* param = ParamAt(paramIdx);
  if (!param) return;
  mGraphics->SetControlValuesFromDelegate(paramIdx,
                                          normalized ? value : param->ToNormalized(value));
}

bool IGEditorDelegate::WriteEditorState(ChunkBuffer& chunk) const {
  const int32_t width = mGraphics ? mGraphics->Width() : mRememberedWidth;
  const int32_t height = mGraphics ? mGraphics->Height() : mRememberedHeight;
  const float scale = mGraphics ? mGraphics->GetDrawScale() : mRememberedScale;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  return true;
}

int IGEditorDelegate::ReadEditorState(const ChunkBuffer& chunk, int startPos) {
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  int pos = chunk.Get(&width, startPos);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);
  // An open editor gets true, so its existing window is resized as well. A state with any zero is
  // ignored here, whereas a closed editor stores it and then skips it at the next open.
  if (mGraphics) {
    if (width != 0 && height != 0 && scale != 0.0f)
      mGraphics->SetEditorSize(width, height, scale, true);
  } else {
    mRememberedWidth = width;
    mRememberedHeight = height;
    mRememberedScale = scale;
  }
  return pos;
}

}  // namespace iplug::igraphics
