#pragma once
// The controls of the graphics layer that the editor uses: filmstrip image, knob and switch, the
// corner handle that scales the editor, and the value bubble.
//
// Threads: the editor thread, like every control.

#include <cstdint>
#include <string>

#include "Bitmap.h"
#include "IControl.h"

namespace iplug::igraphics {

// A control drawn from a filmstrip image. For a value v (0..1) and N frames the frame shown is
// the integer part of 0.5 + v * (N - 1), limited to 0..N-1, drawn centred in the control's
// rectangle.
class IBitmapBase {
 public:
  explicit IBitmapBase(const BitmapHandle& bitmap) : mBitmap(bitmap) {}
  const BitmapHandle& GetBitmap() const { return mBitmap; }
  static int FrameForValue(double value, int nFrames);

 protected:
  void DrawBitmapFrame(IGraphics& g, const IRECT& bounds, double value) const;
  BitmapHandle mBitmap;
};

// The rectangle of a filmstrip control at (x, y): one frame of the image.
IRECT FrameRect(float x, float y, const BitmapHandle& bitmap);

// An image, optionally bound to a parameter whose value picks the frame.
class IBitmapControl : public IControl, public IBitmapBase {
 public:
  IBitmapControl(float x, float y, const BitmapHandle& bitmap, int paramIdx = kNoParameter);
  void Draw(IGraphics& g) override;
};

// A knob drawn from a filmstrip. A drag of dY units (positive downward) along the direction
// changes the value by -dY / (height along the direction) / gearing, the gearing ten times finer
// while Shift or Ctrl is held, limited to 0..1 after every move; each wheel notch adds 0.01
// (0.001 with Shift or Ctrl). The pointer is hidden while the knob is held.
class IBKnobControl : public IControl, public IBitmapBase {
 public:
  static constexpr double kDefaultGearing = 4.0;
  static constexpr double kFineFactor = 10.0;
  static constexpr double kWheelStep = 0.01;
  static constexpr double kFineWheelStep = 0.001;

  IBKnobControl(float x, float y, const BitmapHandle& bitmap, int paramIdx,
                EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  bool IsDragging() const { return mDragging; }

 private:
  EDirection mDirection;
  double mGearing;
  bool mDragging = false;
};

// A switch drawn from a filmstrip of N frames: each press adds 1 / (N - 1) to the value, a
// result above 1.001 becoming 0; a double click counts as one more press.
class IBSwitchControl : public IControl, public IBitmapBase {
 public:
  IBSwitchControl(float x, float y, const BitmapHandle& bitmap, int paramIdx = kNoParameter);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};

// The corner handle: the square of `size` window points (units times the draw scale) in the
// editor's bottom-right corner, drawn as its lower-right triangle in the normal, mouse-over or
// drag colour. In scale mode a drag sets the draw scale to the scale at the press times the
// pointer's distance from the top-left corner over that distance at the press (limited by the
// graphics object); in size mode it sets the unit size instead. A double click returns to draw
// scale 1.0 (size mode: the size at creation).
class ICornerResizerControl : public IControl {
 public:
  ICornerResizerControl(float size, const IColor& color, const IColor& mouseOverColor,
                        const IColor& dragColor);
  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  // Recomputes the square for the graphics object's current size and draw scale.
  void OnResize() override;
  void OnAttached() override { OnResize(); }

  float GetSize() const { return mSize; }
  bool IsDragging() const { return mDragging; }
  // The colour it draws now.
  const IColor& CurrentColor() const;

 private:
  float mSize;
  IColor mColor;
  IColor mMouseOverColor;
  IColor mDragColor;
  bool mDragging = false;
  // At the press: window points from the top-left corner, the draw scale, and the unit size.
  float mPressDistance = 0.0f;
  float mPressScale = 1.0f;
  float mPressX = 0.0f;
  float mPressY = 0.0f;
  int mPressWidth = 0;
  int mPressHeight = 0;
  int mInitialWidth = 0;
  int mInitialHeight = 0;
};

// The value bubble: a callout box with curved corners (radius 5), opaque white with an opaque
// black outline, showing a text in its style, pointing at the control that showed it. Hidden
// until shown; never hit by the pointer. Once shown it fades in, stays while its caller is held
// and for kHoldMs after the last show or release, then fades out.
class IBubbleControl : public IControl {
 public:
  static constexpr float kCornerRadius = 5.0f;
  static constexpr float kPadX = 15.0f;         // left and right of the content
  static constexpr float kPadY = 10.0f;         // above and below
  static constexpr float kArrowSize = 6.0f;     // the tip, inside the padding next to the caller
  static constexpr float kOutlineWidth = 1.0f;  // centred on the box's edge
  static constexpr uint64_t kFadeInMs = 100;
  static constexpr uint64_t kHoldMs = 1000;
  static constexpr uint64_t kFadeOutMs = 250;

  explicit IBubbleControl(const IText& text, const IColor& fill = COLOR_WHITE,
                          const IColor& outline = COLOR_BLACK, float cornerRadius = kCornerRadius);
  void Draw(IGraphics& g) override;

  // Shows str for caller: anchored at (x, y) with the placement rule of IGraphics::ShowBubble.
  void Show(IControl* caller, float x, float y, const std::string& str, EDirection dir,
            const IRECT& minimumContentBounds, int touchID);
  // Advances the fade to time nowMs; marks the bubble for drawing while it changes.
  void Animate(uint64_t nowMs);

  const IText& GetText() const { return mText; }
  const IColor& GetFillColor() const { return mFill; }
  const IColor& GetOutlineColor() const { return mOutline; }
  float GetCornerRadius() const { return mCornerRadius; }
  const std::string& GetString() const { return mString; }
  IControl* GetCaller() const { return mCaller; }
  int GetTouchID() const { return mTouchID; }
  bool IsVisible() const { return mOpacity > 0.0f || mShowing; }
  float GetOpacity() const { return mOpacity; }
  bool PlacedAbove() const { return mAbove; }
  // What its drawing covers at its rectangle: the outline reaches half its width beyond it.
  IRECT GetDrawnArea() const { return mRECT.GetPadded(0.5f * kOutlineWidth); }
  // The area last drawn (units); empty while hidden.
  const IRECT& LastDrawnRect() const { return mLastDrawn; }

 private:
  IText mText;
  IColor mFill;
  IColor mOutline;
  float mCornerRadius;
  std::string mString;
  IControl* mCaller = nullptr;
  int mTouchID = 0;
  bool mAbove = true;
  bool mShowing = false;
  uint64_t mShownAt = 0;
  uint64_t mHoldUntil = 0;
  float mOpacity = 0.0f;
  IRECT mLastDrawn;
};

}  // namespace iplug::igraphics
