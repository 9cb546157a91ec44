/*
 * Implements the base control's default pointer handlers, its value rules and the path from a
 * change at the control to the host. SetValueFromUserInput clamps through SetValue, then
 * SetDirty(true) sends the value through the delegate, updates peer controls and runs the action.
 * Delegate values go through SetValueFromDelegate, which only marks for drawing, so nothing is
 * sent back.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IGEditorDelegate.h"
#include "IGraphics.h"

namespace iplug::igraphics {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
    : mRECT(bounds), mParamIdx(paramIdx), mActionFunction(std::move(action)) {}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  if (mDblAsSingleClick) OnMouseDown(x, y, mod);
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

// The dirty flag is set only when the hover state changes, so repeated moves over the control do
// not redraw it.
void IControl::OnMouseOver(float, float, const IMouseMod&) {
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    mDirty = true;
  }
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    mDirty = true;
  }
}

void IControl::SetValue(double normalizedValue) {
  // std::clamp would return NaN unchanged, so NaN is dropped here and the old value kept.
  if (std::isnan(normalizedValue)) return;
  mValue = std::clamp(normalizedValue, 0.0, 1.0);
}

void IControl::SetValueFromDelegate(double normalizedValue) {
  const double before = mValue;
  SetValue(normalizedValue);
  // The comparison is made after clamping: 1.2 arriving while the value is already 1.0 changes
  // nothing and draws nothing.
  if (mValue != before) SetDirty(false);
}

void IControl::SetValueFromUserInput(double normalizedValue) {
  SetValue(normalizedValue);
  SetDirty(true);
}

void IControl::SetDirty(bool triggerAction) {
  mDirty = true;
  if (!triggerAction) return;
  // A control bound to no parameter, or not yet attached, skips the host and the peers but still
  // runs its action.
  if (mParamIdx > kNoParameter && mDelegate) {
    mDelegate->SendParameterValueFromUI(mParamIdx, mValue);
    if (mGraphics) mGraphics->UpdatePeers(this);
  }
  if (mActionFunction) mActionFunction(this);
}

const IParam* IControl::GetParam() const {
  return mDelegate ? mDelegate->ParamAt(mParamIdx) : nullptr;
}

void IControl::Attach(IGraphics* graphics, IGEditorDelegate* delegate, int tag,
                      const std::string& group) {
  mGraphics = graphics;
  mDelegate = delegate;
  mTag = tag;
  mGroup = group;
  OnAttached();
}

void ShowValueBubbleAbove(IControl* caller) {
  IGraphics* g = caller ? caller->GetUI() : nullptr;
  const IParam* param = caller ? caller->GetParam() : nullptr;
  // Does nothing for a null caller, a caller without graphics object, or one without a parameter.
  if (!g || !param) return;
  std::string text = param->DisplayText();
  const char* label = param->Label();
  if (label && *label) text += std::string(" ") + label;
  const IRECT& bounds = caller->GetRECT();
  g->ShowBubble(caller, (bounds.L + bounds.R) * 0.5f, bounds.T, text, EDirection::Vertical,
                IRECT(0.0f, 0.0f, 50.0f, 20.0f), g->CapturingTouch(caller));
}

}  // namespace iplug::igraphics
