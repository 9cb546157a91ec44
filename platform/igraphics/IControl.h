#pragma once
// The base of every control of the graphics layer: a rectangle in editor units, an optional bound
// parameter with the control's normalized value, an optional action run after each change made at
// the control, and the pointer entries the graphics object dispatches to it.
//
// Threads: controls live on the editor thread; every entry runs there.

#include <functional>
#include <string>

#include "IGraphicsStructs.h"

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IGraphics;
class IGEditorDelegate;
class IControl;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoTag = -1;

// What a control runs after each change of its value made at the control (drag, wheel, press).
using IActionFunction = std::function<void(IControl*)>;

// The action that shows the value bubble above the control with the bound parameter's display
// text (then a blank and the label, when the label is not empty): anchored at the middle of the
// control's top edge, vertical, with a minimum content of 50 by 20 units.
void ShowValueBubbleAbove(IControl* caller);

class IControl {
 public:
  // bounds in editor units; paramIdx kNoParameter for a control bound to nothing.
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter,
                    IActionFunction action = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Draws the control into g in editor units.
  virtual void Draw(IGraphics& g) = 0;

  // Pointer entries, in editor units. The defaults do nothing; a double click is a press only
  // for controls that say so (IBSwitchControl).
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // d: wheel notches (a wheel delta of 120 each, truncated towards zero), positive away from the
  // user.
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  // After the graphics object changed its size or scale.
  virtual void OnResize() {}
  // After AddControl bound the control to its graphics object.
  virtual void OnAttached() {}
  // Whether the pointer at (x, y) hits the control; its rectangle by default.
  virtual bool IsHit(float x, float y) const { return mRECT.Contains(x, y); }

  // The value from the editor delegate (a host change or the opening): taken and drawn, nobody
  // informed.
  virtual void SetValueFromDelegate(double normalizedValue);
  // A change made at the control: taken, drawn, and reported (see SetDirty).
  void SetValueFromUserInput(double normalizedValue);
  // The control's normalized value, limited to 0..1 (NaN keeps the old value).
  void SetValue(double normalizedValue);
  double GetValue() const { return mValue; }

  // Marks the control for drawing. With triggerAction, after a change at the control: a bound
  // control sends its value to the host through the delegate and hands it to every other control
  // bound to the same parameter; then the action runs.
  void SetDirty(bool triggerAction = true);
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  int GetParamIdx() const { return mParamIdx; }
  // The bound parameter, or null (no parameter, or not yet attached).
  const IParam* GetParam() const;
  int GetTag() const { return mTag; }
  const std::string& GetGroup() const { return mGroup; }
  void SetActionFunction(IActionFunction action) { mActionFunction = std::move(action); }
  const IActionFunction& GetActionFunction() const { return mActionFunction; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  // Whether a double click is handed to OnMouseDown.
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }

  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const { return mDelegate; }

  // [AddControl] Binds the control to its graphics object and delegate, with a tag and a group.
  void Attach(IGraphics* graphics, IGEditorDelegate* delegate, int tag, const std::string& group);

 protected:
  IRECT mRECT;
  int mParamIdx;
  double mValue = 0.0;
  bool mDirty = true;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  bool mDblAsSingleClick = false;

 private:
  IActionFunction mActionFunction;
  IGraphics* mGraphics = nullptr;
  IGEditorDelegate* mDelegate = nullptr;
  int mTag = kNoTag;
  std::string mGroup;
};

}  // namespace iplug::igraphics
