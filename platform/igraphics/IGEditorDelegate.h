#pragma once
// The graphics layer's editor delegate: the plug-in's two editor functions (the graphics factory
// and the layout), the open editor's graphics object, the editor's remembered size and scale,
// and their part of the saved state.
//
// Threads: the editor thread (the host thread that attaches and removes the view) for opening,
// closing and every value handed to the controls; the saved-state entries run on the host thread
// that saves or restores, which with an open editor is the editor thread too.

#include <functional>
#include <memory>

#include "IEditorDelegate.h"
#include "IPlugStructs.h"

namespace iplug::igraphics {

class IGraphics;

class IGEditorDelegate : public IEditorDelegate {
 public:
  explicit IGEditorDelegate(int nParams);
  // Deletes an editor graphics object that still exists (with its controls), then the two
  // editor functions.
  ~IGEditorDelegate() override;

  // Opening, when the host attaches a view with the native parent window `parent`:
  //   1. without a graphics object, makes one with InvokeGraphicsFactory (none: returns null);
  //   2. when a width, height and scale are remembered and all three are non-zero, resizes the new
  //      graphics object to them (with its limits) before the window exists;
  //   3. opens the platform window, which runs the layout (InvokeEditorLayout);
  //   4. hands every parameter's normalized value to the controls bound to it.
  // Returns the editor's window, or null. An exception from the factory or the layout passes on
  // (a graphics object made by this call is then deleted).
  void* OpenEditorWindow(void* parent);
  // Closing, when the host removes the view: remembers the graphics object's width, height and
  // draw scale, closes its window and deletes it with every control, the corner handle, the value
  // bubble and the image cache. Nothing to do without one.
  void CloseEditorWindow();
  // The open editor's graphics object, or null.
  IGraphics* GetUI() const { return mGraphics.get(); }

  // The factory's result (null while mGraphicsFactory is empty); ownership passes to the caller.
  IGraphics* InvokeGraphicsFactory();
  // The layout, when mEditorLayout is not empty.
  void InvokeEditorLayout(IGraphics* graphics);

  // Hands one value to the open editor's controls bound to paramIdx (converted to a normalized
  // position unless normalized); nothing without an editor.
  void SendParameterValueToEditor(int paramIdx, double value, bool normalized) override;

  // Appends int32 width, int32 height and float32 scale: the open editor's, else the remembered
  // ones (0, 0, 0.0 until the editor closed or a state was restored).
  bool WriteEditorState(ChunkBuffer& chunk) const;
  // Reads width, height and scale from startPos (each a bounded read starting from 0) and applies
  // them: with the editor open, when width and height are non-zero and the scale is not 0.0, the
  // editor takes them through SetEditorSize (resizing its window), else they are ignored; with the
  // editor closed they become the remembered values, zeros included. Returns the position after
  // them, or -1.
  int ReadEditorState(const ChunkBuffer& chunk, int startPos);

  int RememberedWidth() const { return mRememberedWidth; }
  int RememberedHeight() const { return mRememberedHeight; }
  float RememberedScale() const { return mRememberedScale; }

  // The plug-in's editor functions: the factory makes a new graphics object (a pointer whose
  // ownership passes to the delegate); the layout fills it.
  std::function<IGraphics*()> mGraphicsFactory;
  std::function<void(IGraphics*)> mEditorLayout;

 private:
  std::unique_ptr<IGraphics> mGraphics;
  int mRememberedWidth = 0;
  int mRememberedHeight = 0;
  float mRememberedScale = 0.0f;
};

}  // namespace iplug::igraphics
