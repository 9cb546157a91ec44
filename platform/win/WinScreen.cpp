#include "WinScreen.h"

#include <map>
#include <mutex>

namespace korvo_win {

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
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

}  // namespace

void PresentWindowPixels(HWND window, int width, int height, const uint8_t* rgba) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> lock(screen.mutex);
  if (width <= 0 || height <= 0 || !rgba) {
    screen.pictures.erase(window);
    return;
  }
  Picture& picture = screen.pictures[window];
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

bool CaptureWindowPixels(HWND window, std::vector<uint8_t>& rgba, int& width, int& height) {
  Screen& screen = TheScreen();
  const std::lock_guard<std::mutex> lock(screen.mutex);
  const auto found = screen.pictures.find(window);
  if (found == screen.pictures.end()) return false;
  rgba = found->second.rgba;
  width = found->second.width;
  height = found->second.height;
  return true;
}

}  // namespace korvo_win
