/*
 * A test fixture that builds a KORVO instance and a visible 600 by 600 parent window at 96 DPI,
 * opens the editor in that window and drives it by sending mouse messages straight to the editor's
 * window. Click points come from CentreX and CentreY, which scale a control's midpoint by the draw
 * scale times the screen scale. TearDown closes the editor, then destroys the instance, then the
 * parent window. RememberEditor hands a width, height and scale to ReadEditorState.
 */
#include "EditorFixture.h"

#include <cmath>

namespace korvo_test {

namespace {

constexpr const char* kParentClass = "EditorTestParent";

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void EditorFixture::SetUp() {
  // The class is registered once per process, under the thread-safe initialisation of a local
  // static; every later SetUp reuses that result, so a failed registration fails every test.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = kParentClass;
    return RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  mPlug = std::make_unique<KORVO>(iplug::CreationInfo{});
  mParent = CreateWindowExA(0, kParentClass, "view", WS_VISIBLE, 0, 0, 600, 600, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(mParent, nullptr);
  korvo_win::SetWindowDpi(mParent, 96);
}

void EditorFixture::TearDown() {
  // mPlug is still null when SetUp stopped at its first assertion.
  if (mPlug) mPlug->CloseEditorWindow();
  mPlug.reset();
  DestroyWindow(mParent);
}

iplug::igraphics::IGraphicsWin& EditorFixture::Open() {
  void* window = mPlug->OpenEditorWindow(mParent);
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(window, EditorWindow());
  return UI();
}

iplug::igraphics::IGraphicsWin& EditorFixture::UI() const {
  auto* graphics = dynamic_cast<iplug::igraphics::IGraphicsWin*>(mPlug->GetUI());
  if (!graphics) throw std::runtime_error("the editor is not open");
  return *graphics;
}

void EditorFixture::SetParentDpi(UINT dpi) {
  korvo_win::SetWindowDpi(mParent, dpi);
}

void EditorFixture::RememberEditor(int32_t width, int32_t height, float scale) {
  // Width, height and scale go in the StateChunk's field order, so ReadEditorState reads them from
  // position 0.
  iplug::ChunkBuffer chunk;
  chunk.Put(&width);
  chunk.Put(&height);
  chunk.Put(&scale);
  mPlug->ReadEditorState(chunk, 0);
}

void EditorFixture::Press(int x, int y, WPARAM keys) {
  SendMessageA(EditorWindow(), WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(x, y));
}

void EditorFixture::Move(int x, int y, WPARAM keys) {
  SendMessageA(EditorWindow(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
}

void EditorFixture::Release(int x, int y, WPARAM keys) {
  SendMessageA(EditorWindow(), WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}

void EditorFixture::Click(int x, int y, WPARAM keys) {
  Press(x, y, keys);
  Release(x, y, keys);
}

void EditorFixture::DoubleClick(int x, int y, WPARAM keys) {
  Click(x, y, keys);
  // The second press arrives as WM_LBUTTONDBLCLK, between the first click and a final release.
  SendMessageA(EditorWindow(), WM_LBUTTONDBLCLK, keys | MK_LBUTTON, MAKELPARAM(x, y));
  Release(x, y, keys);
}

void EditorFixture::DragVertically(int x, int y, int dy, int steps, WPARAM keys) {
  Press(x, y, keys);
  // Example: dy 10 in 3 steps moves to y+3, y+6 and y+10 by integer division, so the last move
  // always lands on y+dy.
  for (int i = 1; i <= steps; ++i) Move(x, y + dy * i / steps, keys | MK_LBUTTON);
  Release(x, y + dy, keys);
}

void EditorFixture::Wheel(int x, int y, int delta, WPARAM keys) {
  // The cast to 16 bits puts a negative delta into the high word of wParam as its two's
  // complement; the keys fill the low word.
  SendMessageA(EditorWindow(), WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<uint16_t>(delta)),
               MAKELPARAM(x, y));
}

void EditorFixture::Pump(int milliseconds) {
  korvo_win::RunMessageLoopFor(milliseconds);
}

int EditorFixture::CentreX(int controlIndex) const {
  const auto& g = UI();
  const float s = g.GetDrawScale() * g.GetScreenScale();
  // Example: a midpoint of 100 at draw scale 1 and screen scale 1.5 gives 150; any fraction is
  // rounded down to a whole pixel.
  return static_cast<int>(std::floor(g.GetControl(controlIndex)->GetRECT().MW() * s));
}

int EditorFixture::CentreY(int controlIndex) const {
  const auto& g = UI();
  const float s = g.GetDrawScale() * g.GetScreenScale();
  return static_cast<int>(std::floor(g.GetControl(controlIndex)->GetRECT().MH() * s));
}

}  // namespace korvo_test
