// The editor as the framework opens it inside a host's view: the controls the layout builds, the
// opening and closing, the pointer on every control, the value bubble, the corner handle, and what
// the window shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>

#include "Canvas.h"
#include "EditorFixture.h"
#include "ExpectedFace.h"
#include "IControls.h"
#include "IGEditorDelegate.h"

namespace {

using namespace iplug::igraphics;
using korvo_test::EditorFixture;

// Gives the tests that use EditorFixture's plug-in and parent window their suite name.
class Editor : public EditorFixture {};

// The controls of the list: class, rectangle, parameter, image and frame count, action.
struct ControlRow {
  const char* what;
  // Compared with typeid of the control itself, which yields its dynamic type, so a subclass of
  // the listed class does not match.
  const std::type_info& type;
  IRECT rect;
  // kNoParameter for the background. The footswitch and the name plate share kBypass.
  int param;
  const char* image;
  // Number of frames in the filmstrip. ExpectLayout also checks that they are stacked vertically.
  int frames;
  // True where the control has an action function, which is only the six knobs.
  bool bubble;
};

// Row i is compared with control i, so the order must be the order in which the layout adds the
// controls, background first. Rectangles are in units of the 600 x 600 face.
const ControlRow kControls[] = {
    {"background", typeid(IBitmapControl), {0, 0, 600, 600}, kNoParameter, "BG.png", 1, false},
    {"VOLUME 1", typeid(IBKnobControl), {54, 52, 160, 158}, kVolume1, "KNOB.png", 61, true},
    {"VOLUME 2", typeid(IBKnobControl), {247, 52, 353, 158}, kVolume2, "KNOB.png", 61, true},
    {"MASTER", typeid(IBKnobControl), {437, 52, 543, 158}, kMaster, "KNOB.png", 61, true},
    {"BASS", typeid(IBKnobControl), {54, 198, 160, 304}, kBass, "KNOB.png", 61, true},
    {"MID", typeid(IBKnobControl), {247, 198, 353, 304}, kMid, "KNOB.png", 61, true},
    {"TREBLE", typeid(IBKnobControl), {437, 198, 543, 304}, kTreble, "KNOB.png", 61, true},
    {"footswitch", typeid(IBSwitchControl), {252, 424, 345, 522}, kBypass, "SW.png", 2, false},
    {"name plate", typeid(IBSwitchControl), {500, 556, 560, 574}, kBypass, "SW2.png", 2, false},
    {"model", typeid(IBSwitchControl), {161, 79, 243, 194}, kModel, "BUTTON.png", 4, false},
};

// The dynamic_cast to a reference throws std::bad_cast for a control that is not a bitmap control,
// so a wrong control fails the test instead of being read as a bitmap.
const BitmapHandle& BitmapOf(const IControl& control) {
  return dynamic_cast<const IBitmapBase&>(control).GetBitmap();
}

// Everything the layout builds, checked on one graphics object.
void ExpectLayout(IGraphics& g) {
  // ASSERT returns only from this helper, so the loop below never indexes past the controls while
  // the calling test goes on.
  ASSERT_EQ(g.NControls(), 10);
  for (int i = 0; i < 10; ++i) {
    const ControlRow& row = kControls[i];
    SCOPED_TRACE(row.what);
    const IControl& c = *g.GetControl(i);
    EXPECT_EQ(typeid(c), row.type);
    EXPECT_EQ(c.GetRECT(), row.rect);
    EXPECT_EQ(c.GetParamIdx(), row.param);
    EXPECT_EQ(c.GetTag(), -1);
    EXPECT_EQ(c.GetGroup(), "");
    EXPECT_EQ(BitmapOf(c).GetResourceName(), row.image);
    EXPECT_EQ(BitmapOf(c).N(), row.frames);
    EXPECT_FALSE(BitmapOf(c).GetFramesAreHorizontal());
    EXPECT_EQ(BitmapOf(c).GetScale(), 2);  // every image from its double-resolution resource
    // Converting the std::function to bool tells only whether an action is set at all.
    EXPECT_EQ(static_cast<bool>(c.GetActionFunction()), row.bubble);
    if (const auto* knob = dynamic_cast<const IBKnobControl*>(&c)) {
      EXPECT_EQ(knob->GetDirection(), EDirection::Vertical);
      EXPECT_EQ(knob->GetGearing(), 4.0);
      // Every knob holds the very decoded image of control 1, VOLUME 1. This is why five resources
      // give a cache count of 5 for ten controls: BG, KNOB, SW, SW2 and BUTTON.
      EXPECT_EQ(BitmapOf(c).GetAPIBitmap(), BitmapOf(*g.GetControl(1)).GetAPIBitmap());
    }
  }
  // One decoded image per resource: the six knobs share theirs.
  EXPECT_EQ(g.GetImageCache().Count(), 5);

  const ICornerResizerControl* corner = g.GetCornerResizer();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(g.GetLayoutOnResize());
  EXPECT_EQ(corner->GetSize(), 20.0f);
  EXPECT_EQ(corner->CurrentColor(), IColor(10, 0, 0, 0));
  // The handle's size is in window pixels, so its side in units shrinks with draw scale: 20 units
  // at scale 1, 10 at scale 2, giving the rectangle 590 to 600.
  const float side = 20.0f / g.GetDrawScale();
  EXPECT_EQ(corner->GetRECT(), IRECT(600 - side, 600 - side, 600, 600));

  // One bubble exists before any input; the multi-touch test sees a second one appear for a second
  // pointer.
  ASSERT_EQ(g.NBubbles(), 1);
  const IBubbleControl& bubble = *g.GetBubble(0);
  EXPECT_EQ(bubble.GetText().mFont, "Roboto-Regular");
  EXPECT_EQ(bubble.GetText().mSize, 14.0f);
  EXPECT_EQ(bubble.GetText().mFGColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble.GetText().mTextEntryBGColor, IColor(255, 255, 255, 255));
  EXPECT_EQ(bubble.GetText().mTextEntryFGColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble.GetFillColor(), IColor(255, 255, 255, 255));
  EXPECT_EQ(bubble.GetOutlineColor(), IColor(255, 0, 0, 0));
  EXPECT_EQ(bubble.GetCornerRadius(), 5.0f);
  EXPECT_FALSE(bubble.IsVisible());
  EXPECT_TRUE(bubble.GetIgnoreMouse());

  EXPECT_TRUE(g.HoverTrackingEnabled());
  EXPECT_FALSE(g.MultiTouchEnabled());  // this machine reports no multi-input digitizer
  EXPECT_NE(g.FindFont("Roboto-Regular"), nullptr);
}

TEST_F(Editor, EveryOpeningBuildsTheSameControlsAndClosingLeavesNothing) {
  // Counts are taken once, before the first opening, so that in each of three rounds opening can
  // be shown to add exactly one window and one timer and closing to remove them.
  const int windowsBefore = korvo_win::WindowCount();
  const int timersBefore = korvo_win::TimerCount();
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    IGraphicsWin& g = Open();
    ExpectLayout(g);
    EXPECT_EQ(g.Width(), 600);
    EXPECT_EQ(g.Height(), 600);
    EXPECT_EQ(g.GetDrawScale(), 1.0f);
    EXPECT_EQ(g.TimerIntervalMs(), 15);
    EXPECT_FALSE(g.TouchRegistered());
    EXPECT_EQ(korvo_win::WindowCount(), windowsBefore + 1);
    EXPECT_EQ(korvo_win::TimerCount(), timersBefore + 1);
    // Runs the message loop for 20 ms, longer than the 15 ms timer interval, so at least one tick
    // happens before the close.
    Pump(20);
    Close();
    // The plug-in drops its graphics object on close, while the remembered size and scale stay for
    // the next opening.
    EXPECT_EQ(mPlug->GetUI(), nullptr);
    EXPECT_EQ(korvo_win::WindowCount(), windowsBefore);
    EXPECT_EQ(korvo_win::TimerCount(), timersBefore);
    EXPECT_EQ(mPlug->RememberedWidth(), 600);
    EXPECT_EQ(mPlug->RememberedScale(), 1.0f);
  }
}

TEST_F(Editor, TheControlsShowTheCurrentSettingsFromTheStart) {
  // Both are set to values other than their defaults before opening, so the controls can match
  // only if they read the parameters when the layout builds them.
  mPlug->ParamAt(kModel)->Set(3.0);
  mPlug->ParamAt(kBypass)->Set(0.0);
  IGraphics& g = Open();
  // Starts at 1 to skip the background, which has no parameter.
  for (int i = 1; i < 10; ++i) {
    SCOPED_TRACE(kControls[i].what);
    EXPECT_EQ(g.GetControl(i)->GetValue(), mPlug->ParamAt(kControls[i].param)->GetNormalized());
  }
}

TEST_F(Editor, TheDrawScaleRememberedAtClosingIsAppliedBeforeTheLayout) {
  float scaleSeenByLayout = 0.0f;
  // The original layout is kept and wrapped, so the test records the draw scale the graphics
  // object already has when the layout runs.
  const auto layout = mPlug->mEditorLayout;
  mPlug->mEditorLayout = [&](IGraphics* g) {
    scaleSeenByLayout = g->GetDrawScale();
    layout(g);
  };
  Open();
  // The corner handle, dragged from its middle to twice that distance from the top-left corner.
  DragVertically(590, 590, 0, 1);
  // Pressing at 590 and releasing at 1180 doubles the pointer's distance from the top-left corner,
  // which the Scale mode turns into draw scale 2.
  Press(590, 590);
  Move(1180, 1180);
  Release(1180, 1180);
  EXPECT_EQ(UI().GetDrawScale(), 2.0f);
  Close();
  EXPECT_EQ(mPlug->RememberedScale(), 2.0f);

  // The second opening must apply the remembered 2.0 before calling the layout, which is what
  // scaleSeenByLayout shows.
  IGraphicsWin& g = Open();
  EXPECT_EQ(scaleSeenByLayout, 2.0f);
  // Width stays 600 in units, while the pixel width and the window's client area double to 1200.
  EXPECT_EQ(g.Width(), 600);
  EXPECT_EQ(g.GetDrawScale(), 2.0f);
  EXPECT_EQ(g.PixelWidth(), 1200);
  ExpectLayout(g);  // unit rectangles unchanged, the handle 10 units
  RECT client{};
  GetClientRect(EditorWindow(), &client);
  EXPECT_EQ(client.right, 1200);
  EXPECT_EQ(client.bottom, 1200);
}

TEST_F(Editor, TheSavedStateCarriesTheOpenEditorsSizeAndScale) {
  // Returns the first 12 bytes of a freshly written state chunk: the editor's width, height and
  // scale, in the order ReadEditorState reads them.
  const auto editorFields = [&] {
    iplug::ChunkBuffer chunk;
    EXPECT_TRUE(mPlug->WriteStateChunk(chunk));
    return std::vector<uint8_t>(chunk.Data(), chunk.Data() + 12);
  };
  EXPECT_EQ(editorFields(), std::vector<uint8_t>(12, 0));  // never opened
  Open();
  // While the editor is open, the chunk carries the open editor's size and scale rather than
  // zeros.
  EXPECT_EQ(editorFields(),
            (std::vector<uint8_t>{0x58, 0x02, 0, 0, 0x58, 0x02, 0, 0, 0x00, 0x00, 0x80, 0x3F}));
  Press(590, 590);
  Move(885, 885);  // 1.5 times as far from the corner
  Release(885, 885);
  // The drag changes only the scale field; width and height stay as they were at opening.
  EXPECT_EQ(editorFields(),
            (std::vector<uint8_t>{0x58, 0x02, 0, 0, 0x58, 0x02, 0, 0, 0x00, 0x00, 0xC0, 0x3F}));
  Close();
  EXPECT_EQ(editorFields()[10], 0xC0);  // remembered
}

TEST_F(Editor, ARememberedZeroLeavesTheBuiltInSizeAndOthersAreLimitedAtOpening) {
  struct Case {
    int32_t width, height;
    float scale;
  };
  // Each case zeroes one field. A zero in any of them makes the opening ignore all three and use
  // 600 x 600 at scale 1.
  for (const Case& c : {Case{0, 600, 2.0f}, Case{600, 0, 2.0f}, Case{600, 600, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    RememberEditor(c.width, c.height, c.scale);
    IGraphics& g = Open();
    EXPECT_EQ(g.Width(), 600);
    EXPECT_EQ(g.Height(), 600);
    EXPECT_EQ(g.GetDrawScale(), 1.0f);
    Close();
  }
  // Values outside the limits are remembered as they are and limited by the opening's resize.
  RememberEditor(250, 1500, 3.0f);
  EXPECT_EQ(mPlug->RememberedWidth(), 250);
  EXPECT_EQ(mPlug->RememberedScale(), 3.0f);
  IGraphics& g = Open();
  // Width 250 is raised to the minimum of 300, height 1500 lowered to the maximum of 1200 and
  // scale 3 lowered to 2.
  EXPECT_EQ(g.Width(), 300);
  EXPECT_EQ(g.Height(), 1200);
  EXPECT_EQ(g.GetDrawScale(), 2.0f);
}

TEST_F(Editor, ARestoreWhileOpenResizesWithinTheLimits) {
  struct Case {
    int32_t width, height;
    float scale;
    int wantWidth, wantHeight;
    float wantScale;
  };
  // A NaN scale leaves the draw scale at 1, as a zero does.
  const float nan = std::nanf("");
  // Each field is limited on its own: width and height to 300..1200, scale to 0.5..2. A zero width
  // or scale leaves the built-in 600 x 600 at scale 1.
  const Case cases[] = {
      {600, 600, 1.5f, 600, 600, 1.5f},     {250, 250, 1.0f, 300, 300, 1.0f},
      {1500, 1000, 1.0f, 1200, 1000, 1.0f}, {600, 600, 3.0f, 600, 600, 2.0f},
      {600, 600, 0.1f, 600, 600, 0.5f},     {600, 600, nan, 600, 600, 1.0f},
      {0, 600, 2.0f, 600, 600, 1.0f},       {600, 600, 0.0f, 600, 600, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" +
                 std::to_string(c.scale));
    // Opened afresh in each case, so every restore starts from 600 x 600 at scale 1.
    IGraphicsWin& g = Open();
    iplug::ChunkBuffer chunk;
    chunk.Put(&c.width);
    chunk.Put(&c.height);
    chunk.Put(&c.scale);
    // Reads three 4-byte fields from position 0, so it returns 12.
    EXPECT_EQ(mPlug->ReadEditorState(chunk, 0), 12);
    EXPECT_EQ(g.Width(), c.wantWidth);
    EXPECT_EQ(g.Height(), c.wantHeight);
    EXPECT_EQ(g.GetDrawScale(), c.wantScale);
    RECT client{};
    GetClientRect(EditorWindow(), &client);
    // The window is resized to match the new pixel width, not only the graphics object.
    EXPECT_EQ(client.right, g.PixelWidth());
    Close();
    // The next opening starts from the built-in size again.
    iplug::ChunkBuffer none;
    // Reading an empty chunk clears what this case left remembered; its return value is not
    // checked.
    mPlug->ReadEditorState(none, 0);
  }
}

TEST_F(Editor, TheCornerHandleScalesBetweenHalfAndTwiceAndADoubleClickResets) {
  IGraphics& g = Open();
  // Moving far past twice the distance from the corner still stops at scale 2.
  Press(590, 590);
  Move(2000, 2000);
  EXPECT_EQ(g.GetDrawScale(), 2.0f);
  Release(2000, 2000);
  // At scale 2 the handle is 10 units, 20 pixels, in the corner of the 1200-pixel window.
  EXPECT_EQ(g.GetCornerResizer()->GetRECT(), IRECT(590, 590, 600, 600));
  // At scale 2 the handle's pixels lie around 1190. Dragging inward to 100 asks for far less than
  // 0.5, and the scale stops there.
  Press(1190, 1190);
  Move(100, 100);
  EXPECT_EQ(g.GetDrawScale(), 0.5f);
  Release(100, 100);
  // At scale 0.5 the window is 300 pixels wide, so the handle sits around 295. A double click on
  // it returns the scale to 1.
  DoubleClick(295, 295);
  EXPECT_EQ(g.GetDrawScale(), 1.0f);
  // A second handle is not taken: the first stays, with its mode.
  const ICornerResizerControl* first = g.GetCornerResizer();
  g.AddCornerResizer(EUIResizerMode::Size, true, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 40.0f);
  EXPECT_EQ(g.GetCornerResizer(), first);
  EXPECT_EQ(g.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(g.GetLayoutOnResize());
  // The control rectangles never move: the layout does not run again.
  EXPECT_EQ(g.GetControl(9)->GetRECT(), IRECT(161, 79, 243, 194));
  EXPECT_EQ(g.NControls(), 10);
}

TEST_F(Editor, HoverTrackingLightsTheCornerHandle) {
  IGraphics& g = Open();
  const ICornerResizerControl& corner = *g.GetCornerResizer();
  // Keys 0 make the move a hover rather than a drag. Over the handle it turns opaque black, and
  // off it the handle goes back to alpha 10.
  Move(590, 590, 0);
  EXPECT_EQ(corner.CurrentColor(), IColor(255, 0, 0, 0));
  Move(300, 300, 0);
  EXPECT_EQ(corner.CurrentColor(), IColor(10, 0, 0, 0));
  Move(590, 590, 0);
  // WM_MOUSELEAVE ends the hover and restores the resting colour, even though the last move was
  // over the handle.
  SendMessageA(EditorWindow(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(corner.CurrentColor(), IColor(10, 0, 0, 0));
  // With hover tracking off, a move over the handle no longer lights it.
  g.EnableHoverTracking(false);
  Move(590, 590, 0);
  EXPECT_EQ(corner.CurrentColor(), IColor(10, 0, 0, 0));
}

TEST_F(Editor, ALayoutThatThrowsLeavesNoEditorBehind) {
  const int windows = korvo_win::WindowCount();
  const auto layout = mPlug->mEditorLayout;
  mPlug->mEditorLayout = [&](IGraphics* g) {
    layout(g);
    // The exception comes after the layout has built every control, so the unwinding is checked on
    // a fully built editor.
    throw std::bad_alloc();
  };
  // Called on the plug-in directly so the exception reaches the test.
  EXPECT_THROW(mPlug->OpenEditorWindow(mParent), std::bad_alloc);
  EXPECT_EQ(mPlug->GetUI(), nullptr);
  EXPECT_EQ(korvo_win::WindowCount(), windows);
  // Restoring the layout and reopening shows that the failure left nothing behind that stops a
  // normal opening.
  mPlug->mEditorLayout = layout;
  ExpectLayout(Open());
}

TEST_F(Editor, TheModelButtonStepsThroughTheModelsAndWraps) {
  Open();
  // Control 9 is the model button.
  const int x = CentreX(9);
  const int y = CentreY(9);
  // Starting from model 0, four clicks give 1, 2 and 3, then wrap to 0.
  const double expected[] = {1, 2, 3, 0};
  for (double model : expected) {
    Click(x, y);
    EXPECT_EQ(Value(kModel), model);
  }
  // A double click counts as two presses, taking the model from 0 through 1 to 2.
  DoubleClick(x, y);
  EXPECT_EQ(Value(kModel), 2.0);

  // Set by the host to CUSTOM, the button shows frame 3; the next click wraps to M-JTAMP.
  mPlug->ApplyHostParameterValue("7", 1.0);
  // Pumping lets the host's change reach the button before its value is read.
  Pump(20);
  // Normalized 1.0 over 4 frames is frame 3, the last.
  EXPECT_EQ(IBitmapBase::FrameForValue(UI().GetControl(9)->GetValue(), 4), 3);
  Click(x, y);
  EXPECT_EQ(Value(kModel), 0.0);
}

TEST_F(Editor, FootswitchAndNamePlateToggleTheSameStateAndShowIt) {
  IGraphics& g = Open();
  // Controls 7 and 8 are both bound to kBypass, so a click on either must update the other.
  IControl& footswitch = *g.GetControl(7);
  IControl& plate = *g.GetControl(8);
  // Bypass starts engaged, at 1.0.
  EXPECT_EQ(Value(kBypass), 1.0);
  Click(CentreX(8), CentreY(8));
  EXPECT_EQ(Value(kBypass), 0.0);
  EXPECT_EQ(footswitch.GetValue(), 0.0);
  EXPECT_EQ(plate.GetValue(), 0.0);
  Click(CentreX(7), CentreY(7));
  EXPECT_EQ(Value(kBypass), 1.0);
  EXPECT_EQ(plate.GetValue(), 1.0);
  EXPECT_EQ(IBitmapBase::FrameForValue(plate.GetValue(), 2), 1);  // lit when engaged
  DoubleClick(CentreX(7), CentreY(7));                            // two presses
  EXPECT_EQ(Value(kBypass), 1.0);
  // Two toggles bring it back to 1, with both controls agreeing.
  EXPECT_EQ(footswitch.GetValue(), plate.GetValue());
  // The footswitch area is 93 units wide: its right edge at 345 is outside it.
  EXPECT_EQ(g.GetMouseControl(344.5f, 470.0f), &footswitch);
  EXPECT_EQ(g.GetMouseControl(345.0f, 470.0f), g.GetControl(0));
}

TEST_F(Editor, KnobDragsAreLimitedAfterEveryMoveAndFinerWithShiftOrCtrl) {
  IGraphics& g = Open();
  IControl& knob = *g.GetControl(3);  // MASTER, linear
  const int x = CentreX(3);
  const int y = CentreY(3);
  // The parameter and the control are both set to 0, so the drag starts from the bottom of the
  // range.
  mPlug->ParamAt(kMaster)->Set(0.0);
  mPlug->SendParameterValueToEditor(kMaster, 0.0, true);

  Press(x, y);
  EXPECT_EQ(korvo_win::CursorDisplayCount(), -1);  // hidden while held
  // The knob is 106 units high and its gearing is 4, so 424 pixels span the full range and 212
  // pixels up give 0.5.
  Move(x, y - 212);
  EXPECT_EQ(knob.GetValue(), 0.5);
  Move(x, y - 424);
  EXPECT_EQ(knob.GetValue(), 1.0);
  // Normalized 1.0 is MASTER's top value, 10.
  EXPECT_EQ(Value(kMaster), 10.0);
  Move(x, y - 600);  // beyond the end: nothing more
  EXPECT_EQ(knob.GetValue(), 1.0);
  // 106 pixels is a quarter of 424, so the value drops to 0.75 at once. Because it is clamped
  // after each move, the 176 pixels past the top are never owed back.
  Move(x, y - 600 + 106);  // back down: lower at once
  EXPECT_EQ(knob.GetValue(), 0.75);
  Release(x, y - 494);
  // Releasing shows the cursor again, bringing the display count back to 0.
  EXPECT_EQ(korvo_win::CursorDisplayCount(), 0);

  // Shift and Ctrl each give the same finer drag.
  for (WPARAM fine : {WPARAM(MK_SHIFT), WPARAM(MK_CONTROL)}) {
    mPlug->SendParameterValueToEditor(kMaster, 0.0, true);
    // Unmodified, 424 pixels would cover the full range. The fine drag reaches only 0.1, a tenth
    // of it.
    DragVertically(x, y, -424, 8, fine);
    EXPECT_NEAR(knob.GetValue(), 0.1, 1e-12);  // a sum of eight moves
  }
}

TEST_F(Editor, WheelNotchesMoveKnobsByAHundredthOrAThousandth) {
  IGraphics& g = Open();
  IControl& knob = *g.GetControl(6);  // TREBLE at 5, normalized 0.5
  const int x = CentreX(6);
  const int y = CentreY(6);
  // One notch is a wheel delta of 120.
  Wheel(x, y, 120);
  EXPECT_EQ(knob.GetValue(), 0.5 + 0.01);
  Wheel(x, y, -120, MK_SHIFT);
  EXPECT_EQ(knob.GetValue(), 0.5 + 0.01 - 0.001);
  Wheel(x, y, 60);  // under one notch
  EXPECT_EQ(knob.GetValue(), 0.5 + 0.01 - 0.001);
  // The wheel also changes the parameter, not only the control.
  EXPECT_EQ(mPlug->ParamAt(kTreble)->GetNormalized(), knob.GetValue());
}

TEST(Filmstrip, TheFrameIsTheNearestWithHalvesGoingUp) {
  struct Case {
    double value;
    int frames;
    int frame;
  };
  // Each frame is value times (frames - 1), rounded with halves going up. For example, 1/120 of 60
  // is 0.5, giving frame 1, and 0.5 over 2 frames gives frame 1 while 0.4999 gives frame 0. Values
  // outside 0..1 clamp to the first or last frame, and NaN gives frame 0.
  const Case cases[] = {
      {0.0, 61, 0},      {0.5, 61, 30},     {1.0 / 120.0, 61, 1}, {1.0, 61, 60},
      {1.0 / 3.0, 4, 1}, {2.0 / 3.0, 4, 2}, {1.0, 4, 3},          {0.5, 2, 1},
      {0.4999, 2, 0},    {-1.0, 61, 0},     {2.0, 61, 60},        {std::nan(""), 61, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.frames));
    EXPECT_EQ(IBitmapBase::FrameForValue(c.value, c.frames), c.frame);
  }
}

TEST_F(Editor, AKnobShowsTheValueBubbleAboveItWhileHeldThenItFades) {
  IGraphics& g = Open();
  const int x = CentreX(1);  // VOLUME 1, first row
  const int y = CentreY(1);
  Press(x, y);
  // Moves 10 pixels to change the value, which brings up the bubble.
  Move(x, y - 10);
  const IBubbleControl& bubble = *g.GetBubble(0);
  ASSERT_TRUE(bubble.IsVisible());
  EXPECT_EQ(bubble.GetString(), mPlug->ParamAt(kVolume1)->DisplayText());
  EXPECT_TRUE(bubble.PlacedAbove());
  const IRECT r = bubble.GetRECT();
  // The bubble is centred on the knob's centre x of 107, and its bottom meets the knob's top at
  // 52. Being 40 high, its top is at 12, inside the window.
  EXPECT_EQ(r.MW(), 107.0f);
  EXPECT_EQ(r.B, 52.0f);
  EXPECT_EQ(r.H(), 40.0f);
  EXPECT_EQ(r.T, 12.0f);
  EXPECT_GE(r.W(), 80.0f);
  Pump(3000);  // held: it stays
  EXPECT_EQ(bubble.GetOpacity(), 1.0f);
  Release(x, y - 10);
  // After release it stays fully opaque for 900 ms and is gone within another 600.
  Pump(900);
  EXPECT_EQ(bubble.GetOpacity(), 1.0f);
  Pump(600);
  EXPECT_FALSE(bubble.IsVisible());

  // A second-row knob's bubble too sits above it.
  Wheel(CentreX(4), CentreY(4), 120);
  EXPECT_TRUE(bubble.PlacedAbove());
  EXPECT_EQ(bubble.GetRECT().B, 198.0f);
  // The switches show none.
  Pump(2000);
  // The model button has no action function, so clicking it brings up no bubble.
  Click(CentreX(9), CentreY(9));
  EXPECT_FALSE(bubble.IsVisible());
}

TEST_F(Editor, AtScreenScaleTwoTheWindowHasTwiceThePixelsFromTheSameImages) {
  // 192 dpi is twice the Windows base of 96, giving screen scale 2.
  SetParentDpi(192);
  IGraphicsWin& g = Open();
  EXPECT_EQ(g.GetScreenScale(), 2.0f);
  EXPECT_EQ(g.PixelWidth(), 1200);
  ExpectLayout(g);
  Pump(20);
  // The drawing surface is sized in pixels, twice the 600 units.
  EXPECT_EQ(g.GetSurface().Width(), 1200);
  // Pointer positions are window pixels: the model button's centre is at twice its units.
  Click(2 * 202, 2 * 136);
  EXPECT_EQ(Value(kModel), 1.0);
  Close();
  SetParentDpi(0);  // a system that reports no DPI
  // With no DPI reported, the screen scale falls back to 1.
  EXPECT_EQ(Open().GetScreenScale(), 1.0f);
}

// TOUCHINPUT positions are in hundredths of a pixel, hence the factor of 100.
TOUCHINPUT Touch(DWORD id, DWORD flags, int x, int y) {
  TOUCHINPUT point{};
  point.x = x * 100;
  point.y = y * 100;
  point.dwID = id;
  point.dwFlags = flags;
  return point;
}

TEST_F(Editor, WithAMultiInputDigitizerEachTouchIsAPointerWithItsOwnBubble) {
  // The capabilities are read at opening, so clearing them right after leaves touch on for this
  // window.
  korvo_win::SetDigitizerCapabilities(NID_MULTI_INPUT | NID_READY);
  IGraphicsWin& g = Open();
  korvo_win::SetDigitizerCapabilities(0);
  EXPECT_TRUE(g.MultiTouchEnabled());
  EXPECT_TRUE(g.TouchRegistered());
  ULONG flags = 0;
  // IsTouchWindow confirms that the editor's window was registered for touch.
  EXPECT_TRUE(IsTouchWindow(EditorWindow(), &flags));

  // Two fingers on VOLUME 2 and MASTER at once, both moving up a quarter of the range.
  const TOUCHINPUT down[] = {Touch(7, TOUCHEVENTF_DOWN, 300, 105),
                             Touch(9, TOUCHEVENTF_DOWN, 490, 105)};
  ASSERT_TRUE(korvo_win::SendTouchInput(EditorWindow(), down, 2));
  // 106 pixels up is a quarter of the 424-pixel range, so each knob rises by 0.25.
  const TOUCHINPUT move[] = {Touch(7, TOUCHEVENTF_MOVE, 300, 105 - 106),
                             Touch(9, TOUCHEVENTF_MOVE, 490, 105 - 106)};
  // VOLUME 2's starting value is read here, while MASTER starts at 0.6, its default of 6.
  const double volume2 = g.GetControl(2)->GetValue();
  ASSERT_TRUE(korvo_win::SendTouchInput(EditorWindow(), move, 2));
  EXPECT_EQ(g.GetControl(2)->GetValue(), volume2 + 0.25);
  EXPECT_EQ(g.GetControl(3)->GetValue(), 0.6 + 0.25);
  EXPECT_EQ(korvo_win::CursorDisplayCount(), 0);  // touches hide no pointer
  // A second bubble is created for the second pointer, and each one is centred over its own knob.
  ASSERT_EQ(g.NBubbles(), 2);
  EXPECT_EQ(g.GetBubble(0)->GetString(), mPlug->ParamAt(kVolume2)->DisplayText());
  EXPECT_EQ(g.GetBubble(1)->GetString(), mPlug->ParamAt(kMaster)->DisplayText());
  EXPECT_EQ(g.GetBubble(0)->GetRECT().MW(), 300.0f);
  EXPECT_EQ(g.GetBubble(1)->GetRECT().MW(), 490.0f);

  const TOUCHINPUT up[] = {Touch(7, TOUCHEVENTF_UP, 300, 0), Touch(9, TOUCHEVENTF_UP, 490, 0)};
  ASSERT_TRUE(korvo_win::SendTouchInput(EditorWindow(), up, 2));
  EXPECT_EQ(g.GetCapturedControl(8), nullptr);
  EXPECT_EQ(g.GetCapturedControl(10), nullptr);
  // After 1500 ms both bubbles have faded, as the mouse's bubble does.
  Pump(1500);
  EXPECT_FALSE(g.GetBubble(0)->IsVisible());
  EXPECT_FALSE(g.GetBubble(1)->IsVisible());
}

TEST_F(Editor, WithoutADigitizerTheWindowTakesNoTouch) {
  Open();
  // 202, 136 is the model button's centre. Without touch registration the input is refused and the
  // model stays 0.
  const TOUCHINPUT down = Touch(1, TOUCHEVENTF_DOWN, 202, 136);
  EXPECT_FALSE(korvo_win::SendTouchInput(EditorWindow(), &down, 1));
  EXPECT_EQ(Value(kModel), 0.0);
}

// The window shows every control at the frame of its value: the picture equals the background
// with each frame drawn over it.
TEST_F(Editor, TheWindowShowsEachControlAtTheFrameOfItsValue) {
  // Selects the button's frame 2. The expected face is built with the same model and the default
  // settings otherwise.
  mPlug->ParamAt(kModel)->Set(2.0);
  IGraphicsWin& g = Open();
  // Pumping for 16 ms, one timer tick, lets the first draw happen.
  Pump(16);
  const Canvas& shown = g.GetSurface();
  korvo_test::FaceSettings settings;
  settings.model = 2;
  // Compared byte for byte with the independently composed picture.
  EXPECT_TRUE(shown.StraightRGBA() == korvo_test::ExpectedFace(settings));
}

TEST_F(Editor, OnlyMarkedControlsAreDrawn) {
  IGraphicsWin& g = Open();
  Pump(16);
  // The first pass after opening draws everything once.
  const int passes = g.DrawPassCount();
  EXPECT_EQ(passes, 1);
  Pump(100);
  EXPECT_EQ(g.DrawPassCount(), passes);  // nothing changed, nothing drawn
  IRECT dirty;
  // The click changes the button's value, which marks exactly its rectangle as dirty.
  Click(CentreX(9), CentreY(9));
  ASSERT_TRUE(g.IsDirty(dirty));
  EXPECT_EQ(dirty, IRECT(161, 79, 243, 194));
  // At the next 15 ms tick one more pass draws the dirty rectangle and clears it.
  Pump(15);
  EXPECT_EQ(g.DrawPassCount(), passes + 1);
  EXPECT_FALSE(g.IsDirty(dirty));
}

}  // namespace
