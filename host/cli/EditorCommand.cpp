#include "EditorCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "CommandError.h"
#include "EditorView.h"
#include "HostError.h"
#include "InstanceState.h"
#include "Numbers.h"
#include "OutputArgument.h"
#include "ParamSettings.h"
#include "PendingFile.h"
#include "PluginLoading.h"
#include "PngFile.h"
#include "StateFile.h"

namespace korvo_host {

namespace {

constexpr AAX_CSampleRate kEditorSampleRate = 48000.0f;

// Makes the instance's saved state carry the draw scale, keeping a stored width and height (the
// editor's own size where none is stored), and restores it while the editor is closed, so that
// the editor opens at that scale.
void ApplyEditorScale(EffectInstance& instance, const EditorView& view, double scale) {
  std::vector<uint8_t> payload = instance.SaveState();
  if (!PayloadHasEditorFields(payload))
    throw HostError("the plug-in's saved state of " + std::to_string(payload.size()) +
                    " bytes has no editor fields");
  EditorFields fields = PayloadEditorFields(payload);
  if (fields.width == 0 || fields.height == 0) {
    const AAX_Point size = view.ViewSize();
    // A size that an int32 cannot hold (or a NaN) is not narrowed.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (!(size.horz >= 0.0f && size.horz <= kLimit && size.vert >= 0.0f && size.vert <= kLimit))
      throw HostError("the editor's view size " + std::to_string(size.horz) + " by " +
                      std::to_string(size.vert) + " is not a size");
    fields.width = static_cast<int32_t>(size.horz);
    fields.height = static_cast<int32_t>(size.vert);
  }
  fields.scale = static_cast<float>(scale);
  SetPayloadEditorFields(payload, fields);
  CheckResult(instance.LoadState(payload), "SetChunk with the --scale value");
}

// The open editor's picture is its size in points (the editor's own width and height, kept within
// its limits, times the draw scale) times the screen scale. A saved state may make it larger than
// kMaxPicturePixels each way; it is refused before anything is drawn.
void CheckPictureSize(const EditorView& view) {
  const AAX_Point size = view.ViewSize();
  const double width = std::round(static_cast<double>(size.horz) * view.ScreenScale());
  const double height = std::round(static_cast<double>(size.vert) * view.ScreenScale());
  if (width <= kMaxPicturePixels && height <= kMaxPicturePixels) return;
  throw Failure("the editor opens at " + FormatNumber(size.horz) + " by " +
                FormatNumber(size.vert) + " points, a picture of " + FormatNumber(width) + " by " +
                FormatNumber(height) + " pixels at screen scale " +
                std::to_string(view.ScreenScale()) + "; korvo editor draws at most " +
                std::to_string(kMaxPicturePixels) +
                " pixels each way: lower --scale or --screen-scale");
}

// The editor's opening answers every exception with AAX_ERROR_UNKNOWN_EXCEPTION, a drawing surface
// it could not allocate among them. The command holds two pictures of the size the editor was to
// open at: the window's drawing surface and the screen's copy of what it shows, which the PNG is
// encoded from. Where the memory for them cannot be had, the command is out of memory whatever the
// exception was, and fails as such. The size is the saved state's editor size at its draw scale
// (within the scales the editor takes), or the editor's own size at scale 1 where the state stores
// none, times the screen scale, at most kMaxPicturePixels each way.
void CheckPictureMemory(EffectInstance& instance, const EditorView& view) {
  const std::vector<uint8_t> payload = instance.SaveState();
  if (!PayloadHasEditorFields(payload)) return;
  const EditorFields fields = PayloadEditorFields(payload);
  double width = fields.width;
  double height = fields.height;
  double scale = 1.0;
  if (fields.width != 0 && fields.height != 0 && fields.scale != 0.0f) {
    if (!std::isnan(fields.scale))
      scale = std::clamp<double>(fields.scale, kMinEditorScale, kMaxEditorScale);
  } else {
    const AAX_Point size = view.ViewSize();
    width = size.horz;
    height = size.vert;
  }
  const auto pixels = [&](double points) {
    const double value = std::round(points * scale * view.ScreenScale());
    if (!(value > 0.0)) return size_t{0};
    return static_cast<size_t>(std::min(value, static_cast<double>(kMaxPicturePixels)));
  };
  const size_t pictureWidth = pixels(width);
  const size_t pictureHeight = pixels(height);
  constexpr size_t kPictures = 2;
  constexpr size_t kBytesPerPixel = 4;
  // Stored through a volatile pointer, so that the allocation is made and not left out.
  void* volatile probe = std::malloc(kPictures * pictureWidth * pictureHeight * kBytesPerPixel);
  const bool held = probe != nullptr;
  std::free(probe);
  if (!held)
    throw Failure("out of memory: the editor cannot open at " + std::to_string(pictureWidth) +
                  " by " + std::to_string(pictureHeight) + " pixels");
}

}  // namespace

void RunEditor(const CommandOptions& options) {
  const std::unique_ptr<PluginHost> host = OpenPlugin(options);
  const std::unique_ptr<EffectInstance> instance = host->CreateInstance(1, kEditorSampleRate);
  ApplyState(*instance, options, ResolveSettings(SettableParams(*instance), options.settings));

  Picture picture;
  {
    EditorView view(*host, *instance, options.screenScale);
    if (options.scale > 0.0) ApplyEditorScale(*instance, view, options.scale);
    try {
      view.Open();
    } catch (const HostError&) {
      if (view.OpenResult() == AAX_ERROR_UNKNOWN_EXCEPTION) CheckPictureMemory(*instance, view);
      throw;
    }
    CheckPictureSize(view);
    view.Pump(kEditorSettleMs);
    picture = view.Capture();
  }
  if (picture.width <= 0 || picture.height <= 0)
    throw HostError("the editor's window showed nothing");
  const std::vector<uint8_t> png = picture.rgba
                                       ? EncodePng(picture.width, picture.height, *picture.rgba)
                                       : std::vector<uint8_t>{};
  if (png.empty()) throw HostError("the editor's picture could not be encoded as PNG");
  const std::unique_ptr<PendingFile> output =
      PrepareOutput(options.output, "output",
                    "standard output is a terminal: redirect it, or name an OUT.png file");
  output->Write(png.data(), png.size());
  output->Commit();
}

}  // namespace korvo_host
