#pragma once
// The screen of a machine without one: what each window shows. A window's drawing code presents
// each finished frame here, and a host reads back what its windows show (as a screenshot of the
// window would). Part of the shared Windows services: one table per process, with its own lock.
// Any thread.

#include <cstdint>
#include <vector>

#include "windows.h"

namespace korvo_win {

// The window now shows width x height pixels (until it is destroyed, which takes its picture away),
// 4 bytes each (red, green, blue, alpha, straight alpha), rows top to bottom; a size of 0 (or null
// pixels) takes the picture away.
void PresentWindowPixels(HWND window, int width, int height, const uint8_t* rgba);

// What the window shows: its pixels and size. False (nothing written) when it shows nothing.
bool CaptureWindowPixels(HWND window, std::vector<uint8_t>& rgba, int& width, int& height);

}  // namespace korvo_win
