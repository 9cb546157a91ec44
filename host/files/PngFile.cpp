// A picture of the editor is written once and read back rarely, so speed counts more than size:
// deflate at its fastest level, with every row filtered against the row above, which on the
// editor's face gives a clearly smaller file than unfiltered rows at the same speed, where libpng's
// adaptive choice of filters costs much more time for hardly a smaller one.
#include "PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace korvo_host {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng reports its errors by a long jump back here; only C frames lie between, and `out` is the
// caller's. False on an error.
bool Encode(png_structp png, png_infop info, int width, int height,
            const std::vector<uint8_t>& rgba, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, &Append, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgba.data() + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> bytes;
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    return bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool encoded = info && Encode(png, info, width, height, rgba, &bytes);
  png_destroy_write_struct(&png, &info);
  if (!encoded) bytes.clear();
  return bytes;
}

}  // namespace korvo_host
