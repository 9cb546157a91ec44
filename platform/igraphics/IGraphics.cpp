/*
 * Holds the editor's unit-space size and scales and owns three groups of drawables: the control
 * list, the optional corner handle and the bubbles. Resizing, dirty marking and drawing walk those
 * groups in that order; hit testing checks the handle and then the list. Pointer events are routed
 * through a map from touch ID to captured control. Capturing a bound control begins a host gesture
 * through the delegate and releasing it ends it, so each Begin is paired with an End. Size changes
 * pass through the delegate's limits and are reported back to it.
 */
#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "FontStore.h"
#include "IControls.h"
#include "IGEditorDelegate.h"

namespace iplug::igraphics {

// The scale limits are fixed relative to the initial scale (1.0 gives 0.5 to 2.0) and do not move
// when the draw scale changes later.
IGraphics::IGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
    : mDelegate(dlg),
      mWidth(width),
      mHeight(height),
      mFPS(fps),
      mDrawScale(scale),
      mMinScale(scale * 0.5f),
      mMaxScale(scale * 2.0f) {}

// Bubbles, the corner handle and the controls go before the image cache their handles name (the
// members' reverse order).
IGraphics::~IGraphics() = default;

int IGraphics::WindowWidth() const {
  // lround rounds halves away from zero: 333 units at draw scale 1.5 is 499.5, which gives 500.
  return static_cast<int>(std::lround(static_cast<float>(mWidth) * mDrawScale));
}

int IGraphics::WindowHeight() const {
  return static_cast<int>(std::lround(static_cast<float>(mHeight) * mDrawScale));
}

int IGraphics::PixelWidth() const {
  // Example: 400 units at draw scale 1.5 on screen scale 2 gives 1200 pixels.
  return static_cast<int>(std::lround(static_cast<float>(mWidth) * mDrawScale * mScreenScale));
}

int IGraphics::PixelHeight() const {
  return static_cast<int>(std::lround(static_cast<float>(mHeight) * mDrawScale * mScreenScale));
}

void IGraphics::SetEditorSize(int width, int height, float scale, bool needsPlatformResize) {
  mDelegate.ConstrainEditorResize(width, height);
  // This must come before the clamp: std::clamp passes a NaN through unchanged, and NaN never
  // equals mDrawScale, so every call would reapply.
  if (std::isnan(scale)) scale = mDrawScale;
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // The comparison uses the constrained and clamped values, so a request beyond the limits
  // collapses to a no-op when the editor is already at the limit; for example, scale 5.0 with a
  // maximum of 2.0 while the scale is 2.0.
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  mDelegate.SetEditorSize(width, height);
  // OpenEditorWindow passes false because no window exists yet; ReadEditorState passes true.
  if (needsPlatformResize && WindowIsOpen()) PlatformResize();
  for (const auto& control : mControls) control->OnResize();
  if (mCornerResizer) mCornerResizer->OnResize();
  for (const auto& bubble : mBubbles) bubble->OnResize();
  SetAllControlsDirty();
  if (WindowIsOpen()) mDelegate.EditorResizeFromUI(WindowWidth(), WindowHeight());
}

void IGraphics::SetScreenScale(float scale) {
  // Flooring, then raising to at least 1: 1.5 gives 1, 2.25 gives 2, and 0.8 gives 1. FetchBitmap
  // passes this value to the image cache.
  mScreenScale = std::max(1.0f, std::floor(scale));
  SetAllControlsDirty();
}

IControl* IGraphics::AddControl(IControl* control, int tag, const std::string& group) {
  // Wrapping before push_back means a throw while the vector grows still frees the control; Attach
  // runs only once it is in the list.
  std::unique_ptr<IControl> owned(control);  // freed should the list fail to grow
  mControls.push_back(std::move(owned));
  control->Attach(this, &mDelegate, tag, group);
  return control;
}

void IGraphics::AddCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                                 const IColor& mouseOverColor, const IColor& dragColor,
                                 float size) {
  auto handle = std::make_unique<ICornerResizerControl>(size, color, mouseOverColor, dragColor);
  // When a handle exists, the new one is destroyed at return, and the mode and layout flag are
  // left unchanged as well.
  if (mCornerResizer) return;  // the new handle goes; the old one stays
  mResizerMode = mode;
  mLayoutOnResize = layoutOnResize;
  mCornerResizer = std::move(handle);
  mCornerResizer->Attach(this, &mDelegate, kNoTag, "");
}

void IGraphics::AddBackgroundImage(const std::string& name) {
  const BitmapHandle bitmap = FetchBitmap(name, 1);
  auto background = std::make_unique<IBitmapControl>(0.0f, 0.0f, bitmap);
  background->Attach(this, &mDelegate, kNoTag, "");
  // Inserting at the front makes it drawn first and hit last, but it shifts every existing
  // control's GetControl index by one.
  mControls.insert(mControls.begin(), std::move(background));
}

void IGraphics::AddValueBubble(const IText& text) {
  auto bubble = std::make_unique<IBubbleControl>(text);
  bubble->Attach(this, &mDelegate, kNoTag, "");
  mBubbles.push_back(std::move(bubble));
}

bool IGraphics::HasTouchInput() const {
  return (GetSystemMetrics(SM_DIGITIZER) & NID_MULTI_INPUT) != 0;
}

IControl* IGraphics::GetControl(int index) const {
  if (index < 0 || index >= NControls()) return nullptr;
  return mControls[static_cast<size_t>(index)].get();
}

IBubbleControl* IGraphics::GetBubble(int index) const {
  if (index < 0 || index >= NBubbles()) return nullptr;
  return mBubbles[static_cast<size_t>(index)].get();
}

BitmapHandle IGraphics::FetchBitmap(const std::string& name, int nStates, bool framesAreHorizontal,
                                    int targetScale) {
  return mImageCache.FetchBitmap(GetWinModuleHandle(), mScreenScale, name, nStates,
                                 framesAreHorizontal, targetScale);
}

bool IGraphics::RegisterFont(const std::string& fontID, const std::string& fileNameOrResID) {
  FontStore& store = FontStore::Get();
  // The first registration wins; the later source is not read at all.
  if (store.Find(fontID)) return true;
  const HMODULE module = GetWinModuleHandle();
  // A missing resource, or one that locks to null or has size 0, falls through to reading the same
  // string as a file path.
  if (HRSRC resource = FindResourceA(module, fileNameOrResID.c_str(), "TTF")) {
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, resource)));
    const DWORD size = SizeofResource(module, resource);
    if (bytes && size > 0) return store.Register(fontID, bytes, size);
  }
  std::ifstream file(fileNameOrResID, std::ios::binary);
  if (!file) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  // An empty file fails without registering anything.
  return !bytes.empty() && store.Register(fontID, bytes.data(), bytes.size());
}

const Font* IGraphics::FindFont(const std::string& fontID) const {
  return FontStore::Get().Find(fontID);
}

void IGraphics::SetControlValuesFromDelegate(int paramIdx, double normalizedValue) {
  // An index at or below kNoParameter means the control is bound to nothing.
  if (paramIdx <= kNoParameter) return;
  for (const auto& control : mControls)
    if (control->GetParamIdx() == paramIdx) control->SetValueFromDelegate(normalizedValue);
}

void IGraphics::UpdatePeers(IControl* caller) {
  const int paramIdx = caller->GetParamIdx();
  if (paramIdx <= kNoParameter) return;
  for (const auto& control : mControls)
    if (control.get() != caller && control->GetParamIdx() == paramIdx)
      control->SetValueFromDelegate(caller->GetValue());
}

void IGraphics::ShowBubble(IControl* caller, float x, float y, const std::string& str,
                           EDirection dir, const IRECT& minimumContentBounds, int touchID) {
  if (mBubbles.empty()) return;
  IBubbleControl* bubble = mBubbles.front().get();
  // Without multi-touch, the first bubble serves every caller and every touch.
  if (mMultiTouch) {
    // Each touch has its bubble: the one already showing for it, else one that is free, else a
    // new one in the style of the first.
    IBubbleControl* free = nullptr;
    bubble = nullptr;
    // If several visible bubbles carry touchID, the last one wins; free is the first hidden one.
    for (const auto& b : mBubbles) {
      if (b->IsVisible() && b->GetTouchID() == touchID) bubble = b.get();
      if (!free && !b->IsVisible()) free = b.get();
    }
    if (!bubble) bubble = free;
    // The new bubble copies the first bubble's text, fill, outline and corner radius. It stays in
    // the list, so the bubble count only grows.
    if (!bubble) {
      const IBubbleControl& first = *mBubbles.front();
      auto another = std::make_unique<IBubbleControl>(
          first.GetText(), first.GetFillColor(), first.GetOutlineColor(), first.GetCornerRadius());
      another->Attach(this, &mDelegate, kNoTag, "");
      bubble = another.get();
      mBubbles.push_back(std::move(another));
    }
  }
  bubble->Show(caller, x, y, str, dir, minimumContentBounds, touchID);
  // Animating with the last loop time starts the bubble on the current clock rather than waiting
  // for the next tick.
  bubble->Animate(mNowMs);
}

IControl* IGraphics::GetCapturedControl(int touchID) const {
  const auto found = mCaptures.find(touchID);
  return found == mCaptures.end() ? nullptr : found->second;
}

void IGraphics::ReleaseAllCaptures() {
  while (!mCaptures.empty()) EndCapture(mCaptures.begin()->first);
}

int IGraphics::CapturingTouch(const IControl* control) const {
  for (const auto& [touchID, captured] : mCaptures)
    if (captured == control) return touchID;
  // 0 means both the pointer and nobody, so a caller cannot tell those apart.
  return 0;
}

void IGraphics::SetAllControlsDirty() {
  for (const auto& control : mControls) control->SetDirty(false);
  if (mCornerResizer) mCornerResizer->SetDirty(false);
  for (const auto& bubble : mBubbles) bubble->SetDirty(false);
}

bool IGraphics::IsDirty(std::vector<IRECT>& rects) const {
  rects.clear();
  bool any = false;
  const auto mark = [&](const IControl& c, const IRECT& r) {
    if (!c.IsDirty()) return;
    any = true;
    // Example: a 400-unit-wide editor cuts a control spanning x 380 to 420 down to 380 to 400. A
    // marked control lying wholly outside still makes the result true but adds no rectangle.
    const IRECT cut = r.Intersect(GetBounds());
    if (!cut.Empty()) rects.push_back(cut);
  };
  for (const auto& control : mControls) mark(*control, control->GetRECT());
  if (mCornerResizer) mark(*mCornerResizer, mCornerResizer->GetRECT());
  for (const auto& bubble : mBubbles)
    mark(*bubble, bubble->GetDrawnArea().Union(bubble->LastDrawnRect()));
  return any;
}

bool IGraphics::IsDirty(IRECT& rect) const {
  std::vector<IRECT> rects;
  const bool any = IsDirty(rects);
  rect = IRECT();
  for (const IRECT& r : rects) rect = rect.Union(r);
  return any;
}

void IGraphics::Draw(const std::vector<IRECT>& regions) {
  ++mDrawPasses;
  for (const IRECT& region : regions) {
    PrepareRegion(region);
    // Controls are drawn when they meet the region, whether marked or not; a control meeting two
    // regions is drawn twice.
    const auto drawIfMet = [&](IControl& c, const IRECT& r) {
      if (r.Intersects(region)) c.Draw(*this);
    };
    for (const auto& control : mControls) drawIfMet(*control, control->GetRECT());
    if (mCornerResizer) drawIfMet(*mCornerResizer, mCornerResizer->GetRECT());
    for (const auto& bubble : mBubbles)
      drawIfMet(*bubble, bubble->GetDrawnArea().Union(bubble->LastDrawnRect()));
  }
  // Marks are cleared on every member, including those that met no region.
  for (const auto& control : mControls) control->ClearDirty();
  if (mCornerResizer) mCornerResizer->ClearDirty();
  for (const auto& bubble : mBubbles) bubble->ClearDirty();
}

void IGraphics::Animate(uint64_t nowMs) {
  mNowMs = nowMs;
  for (const auto& bubble : mBubbles) bubble->Animate(nowMs);
}

IControl* IGraphics::GetMouseControl(float x, float y) const {
  // The handle is tested before the list; the list runs in reverse so the control drawn on top
  // wins. Bubbles are never tested.
  if (mCornerResizer && mCornerResizer->IsHit(x, y)) return mCornerResizer.get();
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    if (!(*it)->GetIgnoreMouse() && (*it)->IsHit(x, y)) return it->get();
  return nullptr;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  IControl* control = GetMouseControl(x, y);
  if (!control) return;
  const int paramIdx = control->GetParamIdx();
  // A handler returning true takes the press: no capture, no gesture, and the control sees
  // nothing.
  if (paramIdx > kNoParameter && mHostPressHandler && mHostPressHandler(paramIdx, mod)) return;
  // Capture comes first, so during its own OnMouseDown the control is already the captured one for
  // this touch.
  BeginCapture(mod.touchID, control);
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  IControl* control = GetCapturedControl(mod.touchID);
  if (!control) return;
  control->OnMouseUp(x, y, mod);
  // Ending after OnMouseUp closes the host gesture only after the control's last value change.
  EndCapture(mod.touchID);
}

void IGraphics::BeginCapture(int touchID, IControl* control) {
  // A second press by the same touch without a release first closes the earlier gesture, keeping
  // Begin and End paired.
  EndCapture(touchID);
  mCaptures[touchID] = control;
  if (control->GetParamIdx() > kNoParameter)
    mDelegate.BeginInformHostOfParamChangeFromUI(control->GetParamIdx());
}

void IGraphics::EndCapture(int touchID) {
  const auto found = mCaptures.find(touchID);
  if (found == mCaptures.end()) return;
  // The index is read before erase, because the iterator is invalid afterwards.
  const int paramIdx = found->second->GetParamIdx();
  mCaptures.erase(found);
  if (paramIdx > kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  IControl* control = GetCapturedControl(mod.touchID);
  if (control && (dX != 0.0f || dY != 0.0f)) control->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  IControl* control = GetMouseControl(x, y);
  if (!control) return;
  // Routed through OnMouseDown, so the host press handler is consulted too; the plain double-click
  // path below skips it.
  if (control->GetDblAsSingleClick()) {
    OnMouseDown(x, y, mod);
    return;
  }
  BeginCapture(mod.touchID, control);
  control->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  IControl* control = GetMouseControl(x, y);
  if (!control) return;
  // One notch or several: one gesture.
  const int paramIdx = control->GetParamIdx();
  // Each wheel event is bracketed on its own, however large d is.
  if (paramIdx > kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
  control->OnMouseWheel(x, y, mod, d);
  if (paramIdx > kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (!mHoverTracking) return;
  IControl* control = GetMouseControl(x, y);
  // OnMouseOut fires only on a change of control, whereas OnMouseOver repeats for every move
  // within the same control.
  if (control != mMouseOver && mMouseOver) mMouseOver->OnMouseOut();
  mMouseOver = control;
  if (control) control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
  if (mMouseOver) mMouseOver->OnMouseOut();
  // Clearing the control prevents the next OnMouseOver from sending a second OnMouseOut to it.
  mMouseOver = nullptr;
}

void IGraphics::RunLayout() {
  mDelegate.InvokeEditorLayout(this);
}

}  // namespace iplug::igraphics
