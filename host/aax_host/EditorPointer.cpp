/*
 * Turns pointer actions into Windows mouse messages, each sent through EditorView::SendToEditor,
 * which also applies what the instance asked meanwhile after every message. The compound actions
 * are built from the single ones, so a drag is one press, a run of moves and one release.
 */
#include "EditorPointer.h"

#include <cstdint>

namespace korvo_host {

namespace {

// The key-state word of a mouse message: the left-button flag only while the button counts as
// down, plus one flag for each modifier held.
WPARAM KeyState(bool buttonDown, PointerKeys keys) {
  WPARAM state = 0;
  if (buttonDown) state |= MK_LBUTTON;
  if (keys.shift) state |= MK_SHIFT;
  if (keys.control) state |= MK_CONTROL;
  return state;
}

}  // namespace

void EditorPointer::Press(int x, int y, PointerKeys keys) {
  mView.SendToEditor(WM_LBUTTONDOWN, KeyState(true, keys), MAKELPARAM(x, y));
}

void EditorPointer::Move(int x, int y, bool buttonDown, PointerKeys keys) {
  mView.SendToEditor(WM_MOUSEMOVE, KeyState(buttonDown, keys), MAKELPARAM(x, y));
}

void EditorPointer::Release(int x, int y, PointerKeys keys) {
  mView.SendToEditor(WM_LBUTTONUP, KeyState(false, keys), MAKELPARAM(x, y));
}

void EditorPointer::Click(int x, int y, PointerKeys keys) {
  Press(x, y, keys);
  Release(x, y, keys);
}

void EditorPointer::DoubleClick(int x, int y, PointerKeys keys) {
  Click(x, y, keys);
  // The double-click message comes after a full click, so the editor sees down, up, double-click,
  // then up.
  mView.SendToEditor(WM_LBUTTONDBLCLK, KeyState(true, keys), MAKELPARAM(x, y));
  Release(x, y, keys);
}

void EditorPointer::Drag(int fromX, int fromY, int toX, int toY, int steps, PointerKeys keys) {
  Press(fromX, fromY, keys);
  // Fewer than one step becomes one, so the loop never divides by zero and always ends with a move
  // onto the target. From 0 to 10 in 3 steps, integer division gives moves to 3, 6 and 10.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i)
    Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, true, keys);
  Release(toX, toY, keys);
}

void EditorPointer::Wheel(int x, int y, int delta, PointerKeys keys) {
  // The delta goes in the high word of wParam as 16 bits, so -120 becomes 0xFF88 there; the low
  // word holds the key flags without the left button.
  mView.SendToEditor(WM_MOUSEWHEEL, MAKEWPARAM(KeyState(false, keys), static_cast<uint16_t>(delta)),
                     MAKELPARAM(x, y));
}

void EditorPointer::Leave() {
  mView.SendToEditor(WM_MOUSELEAVE, 0, 0);
}

}  // namespace korvo_host
