// The editor: the graphics object and the pedal face's layout.

#include <memory>

#include "Config.h"
#include "EditorFunctions.h"
#include "IControls.h"
#include "IGraphicsWin.h"
#include "IPlugModule.h"
#include "Parameters.h"

using namespace iplug::igraphics;

namespace {

// Passed to the IGraphicsWin constructor below as the editor's frame rate.
constexpr int kEditorFPS = 60;

// Where each knob's top-left corner sits, in the order of the control list.
struct KnobPlace {
  float x;
  float y;
  ParamIndex param;
};
// Coordinates are in the unscaled face's pixels. LayoutEditor adds one IBKnobControl per entry,
// bound to that entry's parameter.
constexpr KnobPlace kKnobs[] = {
    {54.0f, 52.0f, kVolume1}, {247.0f, 52.0f, kVolume2}, {437.0f, 52.0f, kMaster},
    {54.0f, 198.0f, kBass},   {247.0f, 198.0f, kMid},    {437.0f, 198.0f, kTreble},
};

}  // namespace

IGraphics* GraphicsFactoryLambda::CreateEditorGraphics() const {
  // Created at the configured editor size with a draw scale of 1. A later SetEditorSize call can
  // change the scale.
  auto* graphics = new IGraphicsWin(*mDelegate, korvo_config::kEditorWidth,
                                    korvo_config::kEditorHeight, kEditorFPS, 1.0f);
  // The module handle tells the Windows graphics where to look up the embedded images and font
  // that LayoutEditor fetches.
  graphics->mHInstance = gModuleHandle;
  return graphics;
}

void LayoutEditor(IGraphics* g) {
  g->AddCornerResizer(EUIResizerMode::Scale, false, IColor(10, 0, 0, 0), IColor(255, 0, 0, 0),
                      IColor(255, 0, 0, 0), 20.0f);
  // Added before the controls, so the face image is drawn beneath them.
  g->AddBackgroundImage("BG.png");
  g->EnableHoverTracking();
  g->EnableMultiTouch(g->HasTouchInput());
  g->AddValueBubble(IText(14.0f, IColor(255, 0, 0, 0), "Roboto-Regular", EAlign::Center,
                          EVAlign::Middle, 0.0f, IColor(255, 255, 255, 255), IColor(255, 0, 0, 0)));
  g->RegisterFont("Roboto-Regular", "Roboto-Regular.ttf");

  // KNOB.png is a strip of 61 frames. Each knob shows the frame for its value, and vertical drags
  // move it with a gearing of 4.
  const BitmapHandle knob = g->FetchBitmap("KNOB.png", 61, false, 0);
  for (const KnobPlace& place : kKnobs) {
    IControl* control = g->AddControl(
        new IBKnobControl(place.x, place.y, knob, place.param, EDirection::Vertical, 4.0), -1, "");
    control->SetActionFunction(ShowValueBubbleAbove);
  }
  const BitmapHandle footswitch = g->FetchBitmap("SW.png", 2, false, 0);
  // The footswitch and the name plate are both bound to kBypass, so either one toggles the same
  // parameter.
  g->AddControl(new IBSwitchControl(252.0f, 424.0f, footswitch, kBypass), -1, "");
  const BitmapHandle namePlate = g->FetchBitmap("SW2.png", 2, false, 0);
  g->AddControl(new IBSwitchControl(500.0f, 556.0f, namePlate, kBypass), -1, "");
  const BitmapHandle modelButton = g->FetchBitmap("BUTTON.png", 4, false, 0);
  // Four frames, one for each value of kModel.
  g->AddControl(new IBSwitchControl(161.0f, 79.0f, modelButton, kModel), -1, "");
  // The local handles go here, the last fetched first; the controls keep their copies.
}
