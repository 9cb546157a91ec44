#include "WinScreen.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace korvo_win {

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  // Shared with the captures taken since the last present; a present into pixels that a capture
  // still holds first copies them.
  std::shared_ptr<std::vector<uint8_t>> rgba;
};

struct Screen {
  std::mutex mutex;
  std::map<HWND, Picture> pictures;
};

// Never destroyed, like the other process-wide tables.
Screen& TheScreen() {
  static Screen* const screen = new Screen;
  return *screen;
}

size_t ByteSize(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// [the screen's lock held] The window's picture at this size, its pixels held by the screen alone:
// the old pixels where the size is the same (unless all of them are to be drawn anew), else
// transparent black.
std::vector<uint8_t>& PictureToDraw(Screen& screen, HWND window, int width, int height,
                                    bool whole) {
  Picture& picture = screen.pictures[window];
  if (!picture.rgba || picture.width != width || picture.height != height ||
      (whole && picture.rgba.use_count() > 1)) {
    picture.width = width;
    picture.height = height;
    picture.rgba = std::make_shared<std::vector<uint8_t>>(ByteSize(width, height), 0);
  } else if (picture.rgba.use_count() > 1) {
    picture.rgba = std::make_shared<std::vector<uint8_t>>(*picture.rgba);
  }
  return *picture.rgba;
}

}  // namespace

void PresentWindowPixels(HWND window, int width, int height, const uint8_t* rgba) {
  PresentWindowRect(window, width, height, RECT{0, 0, width, height}, rgba,
                    static_cast<size_t>(std::max(width, 0)) * 4);
}

void PresentWindowRect(HWND window, int width, int height, const RECT& rect, const uint8_t* rgba,
                       size_t stride) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> lock(screen.mutex);
  if (width <= 0 || height <= 0 || !rgba) {
    screen.pictures.erase(window);
    return;
  }
  const LONG left = std::clamp<LONG>(rect.left, 0, width);
  const LONG right = std::clamp<LONG>(rect.right, left, width);
  const LONG top = std::clamp<LONG>(rect.top, 0, height);
  const LONG bottom = std::clamp<LONG>(rect.bottom, top, height);
  const bool whole = left == 0 && top == 0 && right == width && bottom == height;
  std::vector<uint8_t>& pixels = PictureToDraw(screen, window, width, height, whole);
  const size_t rowBytes = static_cast<size_t>(right - left) * 4;
  for (LONG y = top; y < bottom; ++y) {
    const uint8_t* from = rgba + static_cast<size_t>(y - rect.top) * stride +
                          static_cast<size_t>(left - rect.left) * 4;
    std::memcpy(&pixels[(static_cast<size_t>(y) * width + left) * 4], from, rowBytes);
  }
}

bool CaptureWindowPicture(HWND window, WindowPicture& picture) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> lock(screen.mutex);
  const auto found = screen.pictures.find(window);
  if (found == screen.pictures.end()) return false;
  picture.width = found->second.width;
  picture.height = found->second.height;
  picture.rgba = found->second.rgba;
  return true;
}

bool CaptureWindowPixels(HWND window, std::vector<uint8_t>& rgba, int& width, int& height) {
  WindowPicture picture;
  if (!CaptureWindowPicture(window, picture)) return false;
  rgba = *picture.rgba;
  width = picture.width;
  height = picture.height;
  return true;
}

}  // namespace korvo_win
