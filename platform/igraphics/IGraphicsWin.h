#pragma once
// The Windows graphics object, headless: a child window of the host's view with a window
// procedure for the pointer and the display timer, drawing in software into an RGBA surface of
// Width() x Height() units at the draw scale times the screen scale (the window's DPI / 96,
// truncated; 1 where no DPI is reported). Each finished drawing pass is presented to the window,
// where the host sees it. Without a vertical-blank wait on this system it draws on a window timer
// of floor(1000 / fps) ms, kShortTimerMs when that is under kShortestFrameMs.
//
// Threads: the editor thread (the one that opens the window and pumps its messages).

#include <cstdint>
#include <map>
#include <utility>

#include "Canvas.h"
#include "IGraphics.h"
#include "windows.h"

namespace iplug::igraphics {

class IGraphicsWin final : public IGraphics {
 public:
  static constexpr UINT_PTR kDisplayTimerId = 2;
  static constexpr const char* kWindowClassName = "IGraphicsWinClass";
  // A frame period shorter than kShortestFrameMs gives the display timer kShortTimerMs.
  static constexpr int kShortestFrameMs = 20;
  static constexpr int kShortTimerMs = 15;

  IGraphicsWin(IGEditorDelegate& dlg, int width, int height, int fps = 60, float scale = 1.0f);
  // Closes a window that is still open.
  ~IGraphicsWin() override;

  // Registers the window class (once for all open editors of the module), creates the child
  // window inside parent (an HWND) at the pixel size, takes the screen scale from its DPI, makes
  // the drawing surface, runs the layout, registers for touch when multi-touch handling is on and
  // the system reports multi-input support, marks everything for drawing and starts the display
  // timer. Returns the HWND; null when parent is not a window or the class cannot be registered.
  void* OpenPlatformWindow(void* parent) override;
  // Stops the timer, shows a hidden pointer again, destroys the window.
  void CloseWindow() override;
  bool WindowIsOpen() const override { return mWnd != nullptr; }
  void PlatformResize() override;
  void HideMouseCursor(bool hide) override;
  HMODULE GetWinModuleHandle() const override { return mHInstance; }

  void DrawBitmap(const BitmapHandle& bitmap, const IRECT& dest, int frame,
                  float opacity = 1.0f) override;
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                     float opacity = 1.0f) override;
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, float thickness,
                     float opacity = 1.0f) override;
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    float opacity = 1.0f) override;
  void DrawText(const IText& text, const std::string& str, const IRECT& bounds,
                float opacity = 1.0f) override;
  IRECT MeasureText(const IText& text, const std::string& str) const override;

  HWND GetHWND() const { return mWnd; }
  int TimerIntervalMs() const { return mTimerIntervalMs; }
  bool TouchRegistered() const { return mTouchRegistered; }
  const Canvas& GetSurface() const { return mSurface; }

  // The module whose resources hold the images and the font, and with which the window class
  // and the window are registered and created; set directly by whoever makes the object.
  HINSTANCE mHInstance = nullptr;

 private:
  // [display timer] Advances the animations and, when anything is marked, draws the marked
  // rectangles (the surface has the window's pixel size from the opening and every resize on) and
  // presents them, and nothing else, to the window.
  void OnDisplayTimer(uint64_t nowMs);
  // The display timer, on the message loop of the editor thread; time: the loop's clock in ms.
  static void CALLBACK TimerProc(HWND hWnd, UINT msg, UINT_PTR id, DWORD time);
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Clips the surface to the region's pixels and clears them.
  void PrepareRegion(const IRECT& region) override;
  // WM_TOUCH: each touch point acts as a pointer of its own (touch ID: its identifier + 1).
  void HandleTouch(UINT count, HTOUCHINPUT input);
  // Pixels to units.
  float ToUnits(int pixels) const;
  float PixelScale() const { return GetDrawScale() * GetScreenScale(); }
  IRECT ToPixels(const IRECT& units) const { return units.GetScaled(PixelScale()); }

  Canvas mSurface;
  HWND mWnd = nullptr;
  int mTimerIntervalMs;
  bool mTouchRegistered = false;
  bool mCursorHidden = false;
  bool mClassRegistered = false;
  float mLastX = 0.0f;
  float mLastY = 0.0f;
  std::map<int, std::pair<float, float>> mTouchLast;  // by touch ID, in units
};

}  // namespace iplug::igraphics
