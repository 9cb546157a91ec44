#pragma once
// A pointer over the editor's window in the host's view: the messages a user's mouse makes,
// sent through the view at window pixels of the editor's window. A host on a desktop leaves this
// to the system; this one has no user, so the tests drive the editor with it, and so does the
// corner-picture tool, which rests the pointer on the corner handle for the documentation's
// picture.
//
// Threads: the editor thread, as the view.

#include "EditorView.h"

namespace korvo_host {

// Modifier keys held with a pointer event.
struct PointerKeys {
  bool shift = false;
  bool control = false;
};

class EditorPointer {
 public:
  explicit EditorPointer(EditorView& view) : mView(view) {}

  // A click is a press and a release; a double click is a press, a release, the double-click
  // press and a release; a drag presses at `from`, moves in `steps` equal moves to `to` and
  // releases there.
  void Press(int x, int y, PointerKeys keys = {});
  void Move(int x, int y, bool buttonDown, PointerKeys keys = {});
  void Release(int x, int y, PointerKeys keys = {});
  void Click(int x, int y, PointerKeys keys = {});
  void DoubleClick(int x, int y, PointerKeys keys = {});
  void Drag(int fromX, int fromY, int toX, int toY, int steps, PointerKeys keys = {});
  // delta: wheel units, WHEEL_DELTA per notch.
  void Wheel(int x, int y, int delta, PointerKeys keys = {});
  void Leave();

 private:
  EditorView& mView;
};

}  // namespace korvo_host
