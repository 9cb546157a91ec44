#pragma once
// The two editor functions that the plug-in installs into the framework's editor delegate at
// construction: the function object that makes the graphics object and the one that fills it
// with the pedal face's controls. They are declared here, where the plug-in installs them, and
// defined by the editor (editor/), which builds on the plug-in and not the other way round.

namespace iplug::igraphics {
class IGraphics;
class IGEditorDelegate;
}  // namespace iplug::igraphics

// [editor thread, once per opening, after the window exists] Fills g: the corner handle, the
// background, hover tracking, multi-touch when the system has it, the value bubble, the font, the
// six knobs, the footswitch area, the name plate and the model button.
void LayoutEditor(iplug::igraphics::IGraphics* g);

// The editor delegate's graphics factory: holds the plug-in as its editor delegate; calling it is
// CreateEditorGraphics.
struct GraphicsFactoryLambda {
  iplug::igraphics::IGEditorDelegate* mDelegate;

  // [editor thread, inside the window opening] A new Windows graphics object for the held plug-in:
  // the editor's unit space of korvo_config::kEditorWidth by kEditorHeight, the editor's frame rate
  // and scale 1.0, with the library's module handle.
  // Ownership passes to the caller; an exception from the constructor passes on (its memory
  // freed).
  iplug::igraphics::IGraphics* CreateEditorGraphics() const;
  iplug::igraphics::IGraphics* operator()() const { return CreateEditorGraphics(); }
};

// The editor delegate's layout function; holds nothing.
struct EditorLayoutLambda {
  void operator()(iplug::igraphics::IGraphics* g) const { LayoutEditor(g); }
};
