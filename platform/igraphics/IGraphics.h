#pragma once
// The graphics object of an open editor: a space of Width() x Height() editor units shown at a
// draw scale (within half and twice the scale it was created with) times the screen scale; the
// control list, drawn first to last and hit from last to first; beside it the corner handle and
// the value bubbles, drawn after the list in that order; the image cache; the pointer dispatch.
// The platform class (IGraphicsWin) gives it a window and the drawing primitives.
//
// Threads: the editor thread (the host thread that opened the editor) for everything, except
// FetchBitmap and RegisterFont, which lock what they share and may run anywhere.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "IControl.h"
#include "IGraphicsStructs.h"
#include "ImageCache.h"
#include "windows.h"

namespace iplug::igraphics {

class IGEditorDelegate;
class IBubbleControl;
class ICornerResizerControl;
class Font;

// What a drag on the corner handle does.
enum class EUIResizerMode { Scale = 0, Size = 1 };

class IGraphics {
 public:
  // The unit space is width x height; the draw scale starts at `scale`, limited to 0.5 to 2.0
  // times it. fps: the frames per second the window is drawn at.
  IGraphics(IGEditorDelegate& dlg, int width, int height, int fps = 0, float scale = 1.0f);
  // Deletes every control, the corner handle, the value bubbles and the image cache.
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- The window (platform) ---
  // Creates the editor's window inside parent, sets the screen scale, runs the delegate's layout,
  // marks every control for drawing. Returns the window, or null when it could not be made.
  virtual void* OpenPlatformWindow(void* parent) = 0;
  // Closes the window; nothing is drawn afterwards.
  virtual void CloseWindow() = 0;
  virtual bool WindowIsOpen() const = 0;
  // The window takes the new size (window pixels follow from Width, Height and the scales).
  virtual void PlatformResize() = 0;
  virtual void HideMouseCursor(bool hide) = 0;

  // --- Drawing primitives, in editor units (platform) ---
  // Frame `frame` (0-based, along the image's frame direction) of bitmap, drawn into dest.
  virtual void DrawBitmap(const BitmapHandle& bitmap, const IRECT& dest, int frame,
                          float opacity = 1.0f) = 0;
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                             float opacity = 1.0f) = 0;
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                             float thickness, float opacity = 1.0f) = 0;
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                            float y3, float opacity = 1.0f) = 0;
  virtual void DrawText(const IText& text, const std::string& str, const IRECT& bounds,
                        float opacity = 1.0f) = 0;
  // The width and height the text takes, in units.
  virtual IRECT MeasureText(const IText& text, const std::string& str) const = 0;

  // --- Sizes and scales ---
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // Units times the draw scale (the size the host's view is given), rounded.
  int WindowWidth() const;
  int WindowHeight() const;
  // Window pixels: the window size times the screen scale.
  int PixelWidth() const;
  int PixelHeight() const;
  IRECT GetBounds() const { return IRECT(0.0f, 0.0f, float(mWidth), float(mHeight)); }
  int FPS() const { return mFPS; }

  // Applies a size and scale: width and height clamped into the delegate's editor limits, the
  // scale into GetMinScale()..GetMaxScale() (a NaN scale keeps the current one). Nothing happens
  // when the result equals the current size and scale; else they are taken, the delegate learns
  // the editor's new size, the window is resized when needsPlatformResize (and open), every control
  // adapts (OnResize) and everything is marked for drawing.
  void SetEditorSize(int width, int height, float scale, bool needsPlatformResize = true);
  // [platform] The screen scale of the window (whole numbers, at least 1).
  void SetScreenScale(float scale);

  // --- The controls ---
  // Attaches control (taking ownership) with a tag and a group, appends it to the list and
  // returns it.
  IControl* AddControl(IControl* control, int tag = kNoTag, const std::string& group = "");
  // The corner handle: one at most (a later call deletes its new handle and keeps the old).
  void AddCornerResizer(EUIResizerMode mode, bool layoutOnResize, const IColor& color,
                        const IColor& mouseOverColor, const IColor& dragColor, float size);
  // An image control with the whole image "name" (one frame) at 0, 0, inserted at the start of
  // the list, below every other control.
  void AddBackgroundImage(const std::string& name);
  // The value bubble with a text style; hidden until shown, never hit by the pointer.
  void AddValueBubble(const IText& text);
  void EnableHoverTracking(bool enable = true) { mHoverTracking = enable; }
  bool HoverTrackingEnabled() const { return mHoverTracking; }
  // Whether the system reports multi-input digitizer support.
  bool HasTouchInput() const;
  void EnableMultiTouch(bool enable) { mMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mMultiTouch; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int index) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  int NBubbles() const { return static_cast<int>(mBubbles.size()); }
  IBubbleControl* GetBubble(int index) const;

  // --- Resources ---
  // The module whose embedded resources hold the images and fonts.
  virtual HMODULE GetWinModuleHandle() const = 0;
  // The image "name" (see ImageCache) at the factors the screen scale calls for; an empty handle
  // when it is not found. targetScale 0 means the screen scale.
  BitmapHandle FetchBitmap(const std::string& name, int nStates = 1,
                           bool framesAreHorizontal = false, int targetScale = 0);
  // Loads a TrueType font from the module's resources of type TTF named fileNameOrResID, or else
  // from that file, and registers it in the process-wide font store under fontID. A font already
  // registered under fontID is kept. Whether the font is now registered.
  bool RegisterFont(const std::string& fontID, const std::string& fileNameOrResID);
  const Font* FindFont(const std::string& fontID) const;
  ImageCache& GetImageCache() { return mImageCache; }

  // --- Values ---
  IGEditorDelegate* GetDelegate() const { return &mDelegate; }
  // Every control bound to paramIdx takes the normalized value from the delegate.
  void SetControlValuesFromDelegate(int paramIdx, double normalizedValue);
  // After a change at caller: every other control bound to the same parameter takes the value.
  void UpdatePeers(IControl* caller);

  // --- The value bubble ---
  // Shows the bubble of touchID (the mouse: 0) with str, anchored at (x, y) in units: with
  // direction vertical, centred on x with its bottom edge on y, or below the caller when that
  // would cross the top of the editor; at least minimumContentBounds' size plus the padding.
  void ShowBubble(IControl* caller, float x, float y, const std::string& str, EDirection dir,
                  const IRECT& minimumContentBounds, int touchID = 0);
  // Lets go of every control held, ending their gestures (the window is closing).
  void ReleaseAllCaptures();
  // The control the pointer (touchID 0) or a touch holds, or null.
  IControl* GetCapturedControl(int touchID = 0) const;
  // The touch that holds control (0: the pointer, or nobody).
  int CapturingTouch(const IControl* control) const;

  // --- Drawing ---
  void SetAllControlsDirty();
  // Whether anything is marked, with the marked rectangles (units, cut to the bounds; empty ones
  // left out): each marked control's, a bubble's the area it draws together with the one it last
  // drew.
  bool IsDirty(std::vector<IRECT>& rects) const;
  // The same with the union of those rectangles.
  bool IsDirty(IRECT& rect) const;
  // One drawing pass over the regions (units), in turn: for each, PrepareRegion, then every control
  // of the list that meets it, first to last, the corner handle, then the bubbles. Clears the
  // marks.
  void Draw(const std::vector<IRECT>& regions);
  // [platform, on each display tick] Advances the bubbles' fading to time nowMs (the loop clock).
  void Animate(uint64_t nowMs);
  uint64_t Now() const { return mNowMs; }
  // How many drawing passes ran (a diagnostic).
  int DrawPassCount() const { return mDrawPasses; }

  // --- Pointer entries, in units. mod.touchID tells the pointer (0) and each touch apart: every
  // one of them holds the control it pressed until its own release. ---
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Hover tracking (only while enabled): tells the control under the pointer when the pointer
  // enters it and the one it left.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // A press on a bound control begins a gesture on its parameter and the release ends it; each
  // wheel event is a gesture of its own. The host is offered every press on a bound control first
  // (the parameter's index); a press it takes goes no further. Without a handler no host takes
  // presses.
  using HostPressHandler = std::function<bool(int paramIdx, const IMouseMod& mod)>;
  void SetHostPressHandler(HostPressHandler handler) { mHostPressHandler = std::move(handler); }
  // The control under the pointer: the corner handle first, then the list from last to first
  // (controls that ignore the pointer are passed over); null for none.
  IControl* GetMouseControl(float x, float y) const;

 protected:
  // [platform] Runs the delegate's layout once the window exists.
  void RunLayout();
  // [platform, in Draw] Before the controls of a region are drawn: confines the drawing to it.
  virtual void PrepareRegion(const IRECT& region) { (void)region; }

 private:
  // The pointer or touch holds control from its press to its release; for a bound control that
  // is a gesture on its parameter, which the delegate begins and ends.
  void BeginCapture(int touchID, IControl* control);
  void EndCapture(int touchID);

 private:
  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.0f;
  bool mHoverTracking = false;
  bool mMultiTouch = false;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::vector<std::unique_ptr<IBubbleControl>> mBubbles;
  ImageCache mImageCache;
  std::map<int, IControl*> mCaptures;  // by touch ID, the pointer's under 0
  IControl* mMouseOver = nullptr;
  HostPressHandler mHostPressHandler;
  uint64_t mNowMs = 0;
  int mDrawPasses = 0;
};

}  // namespace iplug::igraphics
