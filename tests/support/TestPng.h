#pragma once
// PNG files for tests that need one (resources made up by a test, pictures kept for a look), by
// libpng's simplified writer. The code under test never writes PNGs itself.

#include <cstdint>
#include <vector>

namespace korvo_test {

// The bytes of a PNG of width x height RGBA pixels (straight alpha, rows top to bottom, 4 bytes a
// pixel); empty when libpng refuses them.
std::vector<uint8_t> EncodeTestPng(int width, int height, const uint8_t* rgba);

}  // namespace korvo_test
