// The host's PNG encoder (stb_image_write).
#include "EditorView.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace korvo_host {

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<uint8_t> bytes;
  if (picture.width <= 0 || picture.height <= 0) return bytes;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* first = static_cast<const uint8_t*>(data);
    out->insert(out->end(), first, first + size);
  };
  if (!stbi_write_png_to_func(append, &bytes, picture.width, picture.height, 4, picture.rgba.data(),
                              picture.width * 4))
    bytes.clear();
  return bytes;
}

}  // namespace korvo_host
