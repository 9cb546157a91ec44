// The editor through the host: the editor object of create procedure 1 opens the instance's
// editor in the host's view, the view follows the editor's size, pointer events in window pixels
// reach the host's parameters, host changes reach what the window shows, presses are offered to
// the host first, and closing and releasing leave no window, timer or live object behind.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditorPointer.h"
#include "EditorView.h"
#include "LoadedPlugin.h"
#include "StateFile.h"
#include "windows.h"

namespace {

using korvo_host::EditorPointer;
using korvo_host::EditorView;
using korvo_host::Picture;

class EditorRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    mHost = korvo_test::LoadRegisteredPlugin();
    mInstance = mHost->CreateInstance(1, 48000.0f);
  }
  void TearDown() override {
    mInstance.reset();
    EXPECT_EQ(mHost->CanUnloadNow(), ACF_OK);
  }

  std::unique_ptr<korvo_host::PluginHost> mHost;
  std::unique_ptr<korvo_host::EffectInstance> mInstance;
};

// Whether two pictures differ inside the rectangle (window pixels) and nowhere outside it.
bool DiffersOnlyWithin(const Picture& a, const Picture& b, int l, int t, int r, int bottom) {
  bool inside = false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
      const bool differs = std::memcmp(a.rgba->data() + i, b.rgba->data() + i, 4) != 0;
      const bool within = x >= l && x < r && y >= t && y < bottom;
      if (differs && !within) return false;
      inside = inside || differs;
    }
  return inside;
}

TEST_F(EditorRoad, OpeningAndClosingLeaveNothingBehind) {
  const int windows = korvo_win::WindowCount();
  const int timers = korvo_win::TimerCount();
  {
    EditorView view(*mHost, *mInstance);
    EXPECT_EQ(view.ViewSize().horz, 600.0f);
    EXPECT_EQ(view.ViewSize().vert, 600.0f);
    for (int opening = 0; opening < 3; ++opening) {
      SCOPED_TRACE(opening);
      view.Open();
      ASSERT_NE(view.EditorWindow(), nullptr);
      EXPECT_EQ(korvo_win::WindowCount(), windows + 2);  // the view and the editor's window
      EXPECT_EQ(korvo_win::TimerCount(), timers + 1);
      view.Pump(20);
      const Picture picture = view.Capture();
      EXPECT_EQ(picture.width, 600);
      EXPECT_EQ(picture.height, 600);
      view.Close();
      EXPECT_EQ(view.EditorWindow(), nullptr);
      EXPECT_EQ(korvo_win::WindowCount(), windows + 1);
      EXPECT_EQ(korvo_win::TimerCount(), timers);
    }
    EXPECT_EQ(view.Container().References(), 0);
  }
  EXPECT_EQ(korvo_win::WindowCount(), windows);
}

TEST_F(EditorRoad, ClicksAndDragsSetTheHostParameters) {
  EditorView view(*mHost, *mInstance);
  EditorPointer pointer(view);
  view.Open();
  view.Pump(20);
  pointer.Click(202, 136);  // the model button
  EXPECT_EQ(mInstance->ValueText("7"), "1");
  pointer.Click(530, 565);  // the name plate
  EXPECT_EQ(mInstance->ValueText("8"), "0");
  pointer.Click(298, 470);  // the footswitch area
  EXPECT_EQ(mInstance->ValueText("8"), "1");
  pointer.Drag(490, 105, 490, 105 - 212, 4);  // MASTER, from 6 up half the range
  EXPECT_EQ(mInstance->ValueText("3"), "10.0");
  pointer.Wheel(300, 251, -120);  // MID, one notch down
  EXPECT_DOUBLE_EQ(mInstance->NormalizedValue("5"), 0.39);
}

TEST_F(EditorRoad, HostChangesReachTheWindowThroughTheTimers) {
  EditorView view(*mHost, *mInstance);
  view.Open();
  view.Pump(20);
  const Picture before = view.Capture();
  ASSERT_EQ(mInstance->Automate("7", 1.0), AAX_SUCCESS);  // CUSTOM
  view.Pump(40);
  EXPECT_TRUE(DiffersOnlyWithin(before, view.Capture(), 161, 79, 243, 194));
  ASSERT_EQ(mInstance->Automate("8", 0.0), AAX_SUCCESS);  // the name plate goes dark
  const Picture custom = view.Capture();
  view.Pump(40);
  EXPECT_TRUE(DiffersOnlyWithin(custom, view.Capture(), 500, 556, 560, 574));
}

// Text of the gestures: "+3" a touch of parameter 3, "-3" its release.
std::string GestureText(const std::vector<korvo_host::ParameterRequest>& gestures) {
  std::string text;
  for (const auto& g : gestures)
    text += (g.kind == korvo_host::ParameterRequest::kTouch ? " +" : " -") + g.id;
  return text;
}

TEST_F(EditorRoad, EachPressOrWheelEventIsOneGestureOnItsParameter) {
  EditorView view(*mHost, *mInstance);
  EditorPointer pointer(view);
  view.Open();
  pointer.Drag(490, 105, 490, 50, 3);  // MASTER
  pointer.Wheel(300, 251, 240);        // MID
  pointer.DoubleClick(202, 136);       // the model button: two presses
  pointer.Click(10, 10);               // the background: bound to nothing
  pointer.Press(530, 565);             // the name plate, still held when the editor closes
  view.Close();
  EXPECT_EQ(GestureText(view.Gestures()), " +3 -3 +5 -5 +7 -7 +7 -7 +8 -8");
}

TEST_F(EditorRoad, ARestoreWhileOpenReachesTheWindow) {
  EditorView view(*mHost, *mInstance);
  view.Open();
  view.Pump(20);
  const Picture before = view.Capture();
  std::vector<uint8_t> state = mInstance->SaveState();
  korvo_host::SetPayloadValue(state, 6, 2.0);  // MODEL: F-BLACK
  ASSERT_EQ(mInstance->LoadState(state), AAX_SUCCESS);
  view.Pump(15);  // one display tick
  EXPECT_TRUE(DiffersOnlyWithin(before, view.Capture(), 161, 79, 243, 194));
}

TEST_F(EditorRoad, APressTheHostTakesGoesNoFurther) {
  EditorView view(*mHost, *mInstance);
  EditorPointer pointer(view);
  view.Open();
  view.Container().SetTakesPresses(true);
  pointer.Click(202, 136);
  EXPECT_EQ(mInstance->ValueText("7"), "0");
  view.Container().SetTakesPresses(false);
  pointer.Click(202, 136);
  EXPECT_EQ(mInstance->ValueText("7"), "1");
  EXPECT_EQ(view.Container().OfferedPresses(), (std::vector<std::string>{"7", "7"}));
  pointer.Click(10, 10);  // the background is bound to nothing: not offered
  EXPECT_EQ(view.Container().OfferedPresses().size(), 2u);
}

TEST_F(EditorRoad, TheViewFollowsTheCornerHandleAndTheScaleSurvivesAReopen) {
  EditorView view(*mHost, *mInstance, 2);  // a screen of 192 dots per inch
  EditorPointer pointer(view);
  view.Open();
  view.Pump(20);
  EXPECT_EQ(view.Capture().width, 1200);
  pointer.Drag(1180, 1180, 2360, 2360, 2);
  EXPECT_EQ(view.Container().LastViewSize().horz, 1200.0f);
  EXPECT_EQ(view.ViewSize().horz, 1200.0f);
  RECT client{};
  GetClientRect(view.ViewWindow(), &client);
  EXPECT_EQ(client.right, 2400);
  view.Close();

  // The saved state carries the remembered scale; the reopened editor starts at it.
  EXPECT_EQ(korvo_host::PayloadEditorFields(mInstance->SaveState()).scale, 2.0f);
  view.Open();
  view.Pump(20);
  EXPECT_EQ(view.Capture().width, 2400);
}

}  // namespace
