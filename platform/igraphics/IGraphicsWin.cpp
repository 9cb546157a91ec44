/*
 * Runs the Windows editor window. Opening registers a window class shared by the module's editors
 * and creates a child window that carries a pointer to this object; closing undoes both. The
 * static WndProc routes pointer, wheel and touch messages to HandleMessage, which converts them to
 * unit coordinates for the IGraphics handlers. A window timer calls OnDisplayTimer, which merges
 * the dirty rectangles into whole-pixel regions and has IGraphics draw them into mSurface through
 * PrepareRegion and the drawing overrides. It then presents each region to the window. Every
 * drawing call scales its units by PixelScale before reaching the surface.
 */
#include "IGraphicsWin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include "FontStore.h"
#include "WinScreen.h"

namespace iplug::igraphics {

namespace {

// Open windows of the class per module: the class is registered with the first and unregistered
// with the last.
std::mutex& ClassMutex() {
  static std::mutex mutex;
  return mutex;
}
// Counts the editors whose OpenPlatformWindow got past class registration; it is read and changed
// only under ClassMutex.
int& ClassUsers() {
  static int users = 0;
  return users;
}

// Replaces every two rectangles that overlap by their union, until none overlap.
void MergeOverlapping(std::vector<IRECT>& rects) {
  // Restarting from 0 after each merge handles chains. With (0,0,10,10), (20,0,30,10) and
  // (5,5,25,8), the first meets the third to give (0,0,25,10), which now meets the second to give
  // (0,0,30,10). Rectangles that only share an edge do not intersect, so they stay apart.
  for (size_t i = 0; i < rects.size();) {
    size_t j = i + 1;
    while (j < rects.size() && !rects[i].Intersects(rects[j])) ++j;
    if (j == rects.size()) {
      ++i;
      continue;
    }
    rects[i] = rects[i].Union(rects[j]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
    i = 0;  // the grown one may now meet an earlier one
  }
}

// Only the two buttons, Shift and Ctrl come from the message's key state; A and touchID keep their
// defaults.
IMouseMod ModifiersFrom(WPARAM wParam) {
  IMouseMod mod;
  const auto keys = GET_KEYSTATE_WPARAM(wParam);
  mod.L = (keys & MK_LBUTTON) != 0;
  mod.R = (keys & MK_RBUTTON) != 0;
  mod.S = (keys & MK_SHIFT) != 0;
  mod.C = (keys & MK_CONTROL) != 0;
  return mod;
}

}  // namespace

IGraphicsWin::IGraphicsWin(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
    : IGraphics(dlg, width, height, fps, scale) {
  // An fps of 0 or below counts as 60. At 60 fps the period is 16 ms, under kShortestFrameMs, so
  // the timer gets kShortTimerMs. At 30 fps it gets 33 ms.
  const int frameMs = 1000 / (fps > 0 ? fps : 60);
  mTimerIntervalMs = frameMs < kShortestFrameMs ? kShortTimerMs : frameMs;
}

IGraphicsWin::~IGraphicsWin() {
  if (mWnd) CloseWindow();
}

void* IGraphicsWin::OpenPlatformWindow(void* parent) {
  HWND parentWnd = static_cast<HWND>(parent);
  // An invalid parent returns before the class count is touched, so there is nothing to undo.
  if (!IsWindow(parentWnd)) return nullptr;
  {
    const std::lock_guard<std::mutex> lock(ClassMutex());
    if (ClassUsers() == 0) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS | CS_OWNDC;
      wc.lpfnWndProc = &IGraphicsWin::WndProc;
      wc.hInstance = mHInstance;
      wc.lpszClassName = kWindowClassName;
      // On failure the count is not raised and mClassRegistered stays false, so CloseWindow will
      // not drop a hold this object never took.
      if (!RegisterClassA(&wc)) return nullptr;
    }
    ++ClassUsers();
    mClassRegistered = true;
  }
  // Passing this as the creation parameter lets WndProc store it at WM_CREATE. Until mWnd is
  // assigned, WndProc hands every message to DefWindowProcA.
  mWnd = CreateWindowExA(0, kWindowClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                         PixelWidth(), PixelHeight(), parentWnd, nullptr, mHInstance, this);
  if (!mWnd) {
    // Releases this object's hold on the class, which unregisters it when no other editor uses it.
    CloseWindow();
    return nullptr;
  }
  const UINT dpi = GetDpiForWindow(mWnd);
  // Integer division truncates: 120 DPI gives 1 and 192 gives 2.
  SetScreenScale(dpi ? static_cast<float>(dpi / 96) : 1.0f);
  // Must follow the scale change so that the surface and the window take the pixel size at the new
  // screen scale.
  PlatformResize();
  RunLayout();
  if (MultiTouchEnabled() && HasTouchInput()) mTouchRegistered = RegisterTouchWindow(mWnd, 0);
  SetAllControlsDirty();
  // Started last, once the surface is sized and everything is marked, so the first tick draws the
  // whole editor.
  SetTimer(mWnd, kDisplayTimerId, static_cast<UINT>(mTimerIntervalMs), &IGraphicsWin::TimerProc);
  return mWnd;
}

void IGraphicsWin::CloseWindow() {
  ReleaseAllCaptures();
  if (mCursorHidden) HideMouseCursor(false);
  if (mWnd) {
    KillTimer(mWnd, kDisplayTimerId);
    if (mTouchRegistered) UnregisterTouchWindow(mWnd);
    mTouchRegistered = false;
    HWND wnd = mWnd;
    // mWnd is cleared before DestroyWindow because WndProc and TimerProc compare it with the
    // handle. Any message sent during destruction therefore goes to the default handling.
    mWnd = nullptr;
    korvo_win::PresentWindowPixels(wnd, 0, 0, nullptr);
    SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
    DestroyWindow(wnd);
  }
  if (mClassRegistered) {
    const std::lock_guard<std::mutex> lock(ClassMutex());
    mClassRegistered = false;
    if (--ClassUsers() == 0) UnregisterClassA(kWindowClassName, mHInstance);
  }
  // Frees the pixels; the next opening sizes the surface again through PlatformResize.
  mSurface.Resize(0, 0);
}

void IGraphicsWin::PlatformResize() {
  // The surface can be sized before the window exists; the window follows only once it is open.
  mSurface.Resize(PixelWidth(), PixelHeight());
  if (mWnd)
    SetWindowPos(mWnd, nullptr, 0, 0, PixelWidth(), PixelHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void IGraphicsWin::HideMouseCursor(bool hide) {
  // ShowCursor keeps a display counter, so repeating the current state is skipped to keep each
  // hide matched by one show.
  if (hide == mCursorHidden) return;
  mCursorHidden = hide;
  ShowCursor(hide ? FALSE : TRUE);
}

float IGraphicsWin::ToUnits(int pixels) const {
  return static_cast<float>(pixels) / PixelScale();
}

void IGraphicsWin::OnDisplayTimer(uint64_t nowMs) {
  Animate(nowMs);
  std::vector<IRECT> marked;
  // IsDirty fills marked with the dirty rectangles in units. When it returns false, nothing is
  // drawn or presented.
  if (!IsDirty(marked)) return;
  // The marked rectangles grown to whole pixels of the surface; those that then overlap are
  // drawn as one. Everything that meets a region's whole pixels is redrawn inside it.
  std::vector<IRECT> regions;
  const IRECT surface(0.0f, 0.0f, static_cast<float>(mSurface.Width()),
                      static_cast<float>(mSurface.Height()));
  for (const IRECT& r : marked) {
    // At pixel scale 1.5, units (1,1,3,3) become pixels (1.5,1.5,4.5,4.5), then grow to (1,1,5,5).
    const IRECT pixels = ToPixels(r).GetPixelAligned().Intersect(surface);
    if (!pixels.Empty()) regions.push_back(pixels);
  }
  MergeOverlapping(regions);
  std::vector<IRECT> units;
  // Converted back to units so that Draw covers exactly the whole-pixel region. At scale 1.5,
  // pixels (1,1,5,5) become about (0.67,0.67,3.33,3.33).
  for (const IRECT& r : regions) units.push_back(r.GetScaled(1.0f / PixelScale()));
  Draw(units);
  mSurface.ClearClip();
  // With no window open, the surface keeps what was drawn but nothing is presented.
  if (!mWnd) return;
  // Only what was drawn goes to the window.
  const size_t stride = static_cast<size_t>(mSurface.Width()) * 4;
  for (const IRECT& r : regions) {
    // Regions hold whole numbers inside the surface, so these casts lose nothing.
    const RECT rect{static_cast<LONG>(r.L), static_cast<LONG>(r.T), static_cast<LONG>(r.R),
                    static_cast<LONG>(r.B)};
    // stride is one surface row in bytes at 4 per pixel, and first is the region's top-left pixel.
    const uint8_t* first = mSurface.Pixels() + static_cast<size_t>(rect.top) * stride +
                           static_cast<size_t>(rect.left) * 4;
    korvo_win::PresentWindowRect(mWnd, mSurface.Width(), mSurface.Height(), rect, first, stride);
  }
}

void IGraphicsWin::PrepareRegion(const IRECT& region) {
  mSurface.SetClip(ToPixels(region));
  mSurface.Clear(COLOR_TRANSPARENT);
}

void CALLBACK IGraphicsWin::TimerProc(HWND hWnd, UINT, UINT_PTR id, DWORD time) {
  auto* self = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  // Ticks for a handle other than the open window, or for another timer id, are ignored.
  if (self && self->mWnd == hWnd && id == kDisplayTimerId) self->OnDisplayTimer(time);
}

LRESULT CALLBACK IGraphicsWin::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    // lpCreateParams is the object pointer that OpenPlatformWindow passed to CreateWindowExA.
    SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return 0;
  }
  auto* self = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  if (!self || self->mWnd != hWnd) return DefWindowProcA(hWnd, msg, wParam, lParam);
  return self->HandleMessage(msg, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Read for every message, though only the pointer messages use them.
  const float x = ToUnits(GET_X_LPARAM(lParam));
  const float y = ToUnits(GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The window keeps the pointer until the release; drags count from here.
      SetCapture(mWnd);
      mLastX = x;
      mLastY = y;
      if (msg == WM_LBUTTONDOWN)
        OnMouseDown(x, y, ModifiersFrom(wParam));
      else
        OnMouseDblClick(x, y, ModifiersFrom(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      const IMouseMod mod = ModifiersFrom(wParam);
      // A move counts as a drag only while the left button is down and this window holds the
      // capture taken at the press; any other move is a hover.
      if (mod.L && GetCapture() == mWnd) {
        const float dX = x - mLastX;
        const float dY = y - mLastY;
        mLastX = x;
        mLastY = y;
        OnMouseDrag(x, y, dX, dY, mod);
        // A drag may have rescaled the window: keep the last position in the new units.
        mLastX = ToUnits(GET_X_LPARAM(lParam));
        mLastY = ToUnits(GET_Y_LPARAM(lParam));
      } else {
        OnMouseOver(x, y, mod);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == mWnd) ReleaseCapture();
      OnMouseUp(x, y, ModifiersFrom(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      // Whole notches only: a delta under one notch moves nothing.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // With WHEEL_DELTA of 120, a delta of 240 gives 2 and -60 gives 0, because the division
      // rounds toward zero.
      OnMouseWheel(x, y, ModifiersFrom(wParam), static_cast<float>(notches));
      return 0;
    }
    case WM_MOUSELEAVE:
      OnMouseOut();
      return 0;
    case WM_TOUCH:
      // The low word of wParam is the number of touch points, and lParam is the handle that
      // HandleTouch closes.
      HandleTouch(LOWORD(wParam), reinterpret_cast<HTOUCHINPUT>(lParam));
      return 0;
    default:
      return DefWindowProcA(mWnd, msg, wParam, lParam);
  }
}

void IGraphicsWin::HandleTouch(UINT count, HTOUCHINPUT input) {
  std::vector<TOUCHINPUT> points(count);
  if (count > 0 && GetTouchInputInfo(input, count, points.data(), sizeof(TOUCHINPUT))) {
    for (const TOUCHINPUT& point : points) {
      // Touch coordinates come in hundredths of a pixel: 15000 at scale 1.5 is 150 pixels, or 100
      // units.
      const float x = static_cast<float>(point.x) / 100.0f / PixelScale();
      const float y = static_cast<float>(point.y) / 100.0f / PixelScale();
      IMouseMod mod;
      mod.L = true;
      mod.touchID = static_cast<int>(point.dwID) + 1;  // 0 is the mouse's
      if (point.dwFlags & TOUCHEVENTF_DOWN) {
        // Recording the start gives the first move a delta.
        mTouchLast[mod.touchID] = {x, y};
        OnMouseDown(x, y, mod);
      } else if (point.dwFlags & TOUCHEVENTF_MOVE) {
        const auto last = mTouchLast.find(mod.touchID);
        // A move from a touch whose press was never seen is dropped, since it has no last
        // position.
        if (last == mTouchLast.end()) continue;
        const float dX = x - last->second.first;
        const float dY = y - last->second.second;
        last->second = {x, y};
        OnMouseDrag(x, y, dX, dY, mod);
      } else if (point.dwFlags & TOUCHEVENTF_UP) {
        mTouchLast.erase(mod.touchID);
        OnMouseUp(x, y, mod);
      }
    }
  }
  // The handle is closed whether or not the points could be read, including for a count of 0.
  CloseTouchInputHandle(input);
}

void IGraphicsWin::DrawBitmap(const BitmapHandle& bitmap, const IRECT& dest, int frame,
                              float opacity) {
  const APIBitmap* image = bitmap.GetAPIBitmap();
  if (!image || bitmap.N() < 1) return;
  const int n = bitmap.N();
  // With 4 frames, frame 7 draws frame 3 and -1 draws frame 0.
  frame = std::clamp(frame, 0, n - 1);
  int srcX = 0;
  int srcY = 0;
  int srcW = image->GetWidth();
  int srcH = image->GetHeight();
  if (bitmap.GetFramesAreHorizontal()) {
    // Integer division drops any leftover columns. A 400-wide strip of 4 frames gives 100-pixel
    // frames, so frame 3 starts at 300.
    srcW /= n;
    srcX = frame * srcW;
  } else {
    srcH /= n;
    srcY = frame * srcH;
  }
  mSurface.DrawBitmap(*image, srcX, srcY, srcW, srcH, ToPixels(dest), opacity);
}

void IGraphicsWin::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                                 float opacity) {
  // Radius and thickness are lengths in units, so they scale with the rectangle.
  mSurface.FillRoundRect(ToPixels(bounds), color, cornerRadius * PixelScale(), opacity);
}

void IGraphicsWin::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                                 float thickness, float opacity) {
  mSurface.DrawRoundRect(ToPixels(bounds), color, cornerRadius * PixelScale(),
                         thickness * PixelScale(), opacity);
}

void IGraphicsWin::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2,
                                float x3, float y3, float opacity) {
  const float s = PixelScale();
  mSurface.FillTriangle(x1 * s, y1 * s, x2 * s, y2 * s, x3 * s, y3 * s, color, opacity);
}

void IGraphicsWin::DrawText(const IText& text, const std::string& str, const IRECT& bounds,
                            float opacity) {
  mSurface.DrawText(FindFont(text.mFont), text.mSize * PixelScale(), text.mFGColor,
                    ToPixels(bounds), text.mAlign, text.mVAlign, str, opacity);
}

IRECT IGraphicsWin::MeasureText(const IText& text, const std::string& str) const {
  const Font* font = FindFont(text.mFont);
  // An unknown font measures as an empty rectangle at the origin.
  if (!font) return IRECT();
  // In units, with no PixelScale applied: the width and the ascent minus descent at mSize.
  return IRECT(0.0f, 0.0f, font->MeasureWidth(str, text.mSize),
               font->Ascent(text.mSize) - font->Descent(text.mSize));
}

}  // namespace iplug::igraphics
