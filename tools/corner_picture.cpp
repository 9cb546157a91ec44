// Takes the picture of the editor's corner handle for docs/: the bottom-right corner of the
// editor at the defaults as the host's view shows it, at rest (left) and with the pointer resting
// on the handle (right), side by side with a transparent gap between them.
//
// Usage: korvo_corner_picture OUT.png   (run from the build tree, where it finds libKORVO.so
// beside it: build/korvo_corner_picture docs/corner-handle.png)

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "EditorCommand.h"
#include "EditorPointer.h"
#include "EditorView.h"
#include "Options.h"
#include "PluginLoading.h"
#include "PngFile.h"

namespace {

using namespace korvo_host;

constexpr int kCrop = 96;  // pixels of each half
constexpr int kGap = 8;

// The bottom-right kCrop x kCrop pixels of a picture into the rows of out (outWidth pixels wide)
// at column x0.
void CopyCorner(const Picture& from, std::vector<uint8_t>& out, int outWidth, int x0) {
  for (int y = 0; y < kCrop; ++y) {
    const uint8_t* src = &(*from.rgba)[(static_cast<size_t>(from.height - kCrop + y) * from.width +
                                        from.width - kCrop) *
                                       4];
    uint8_t* dst = &out[(static_cast<size_t>(y) * outWidth + x0) * 4];
    std::copy(src, src + kCrop * 4, dst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  NoteExecutablePath();
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvo_corner_picture OUT.png\n");
    return 2;
  }
  try {
    const CommandOptions options;
    const std::unique_ptr<PluginHost> host = OpenPlugin(options);
    const std::unique_ptr<EffectInstance> instance = host->CreateInstance(1, 48000.0f);
    Picture rest, lit;
    {
      EditorView view(*host, *instance);
      view.Open();
      view.Pump(kEditorSettleMs);
      rest = view.Capture();
      EditorPointer(view).Move(rest.width - 4, rest.height - 4, false);
      view.Pump(kEditorSettleMs);
      lit = view.Capture();
    }
    if (rest.width != 600 || lit.width != 600) {
      std::fprintf(stderr, "korvo_corner_picture: the editor did not show 600 pixels\n");
      return 1;
    }
    constexpr int kWidth = 2 * kCrop + kGap;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kCrop * 4, 0);
    CopyCorner(rest, pixels, kWidth, 0);
    CopyCorner(lit, pixels, kWidth, kCrop + kGap);
    const std::vector<uint8_t> png = EncodePng(kWidth, kCrop, pixels);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !file.flush()) {
      std::fprintf(stderr, "korvo_corner_picture: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvo_corner_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}
