/*
 * Shared helpers for tests through the loaded library: registering a host, making a repeatable
 * test signal, rendering it in host blocks, and comparing or slicing planar audio.
 */
#include "LoadedPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvo_test {

std::unique_ptr<korvo_host::PluginHost> LoadRegisteredPlugin() {
  auto host = std::make_unique<korvo_host::PluginHost>(KORVO_PLUGIN_PATH);
  const korvo_host::Description& description = host->Register();
  EXPECT_EQ(description.registerResult, ACF_OK);
  EXPECT_NE(description.RegisteredEffect(), nullptr);
  return host;
}

Audio TestSignal(int channels, int frames, int sampleRate, float offset) {
  Audio audio(static_cast<size_t>(channels));
  // A fixed seed, shared by all channels in turn, makes every call with equal arguments give the
  // same samples.
  uint32_t noise = 987654u;
  for (int c = 0; c < channels; ++c) {
    const double pitch = c == 0 ? 110.0 : 164.8;
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      double x = 0.0;
      // Five harmonics of the channel's pitch, the k-th at amplitude 1/k.
      for (int k = 1; k <= 5; ++k) x += std::sin(2.0 * M_PI * pitch * k * t) / k;
      noise = noise * 1664525u + 1013904223u;
      // The generator's top 24 bits are scaled to [0, 1) and centred, so n lies in [-0.5, 0.5) and
      // the noise term stays within ±0.01.
      const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
      audio[c].push_back(static_cast<float>(offset + 0.4 * x * std::exp(-3.0 * t) + 0.02 * n));
    }
  }
  return audio;
}

Audio RenderInBlocks(korvo_host::EffectInstance& instance, const Audio& input,
                     const std::vector<int>& blockSizes) {
  // The output has the instance's channel count and is zero-filled; an empty input gives zero
  // frames and no render call.
  const size_t frames = input.empty() ? 0 : input[0].size();
  Audio output(static_cast<size_t>(instance.OutputChannels()), std::vector<float>(frames, 0.0f));
  std::vector<const float*> in(input.size());
  std::vector<float*> out(output.size());
  size_t start = 0;
  for (size_t b = 0; start < frames; ++b) {
    // Sizes repeat in turn: 10 frames with {4, 3} render blocks of 4, 3 and 3, the last cut down
    // from 4.
    const size_t n =
        std::min(static_cast<size_t>(blockSizes[b % blockSizes.size()]), frames - start);
    for (size_t c = 0; c < in.size(); ++c) in[c] = input[c].data() + start;
    for (size_t c = 0; c < out.size(); ++c) out[c] = output[c].data() + start;
    instance.Render(in.data(), out.data(), static_cast<int32_t>(n));
    start += n;
  }
  return output;
}

bool SameBits(const Audio& a, const Audio& b) {
  if (a.size() != b.size()) return false;
  // memcmp compares bits, so 0.0 and -0.0 differ.
  for (size_t c = 0; c < a.size(); ++c)
    if (a[c].size() != b[c].size() ||
        std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
      return false;
  return true;
}

Audio Frames(const Audio& audio, size_t begin, size_t end) {
  Audio part;
  for (const std::vector<float>& channel : audio)
    part.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(begin),
                      channel.begin() + static_cast<std::ptrdiff_t>(end));
  return part;
}

}  // namespace korvo_test
