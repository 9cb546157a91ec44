// What windows show: rectangles presented into a window's picture, and captures that share the
// picture's pixels yet keep them as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "WinScreen.h"
#include "windows.h"

namespace {

// A top-level window of a class with the default procedure.
HWND Window() {
  static const ATOM windowClass = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "ScreenTestWindow";
    return RegisterClassA(&wc);
  }();
  if (!windowClass) return nullptr;
  return CreateWindowExA(0, "ScreenTestWindow", "", 0, 0, 0, 4, 3, nullptr, nullptr, nullptr,
                         nullptr);
}

// A w x h picture whose pixel (x, y) is (x, y, base, 255).
std::vector<uint8_t> Pattern(int w, int h, uint8_t base) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), base, 255});
  return rgba;
}

TEST(Screen, ARectangleReplacesOnlyItsPixels) {
  const HWND window = Window();
  ASSERT_NE(window, nullptr);
  const std::vector<uint8_t> before = Pattern(4, 3, 1);
  korvo_win::PresentWindowPixels(window, 4, 3, before.data());
  // Columns 1..2 of row 1 from a source 5 pixels wide, starting at its pixel (2, 0).
  const std::vector<uint8_t> source = Pattern(5, 2, 9);
  korvo_win::PresentWindowRect(window, 4, 3, RECT{1, 1, 3, 2}, &source[2 * 4], 5 * 4);
  korvo_win::WindowPicture shown;
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, shown));
  std::vector<uint8_t> expected = before;
  for (int x = 1; x < 3; ++x)
    for (int c = 0; c < 4; ++c) expected[(1 * 4 + x) * 4 + c] = source[(x + 1) * 4 + c];
  EXPECT_EQ(*shown.rgba, expected);

  // A rectangle reaching outside is cut to the picture: here its pixels (-1, 2) and (4, 2) go.
  const std::vector<uint8_t> row = Pattern(6, 1, 7);
  korvo_win::PresentWindowRect(window, 4, 3, RECT{-1, 2, 5, 3}, row.data(), 6 * 4);
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, shown));
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 4; ++c) expected[(2 * 4 + x) * 4 + c] = row[(x + 1) * 4 + c];
  EXPECT_EQ(*shown.rgba, expected);

  // At a new size the rest is transparent black.
  korvo_win::PresentWindowRect(window, 2, 2, RECT{0, 0, 1, 1}, row.data(), 6 * 4);
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, shown));
  EXPECT_EQ(shown.width, 2);
  EXPECT_EQ(*shown.rgba, std::vector<uint8_t>({0, 0, 7, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(korvo_win::CaptureWindowPicture(window, shown));
}

TEST(Screen, ACaptureKeepsWhatTheWindowShowedThen) {
  const HWND window = Window();
  const std::vector<uint8_t> first = Pattern(4, 3, 1), second = Pattern(4, 3, 2);
  korvo_win::PresentWindowPixels(window, 4, 3, first.data());
  korvo_win::WindowPicture then;
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, then));
  korvo_win::WindowPicture again;
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, again));
  EXPECT_EQ(again.rgba, then.rgba);  // shared, not copied
  // A part, then the whole picture, presented while the captures hold the old pixels.
  korvo_win::PresentWindowRect(window, 4, 3, RECT{0, 0, 1, 1}, second.data(), 4 * 4);
  korvo_win::WindowPicture part;
  ASSERT_TRUE(korvo_win::CaptureWindowPicture(window, part));
  korvo_win::PresentWindowPixels(window, 4, 3, second.data());
  EXPECT_EQ(*then.rgba, first);
  std::vector<uint8_t> firstWithCorner = first;
  std::copy(second.begin(), second.begin() + 4, firstWithCorner.begin());
  EXPECT_EQ(*part.rgba, firstWithCorner);
  std::vector<uint8_t> copied;
  int width = 0, height = 0;
  ASSERT_TRUE(korvo_win::CaptureWindowPixels(window, copied, width, height));
  EXPECT_EQ(copied, second);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(*then.rgba, first);  // it outlives the window
}

}  // namespace
