#pragma once
// The screen of a machine without one: what each window shows. A window's drawing code presents
// each finished frame here, the whole picture or the rectangles it drew anew, and a host reads
// back what its windows show (as a screenshot of the window would). Part of the shared Windows
// services: one table per process, with its own lock. Any thread.
//
// Pictures are width x height pixels, 4 bytes each (red, green, blue, alpha, straight alpha), rows
// top to bottom.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "windows.h"

namespace korvo_win {

// The window now shows the picture (until it is destroyed, which takes its picture away); a size
// of 0 (or null pixels) takes the picture away.
void PresentWindowPixels(HWND window, int width, int height, const uint8_t* rgba);

// The window now shows a width x height picture in which the rectangle `rect` (cut to the picture)
// shows the given pixels: rgba is the rectangle's top-left pixel, its rows `stride` bytes apart.
// The rest of the picture is what the window showed before when that had the same size, else
// transparent black. A size of 0 takes the picture away.
void PresentWindowRect(HWND window, int width, int height, const RECT& rect, const uint8_t* rgba,
                       size_t stride);

// What a window shows at one moment. The pixels are shared with the screen, not copied: they stay
// as they were however the window changes afterwards (its next present then draws into a copy).
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::shared_ptr<const std::vector<uint8_t>> rgba;  // width * height * 4 bytes
};

// What the window shows. False (the picture left as it was) when it shows nothing.
bool CaptureWindowPicture(HWND window, WindowPicture& picture);

// The same as a copy of the pixels and the size.
bool CaptureWindowPixels(HWND window, std::vector<uint8_t>& rgba, int& width, int& height);

}  // namespace korvo_win
