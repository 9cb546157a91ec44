#pragma once
// An instance of the plug-in whose editor opens inside a parent window of the test's, as a host's
// view would hold it, with pointer events sent to the editor's window in window pixels and the
// message loop pumped on the test's thread.

#include <gtest/gtest.h>

#include <memory>

#include "IGraphics.h"
#include "IGraphicsWin.h"
#include "plugin/KORVO.h"
#include "windows.h"

namespace korvo_test {

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the editor in the parent window (of dpi dots per inch) and returns its graphics object.
  iplug::igraphics::IGraphicsWin& Open();
  void Close() { mPlug->CloseEditorWindow(); }
  iplug::igraphics::IGraphicsWin& UI() const;
  HWND EditorWindow() const { return GetWindow(mParent, GW_CHILD); }
  void SetParentDpi(UINT dpi);
  // Hands the plug-in remembered editor fields (width, height, draw scale), as a restored saved
  // state does, for the next opening.
  void RememberEditor(int32_t width, int32_t height, float scale);

  // Pointer events at window pixels.
  void Press(int x, int y, WPARAM keys = 0);
  void Move(int x, int y, WPARAM keys = MK_LBUTTON);
  void Release(int x, int y, WPARAM keys = 0);
  void Click(int x, int y, WPARAM keys = 0);
  void DoubleClick(int x, int y, WPARAM keys = 0);
  // Presses at (x, y), moves by dy pixels in `steps` moves, releases.
  void DragVertically(int x, int y, int dy, int steps, WPARAM keys = 0);
  void Wheel(int x, int y, int delta, WPARAM keys = 0);
  void Pump(int milliseconds);

  // The centre of a control's rectangle in window pixels.
  int CentreX(int controlIndex) const;
  int CentreY(int controlIndex) const;

  double Value(ParamIndex index) const { return mPlug->ParamAt(index)->CurrentValue(); }
  double Normalized(ParamIndex index) const { return mPlug->ParamAt(index)->GetNormalized(); }

  std::unique_ptr<KORVO> mPlug;
  HWND mParent = nullptr;
};

}  // namespace korvo_test
