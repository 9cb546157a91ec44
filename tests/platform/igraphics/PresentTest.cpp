// What the headless window shows: each frame draws and presents only the marked rectangles, and
// the window always shows what a full redraw would draw, at any draw and screen scale.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IControls.h"
#include "IGEditorDelegate.h"
#include "IGraphicsWin.h"
#include "WinScreen.h"
#include "support/ThisModule.h"
#include "windows.h"

namespace {

using namespace iplug::igraphics;

// A rounded swatch whose red follows its value.
class Swatch : public IControl {
 public:
  explicit Swatch(const IRECT& r) : IControl(r) {}
  void Draw(IGraphics& g) override {
    g.FillRoundRect(IColor(255, static_cast<int>(255 * GetValue()), 90, 160), mRECT, 4.0f);
  }
};

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A 200 x 150 editor: an opaque ground, three swatches apart from each other, the value bubble.
class Present : public testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &ParentProc;
      wc.lpszClassName = "PresentTestParent";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    mParent = CreateWindowExA(0, "PresentTestParent", "view", WS_VISIBLE, 0, 0, 200, 150, nullptr,
                              nullptr, nullptr, nullptr);
    korvo_win::SetWindowDpi(mParent, 96);
    mDelegate.SetSizeConstraints(100, 400, 75, 300);
    mDelegate.mGraphicsFactory = [this]() -> IGraphics* {
      auto* g = new IGraphicsWin(mDelegate, 200, 150, 60);
      g->mHInstance = korvo_test::ThisModule();
      return g;
    };
    mDelegate.mEditorLayout = [](IGraphics* g) {
      g->AddControl(new Swatch(IRECT(0, 0, 200, 150)))->SetValue(0.3);
      g->AddControl(new Swatch(IRECT(10, 60, 50, 100)));
      g->AddControl(new Swatch(IRECT(80, 70, 120, 110)));
      g->AddControl(new Swatch(IRECT(150, 100, 190, 140)));
      g->AddValueBubble(IText(14, COLOR_BLACK));
      g->RegisterFont("Roboto-Regular",
                      std::string(KORVO_SOURCE_DIR) + "/resources/Roboto-Regular.ttf");
    };
  }
  void TearDown() override {
    mDelegate.CloseEditorWindow();
    DestroyWindow(mParent);
  }

  IGraphicsWin& Open() {
    EXPECT_NE(mDelegate.OpenEditorWindow(mParent), nullptr);
    return *static_cast<IGraphicsWin*>(mDelegate.GetUI());
  }
  HWND Window() const { return GetWindow(mParent, GW_CHILD); }
  korvo_win::WindowPicture Shown() const {
    korvo_win::WindowPicture picture;
    EXPECT_TRUE(korvo_win::CaptureWindowPicture(Window(), picture));
    return picture;
  }
  // The window shows the surface, pixel for pixel (the first that differs is named).
  void ExpectShown(const std::vector<uint8_t>& expected) {
    const korvo_win::WindowPicture shown = Shown();
    ASSERT_EQ(shown.rgba->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ((*shown.rgba)[i], expected[i]) << "pixel " << i / 4 % shown.width << ", "
                                               << i / 4 / shown.width << ", channel " << i % 4;
    }
  }
  // While nothing moves: what the window shows is what a full redraw draws.
  void ExpectShownAsRedrawn(IGraphicsWin& g) {
    const std::vector<uint8_t> before = Shown().rgba ? *Shown().rgba : std::vector<uint8_t>();
    g.SetAllControlsDirty();
    korvo_win::RunMessageLoopFor(15);
    ExpectShown(before);
  }

  IGEditorDelegate mDelegate{1};
  HWND mParent = nullptr;
};

TEST_F(Present, OnlyTheMarkedRectanglesReachTheWindow) {
  IGraphicsWin& g = Open();
  korvo_win::RunMessageLoopFor(16);
  // Something else on the window's picture; then two swatches far apart change.
  const std::vector<uint8_t> scribble(200 * 150 * 4, 0x5A);
  korvo_win::PresentWindowPixels(Window(), 200, 150, scribble.data());
  g.GetControl(1)->SetValueFromDelegate(1.0);
  g.GetControl(3)->SetValueFromDelegate(0.5);
  korvo_win::RunMessageLoopFor(15);
  const korvo_win::WindowPicture shown = Shown();
  const std::vector<uint8_t> drawn = g.GetSurface().StraightRGBA();
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool marked =
          (x >= 10 && x < 50 && y >= 60 && y < 100) || (x >= 150 && x < 190 && y >= 100 && y < 140);
      const size_t i = (static_cast<size_t>(y) * 200 + x) * 4;
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ((*shown.rgba)[i + c], marked ? drawn[i + c] : 0x5A) << x << ", " << y;
    }
  }
  EXPECT_EQ(drawn[(80 * 200 + 30) * 4], 255);  // the swatch at its new value
}

TEST_F(Present, TheWindowShowsWhatAFullRedrawDraws) {
  for (const UINT dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    korvo_win::SetWindowDpi(mParent, dpi);
    IGraphicsWin& g = Open();
    g.SetEditorSize(200, 150, 1.37f);  // region edges fall inside pixels
    korvo_win::RunMessageLoopFor(16);
    // Two overlapping marks (the bubble over the swatch under it) and one apart; then the bubble
    // moves to another swatch, is held, fades out and goes. After every frame the window shows
    // the surface; whenever nothing moves, what a full redraw draws.
    g.ShowBubble(g.GetControl(2), 100, 70, "0.25", EDirection::Vertical, IRECT(0, 0, 50, 20));
    g.GetControl(2)->SetValueFromDelegate(0.25);
    g.GetControl(3)->SetValueFromDelegate(0.75);
    korvo_win::RunMessageLoopFor(15);
    ExpectShown(g.GetSurface().StraightRGBA());
    korvo_win::RunMessageLoopFor(200);
    ExpectShownAsRedrawn(g);
    g.ShowBubble(g.GetControl(1), 30, 60, "1.00", EDirection::Vertical, IRECT(0, 0, 50, 20));
    korvo_win::RunMessageLoopFor(15);
    ExpectShown(g.GetSurface().StraightRGBA());
    ExpectShownAsRedrawn(g);
    korvo_win::RunMessageLoopFor(1100);  // fading out
    ExpectShown(g.GetSurface().StraightRGBA());
    korvo_win::RunMessageLoopFor(500);
    ExpectShownAsRedrawn(g);
    EXPECT_FALSE(g.GetBubble(0)->IsVisible());
    mDelegate.CloseEditorWindow();
  }
}

}  // namespace
