// The host's PNG encoder (libpng). A picture of the editor is written once and read back rarely,
// so speed counts more than size: deflate at level 1 with every row filtered against the row
// above (on the editor's face a fifth smaller than unfiltered rows at the same speed, where the
// adaptive choice of filters takes 60 % longer for well under 1 % less).
#include <png.h>

#include <csetjmp>

#include "EditorView.h"

namespace korvo_host {

namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void NoFlush(png_structp) {}

// libpng reports its errors by a long jump back here; only C frames lie between, and `out` is the
// caller's. False on an error.
bool Encode(png_structp png, png_infop info, const Picture& picture, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, &Append, &NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, picture.rgba->data() + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<uint8_t> bytes;
  if (picture.width <= 0 || picture.height <= 0 || !picture.rgba ||
      picture.rgba->size() != static_cast<size_t>(picture.width) * picture.height * 4)
    return bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool encoded = info && Encode(png, info, picture, &bytes);
  png_destroy_write_struct(&png, &info);
  if (!encoded) bytes.clear();
  return bytes;
}

}  // namespace korvo_host
