#include "RenderCommand.h"

#include <array>
#include <vector>

#include "AudioFile.h"
#include "CommandError.h"
#include "EffectInstance.h"
#include "ParamSettings.h"

namespace korvo_host {

void RunRender(const RenderOptions& options) {
  EffectInstance instance;
  const std::vector<ParamSetting> settings = ResolveSettings(instance, options.settings);

  AudioReader reader(options.input);
  const int nChannels = reader.Channels();
  if (nChannels != 1 && nChannels != 2)
    throw Failure("input '" + reader.Path() + "' has " + std::to_string(nChannels) +
                  " channels; korvo render takes a mono or stereo file");

  instance.Initialise(static_cast<double>(reader.SampleRate()));
  for (const ParamSetting& setting : settings) instance.SetParam(setting.index, setting.value);

  AudioWriter writer(options.output, reader.SampleRate(), nChannels);
  const int block = options.blockSize;
  std::vector<float> interleaved(static_cast<size_t>(block) * static_cast<size_t>(nChannels));
  std::array<std::vector<float>, 2> in, out;
  std::array<const float*, 2> inPointers{};
  std::array<float*, 2> outPointers{};
  for (int c = 0; c < nChannels; ++c) {
    in[c].resize(static_cast<size_t>(block));
    out[c].resize(static_cast<size_t>(block));
    inPointers[c] = in[c].data();
    outPointers[c] = out[c].data();
  }

  for (;;) {
    const int nFrames = reader.Read(interleaved.data(), block);
    if (nFrames == 0) break;
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nChannels; ++c) in[c][i] = interleaved[i * nChannels + c];
    instance.Render(inPointers.data(), outPointers.data(), nChannels, nFrames);
    for (int i = 0; i < nFrames; ++i)
      for (int c = 0; c < nChannels; ++c) interleaved[i * nChannels + c] = out[c][i];
    writer.Write(interleaved.data(), nFrames);
    if (nFrames < block) break;
  }
  writer.Commit();
}

}  // namespace korvo_host
