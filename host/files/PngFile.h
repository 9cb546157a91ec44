#pragma once
// Pictures as PNG files (libpng): RGBA pixels with straight alpha, rows top to bottom, 8 bits a
// channel.

#include <cstdint>
#include <vector>

namespace korvo_host {

// The bytes of a PNG file of the picture of width x height pixels, whose rgba holds 4 bytes a
// pixel; empty for an empty picture, one whose pixels do not fill rgba, or a failing encoder.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace korvo_host
