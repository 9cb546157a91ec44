/*
 * Implements the filmstrip, knob, switch, corner-handle and bubble controls. The filmstrip
 * controls pick their frame through FrameForValue in DrawBitmapFrame. Knob and switch report
 * changes through SetValueFromUserInput, which reaches the host as IControl::SetDirty describes.
 * The corner handle records pointer, draw scale and size at the press and derives each drag's
 * editor size or scale from them. The bubble is placed by Show, faded by Animate on the graphics
 * clock and drawn by Draw, which records the area it covered.
 */
#include "IControls.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics {

// --- Filmstrips ---

int IBitmapBase::FrameForValue(double value, int nFrames) {
  // value == value is false only for NaN, which shows the first frame; one frame or none also
  // gives frame 0.
  if (nFrames <= 1 || !(value == value)) return 0;
  // Adding 0.5 rounds to the nearest frame: with 5 frames, 0.6 gives 0.5 + 2.4 = 2.9, frame 2, and
  // 0.65 gives 3.1, frame 3.
  const double position = 0.5 + value * static_cast<double>(nFrames - 1);
  // These two tests catch values far outside 0..1, infinities included, before the cast to int.
  if (!(position < static_cast<double>(nFrames))) return nFrames - 1;
  if (!(position >= 0.0)) return 0;
  return std::clamp(static_cast<int>(position), 0, nFrames - 1);
}

void IBitmapBase::DrawBitmapFrame(IGraphics& g, const IRECT& bounds, double value) const {
  if (!mBitmap.IsValid()) return;
  const float fw = static_cast<float>(mBitmap.FW());
  const float fh = static_cast<float>(mBitmap.FH());
  // The frame keeps its own size and is centred on the rectangle's middle, so it is never
  // stretched.
  const IRECT dest = IRECT::MakeXYWH(bounds.MW() - 0.5f * fw, bounds.MH() - 0.5f * fh, fw, fh);
  g.DrawBitmap(mBitmap, dest, FrameForValue(value, mBitmap.N()));
}

IRECT FrameRect(float x, float y, const BitmapHandle& bitmap) {
  return IRECT::MakeXYWH(x, y, static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH()));
}

IBitmapControl::IBitmapControl(float x, float y, const BitmapHandle& bitmap, int paramIdx)
    : IControl(FrameRect(x, y, bitmap), paramIdx), IBitmapBase(bitmap) {}

void IBitmapControl::Draw(IGraphics& g) {
  DrawBitmapFrame(g, mRECT, GetValue());
}

// --- Knob ---

IBKnobControl::IBKnobControl(float x, float y, const BitmapHandle& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IControl(FrameRect(x, y, bitmap), paramIdx),
      IBitmapBase(bitmap),
      mDirection(direction),
      mGearing(gearing) {}

void IBKnobControl::Draw(IGraphics& g) {
  DrawBitmapFrame(g, mRECT, GetValue());
}

void IBKnobControl::OnMouseDown(float, float, const IMouseMod& mod) {
  mDragging = true;
  // The cursor is hidden only for touch ID 0; other touch IDs leave it shown.
  if (IGraphics* g = GetUI(); g && mod.touchID == 0) g->HideMouseCursor(true);
}

void IBKnobControl::OnMouseUp(float, float, const IMouseMod& mod) {
  // A release without this knob's own press does nothing, so the cursor is shown again only after
  // a press here.
  if (!mDragging) return;
  mDragging = false;
  if (IGraphics* g = GetUI(); g && mod.touchID == 0) g->HideMouseCursor(false);
  // Marks for drawing without sending: each drag step already sent its value.
  SetDirty(false);
}

void IBKnobControl::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod) {
  // On a 100-unit-high vertical knob with gearing 4, dragging 40 units up adds 40 / 100 / 4 = 0.1;
  // with Shift or Ctrl it adds 0.01.
  const double gearing = (mod.S || mod.C) ? mGearing * kFineFactor : mGearing;
  const bool vertical = mDirection == EDirection::Vertical;
  const double travel = vertical ? static_cast<double>(mRECT.H()) : static_cast<double>(mRECT.W());
  const double delta = vertical ? -static_cast<double>(dY) : static_cast<double>(dX);
  // A zero move or a rectangle without extent along the direction is ignored, which keeps the
  // division defined.
  if (delta == 0.0 || !(travel > 0.0)) return;
  SetValueFromUserInput(GetValue() + delta / travel / gearing);
}

void IBKnobControl::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
  if (d == 0.0f) return;
  const double step = (mod.S || mod.C) ? kFineWheelStep : kWheelStep;
  // d counts notches: 3 notches add 0.03, and SetValue limits the sum to 0..1.
  SetValueFromUserInput(GetValue() + static_cast<double>(d) * step);
}

// --- Switch ---

IBSwitchControl::IBSwitchControl(float x, float y, const BitmapHandle& bitmap, int paramIdx)
    : IControl(FrameRect(x, y, bitmap), paramIdx), IBitmapBase(bitmap) {
  mDblAsSingleClick = true;
}

void IBSwitchControl::Draw(IGraphics& g) {
  DrawBitmapFrame(g, mRECT, GetValue());
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&) {
  const int n = mBitmap.N();
  // With 3 frames each press adds 0.5: 0, 0.5, 1.0, then 1.5 wraps to 0. The 0.001 margin keeps a
  // sum just above 1 from rounding from wrapping early. One frame toggles between 0 and 1.
  double value = GetValue() + (n > 1 ? 1.0 / static_cast<double>(n - 1) : 1.0);
  if (value > 1.001) value = 0.0;
  SetValueFromUserInput(value);
}

// --- Corner handle ---

ICornerResizerControl::ICornerResizerControl(float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT()),
      mSize(size),
      mColor(color),
      mMouseOverColor(mouseOverColor),
      mDragColor(dragColor) {}

void ICornerResizerControl::OnResize() {
  const IGraphics* g = GetUI();
  if (!g) return;
  // mSize is in window points; dividing by the draw scale gives units, so 20 points at scale 2 is
  // a 10-unit square.
  const float side = mSize / g->GetDrawScale();
  const float w = static_cast<float>(g->Width());
  const float h = static_cast<float>(g->Height());
  mRECT = IRECT(w - side, h - side, w, h);
  // The first size seen after attachment is the one a double click returns to in size mode.
  if (mInitialWidth == 0) {
    mInitialWidth = g->Width();
    mInitialHeight = g->Height();
  }
  mDirty = true;
}

const IColor& ICornerResizerControl::CurrentColor() const {
  if (mDragging) return mDragColor;
  return mMouseIsOver ? mMouseOverColor : mColor;
}

void ICornerResizerControl::Draw(IGraphics& g) {
  g.FillTriangle(CurrentColor(), mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod&) {
  IGraphics* g = GetUI();
  if (!g) return;
  mDragging = true;
  mPressScale = g->GetDrawScale();
  // The press position is kept in window points, so the drag's distance ratio compares like with
  // like.
  mPressX = x * mPressScale;
  mPressY = y * mPressScale;
  mPressDistance = std::hypot(mPressX, mPressY);
  mPressWidth = g->Width();
  mPressHeight = g->Height();
  mDirty = true;
}

void ICornerResizerControl::OnMouseUp(float, float, const IMouseMod&) {
  mDragging = false;
  mDirty = true;
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&) {
  IGraphics* g = GetUI();
  if (!g || !mDragging) return;
  // The pointer in window points (units at the current draw scale).
  const float px = x * g->GetDrawScale();
  const float py = y * g->GetDrawScale();
  if (g->GetResizerMode() == EUIResizerMode::Scale) {
    // A press exactly at the top-left corner leaves no distance to divide by, so scale drags are
    // ignored.
    if (!(mPressDistance > 0.0f)) return;
    // A press 400 points from the corner at scale 1.0, dragged to 500 points, asks for scale 1.25
    // with the unit size unchanged.
    const float scale = mPressScale * (std::hypot(px, py) / mPressDistance);
    g->SetEditorSize(g->Width(), g->Height(), scale, true);
  } else {
    // The pointer's movement since the press, in units at the press scale and truncated towards
    // zero, is added to the unit size at the press.
    const int w = mPressWidth + static_cast<int>((px - mPressX) / mPressScale);
    const int h = mPressHeight + static_cast<int>((py - mPressY) / mPressScale);
    g->SetEditorSize(w, h, g->GetDrawScale(), true);
  }
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&) {
  IGraphics* g = GetUI();
  if (!g) return;
  if (g->GetResizerMode() == EUIResizerMode::Scale)
    g->SetEditorSize(g->Width(), g->Height(), 1.0f, true);
  else
    g->SetEditorSize(mInitialWidth, mInitialHeight, g->GetDrawScale(), true);
}

// --- Value bubble ---

IBubbleControl::IBubbleControl(const IText& text, const IColor& fill, const IColor& outline,
                               float cornerRadius)
    : IControl(IRECT()), mText(text), mFill(fill), mOutline(outline), mCornerRadius(cornerRadius) {
  mIgnoreMouse = true;
  mDirty = false;
}

void IBubbleControl::Show(IControl* caller, float x, float y, const std::string& str,
                          EDirection dir, const IRECT& minimumContentBounds, int touchID) {
  IGraphics* g = GetUI();
  if (!g) return;
  mCaller = caller;
  mTouchID = touchID;
  mString = str;
  // With padding 15 and 10, a 30 by 12 text and a 50 by 20 minimum give an 80 by 40 box.
  const IRECT textSize = g->MeasureText(mText, str);
  const float contentW = std::max(textSize.W(), minimumContentBounds.W());
  const float contentH = std::max(textSize.H(), minimumContentBounds.H());
  const float w = contentW + 2.0f * kPadX;
  const float h = contentH + 2.0f * kPadY;
  IRECT bounds;
  if (dir == EDirection::Vertical) {
    bounds = IRECT(x - 0.5f * w, y - h, x + 0.5f * w, y);
    mAbove = true;
    // A box crossing the editor's top edge moves below the caller's bottom edge, or below the
    // anchor when there is no caller.
    if (bounds.T < 0.0f) {
      const float below = caller ? caller->GetRECT().B : y;
      bounds = IRECT(x - 0.5f * w, below, x + 0.5f * w, below + h);
      mAbove = false;
    }
  } else {
    // Beside the caller: to its right, vertically centred on y.
    const float right = caller ? caller->GetRECT().R : x;
    bounds = IRECT(right, y - 0.5f * h, right + w, y + 0.5f * h);
    mAbove = true;
  }
  mRECT = bounds;
  // Only a hidden bubble restarts its fade-in; a repeated show keeps the start time and only
  // extends the hold.
  if (!mShowing) mShownAt = g->Now() - static_cast<uint64_t>(mOpacity * float(kFadeInMs));
  mShowing = true;
  mHoldUntil = g->Now() + kHoldMs;
  mDirty = true;
}

void IBubbleControl::Animate(uint64_t nowMs) {
  if (!mShowing && mOpacity <= 0.0f) return;
  IGraphics* g = GetUI();
  // While the caller holds the capture for the bubble's touch, the hold keeps moving forward, so
  // the bubble stays for the whole drag.
  const bool held = g && mCaller && g->GetCapturedControl(mTouchID) == mCaller;
  if (held) mHoldUntil = std::max(mHoldUntil, nowMs + kHoldMs);
  float opacity;
  if (nowMs < mHoldUntil) {
    // A time before mShownAt counts as 0 ms elapsed.
    const uint64_t since = nowMs > mShownAt ? nowMs - mShownAt : 0;
    opacity = since >= kFadeInMs ? 1.0f : float(since) / float(kFadeInMs);
  } else {
    // nowMs is at least mHoldUntil here, so the subtraction cannot wrap; 125 ms after the hold
    // ends the opacity is 0.5.
    const uint64_t since = nowMs - mHoldUntil;
    opacity = since >= kFadeOutMs ? 0.0f : 1.0f - float(since) / float(kFadeOutMs);
    if (opacity <= 0.0f) {
      opacity = 0.0f;
      // At zero the bubble hides and drops its caller, so Animate returns at once until the next
      // Show.
      mShowing = false;
      mCaller = nullptr;
    }
  }
  // Marks for drawing only on a change, so a steady bubble is not redrawn.
  if (opacity != mOpacity) {
    mOpacity = opacity;
    mDirty = true;
  }
}

void IBubbleControl::Draw(IGraphics& g) {
  if (mOpacity <= 0.0f) {
    // An empty last-drawn area tells callers nothing of the bubble is on screen.
    mLastDrawn = IRECT();
    return;
  }
  // The box leaves the arrow's room on the caller's side; the tip points at the anchor.
  IRECT box = mRECT;
  if (mAbove)
    box.B -= kArrowSize;
  else
    box.T += kArrowSize;
  // The tip: an outline triangle from the box's edge to the anchor, and a fill triangle inside it
  // that hides the box's outline where the two meet. dir: +1 pointing down, -1 pointing up.
  const float mx = mRECT.MW();
  const float dir = mAbove ? 1.0f : -1.0f;
  const float edge = mAbove ? box.B : box.T;
  const float tip = mAbove ? mRECT.B : mRECT.T;
  g.FillRoundRect(mFill, box, mCornerRadius, mOpacity);
  g.DrawRoundRect(mOutline, box, mCornerRadius, kOutlineWidth, mOpacity);
  // The outline triangle reaches half a unit into the box and is one unit wider on each side, so
  // after the fill triangle covers the box's edge an outline remains along the arrow.
  g.FillTriangle(mOutline, mx - kArrowSize - 1.0f, edge - 0.5f * dir, mx + kArrowSize + 1.0f,
                 edge - 0.5f * dir, mx, tip, mOpacity);
  g.FillTriangle(mFill, mx - kArrowSize + 0.5f, edge - dir, mx + kArrowSize - 0.5f, edge - dir, mx,
                 tip - 1.5f * dir, mOpacity);
  g.DrawText(mText, mString, box, mOpacity);
  mLastDrawn = GetDrawnArea();
}

}  // namespace iplug::igraphics
