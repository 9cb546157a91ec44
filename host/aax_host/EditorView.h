#pragma once
// The host's view of one instance's editor: the editor object made by the effect's create
// procedure 1 and initialised with the instance, a top-level view window on a screen of a chosen
// DPI, the view container the editor opens in (it resizes the view when the editor asks, and
// takes presses on parameter controls when told to), the window messages the view passes on to
// the editor's window (EditorPointer.h makes a pointer's), the message pump that runs the editor's
// timers and applies the values the editor reports, and what the editor's window shows.
//
// Threads: one host thread, the editor thread, for everything.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AAX_IACFEffectGUI.h"
#include "EffectInstance.h"
#include "HostObject.h"
#include "PluginHost.h"
#include "WinScreen.h"
#include "windows.h"

namespace korvo_host {

// An RGBA picture (straight alpha, rows top to bottom): what a window showed, its pixels shared
// with the screen (they stay as they were while the window draws on).
using Picture = korvo_win::WindowPicture;

class ViewContainer final : public HostObject<AAX_IACFViewContainer, IID_IAAXViewContainerV1> {
 public:
  ViewContainer(HWND view, int screenScale) : mView(view), mScreenScale(screenScale) {}

  int32_t GetType() override { return AAX_eViewContainer_Type_HWND; }
  void* GetPtr() override { return mView; }
  AAX_Result GetModifiers(uint32_t* outModifiers) override;
  // The view window takes size (points) times the screen scale in pixels.
  AAX_Result SetViewSize(AAX_Point& size) override;
  // Taken (AAX_SUCCESS) only while the host takes presses, which the command's host never does;
  // every press offered is recorded, for the tests of what the editor offers a host.
  AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override;
  AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override {
    return AAX_ERROR_UNIMPLEMENTED;
  }
  AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override {
    return AAX_ERROR_UNIMPLEMENTED;
  }

  void SetTakesPresses(bool takes) { mTakesPresses = takes; }
  // The identifiers of the presses offered, in order.
  const std::vector<std::string>& OfferedPresses() const { return mOfferedPresses; }
  // The last size the editor asked for, in points (0 x 0 before any).
  AAX_Point LastViewSize() const { return mLastViewSize; }

 private:
  HWND mView;
  int mScreenScale;
  bool mTakesPresses = false;
  std::vector<std::string> mOfferedPresses;
  AAX_Point mLastViewSize;
};

// The DPI of a screen of scale 1.
inline constexpr int kBaseDpi = 96;

class EditorView {
 public:
  // Makes the editor object (create procedure 1) and initialises it with the instance, and the
  // view window at kBaseDpi times the screen scale. Throws a HostError when there is no editor
  // object or it refuses the instance.
  EditorView(const PluginHost& host, EffectInstance& instance, int screenScale = 1);
  // Closes an open editor, uninitialises and releases the editor object, destroys the view.
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // Hands the editor the view container (SetViewContainer); throws a HostError naming the answer
  // when it fails. Close hands it none.
  void Open();
  void Close();
  bool IsOpen() const { return mOpen; }
  // The editor's answer to the last Open; AAX_SUCCESS before any.
  AAX_Result OpenResult() const { return mOpenResult; }

  // The editor's size in points (GetViewSize).
  AAX_Point ViewSize() const;
  HWND ViewWindow() const { return mView; }
  // The editor's window inside the view (its first child), or null.
  HWND EditorWindow() const;
  ViewContainer& Container() { return *mContainer; }
  int ScreenScale() const { return mScreenScale; }

  // Sends a window message to the editor's window (none while it has none), then applies what
  // the instance asked meanwhile, as Pump does.
  void SendToEditor(UINT message, WPARAM wParam, LPARAM lParam);

  // Runs the message loop for a span of the host's clock, applying every value the instance
  // asked the host to set (as the host's automation does) after each millisecond.
  void Pump(int milliseconds);
  // The gesture begins and ends the instance sent the host, in order (pumping and pointer events
  // collect them).
  const std::vector<ParameterRequest>& Gestures() const { return mGestures; }
  // What the editor's window shows now; empty when it shows nothing.
  Picture Capture() const;

 private:
  void ApplyRequests();

  EffectInstance& mInstance;
  int mScreenScale;
  HWND mView = nullptr;
  std::unique_ptr<ViewContainer> mContainer;
  AAX_IACFEffectGUI* mGUI = nullptr;
  bool mOpen = false;
  AAX_Result mOpenResult = AAX_SUCCESS;
  std::vector<ParameterRequest> mGestures;
};

}  // namespace korvo_host
