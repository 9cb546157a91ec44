#include "TestPng.h"

#include <png.h>

namespace korvo_test {

std::vector<uint8_t> EncodeTestPng(int width, int height, const uint8_t* rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // Test images are small: room for the largest stream they can give, cut to what was written.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr)) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace korvo_test
