#include "EditorCommand.h"

#include <cstring>
#include <memory>

#include "EditorView.h"
#include "HostError.h"
#include "ParamSettings.h"
#include "PendingFile.h"
#include "Session.h"

namespace korvo_host {

namespace {

constexpr AAX_CSampleRate kEditorSampleRate = 48000.0f;

// The saved state's editor fields: int32 width, int32 height, float32 scale at bytes 0 to 11.
constexpr size_t kEditorFieldsSize = 12;

// Makes the instance's saved state carry the draw scale, keeping a stored width and height (the
// editor's own size where none is stored), and restores it while the editor is closed, so that
// the editor opens at that scale.
void ApplyEditorScale(EffectInstance& instance, const EditorView& view, double scale) {
  std::vector<uint8_t> payload = instance.SaveState();
  if (payload.size() < kEditorFieldsSize)
    throw HostError("the plug-in's saved state of " + std::to_string(payload.size()) +
                    " bytes has no editor fields");
  int32_t width = 0;
  int32_t height = 0;
  std::memcpy(&width, payload.data(), 4);
  std::memcpy(&height, payload.data() + 4, 4);
  if (width == 0 || height == 0) {
    const AAX_Point size = view.ViewSize();
    width = static_cast<int32_t>(size.horz);
    height = static_cast<int32_t>(size.vert);
  }
  const float drawScale = static_cast<float>(scale);
  std::memcpy(payload.data(), &width, 4);
  std::memcpy(payload.data() + 4, &height, 4);
  std::memcpy(payload.data() + 8, &drawScale, 4);
  CheckResult(instance.LoadState(payload), "SetChunk with the --scale value");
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
    view.Open();
    view.Pump(kEditorSettleMs);
    picture = view.Capture();
  }
  if (picture.width <= 0 || picture.height <= 0)
    throw HostError("the editor's window showed nothing");
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) throw HostError("the editor's picture could not be encoded as PNG");
  PendingFile output(options.output, "output");
  output.Write(png.data(), png.size());
  output.Commit();
}

}  // namespace korvo_host
