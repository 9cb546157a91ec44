#pragma once
// What the tests through the loaded plug-in library share: the host on the library this build
// made, test signals, and rendering a signal through an instance in chosen host blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "EffectInstance.h"
#include "PluginHost.h"

namespace korvo_test {

// The host on the build's plug-in library, registered; the test fails unless the registration
// succeeded and described an effect.
std::unique_ptr<korvo_host::PluginHost> LoadRegisteredPlugin();

// Planar audio: one vector per channel, all of the same length.
using Audio = std::vector<std::vector<float>>;

// A guitar-like test signal: decaying partials on a different pitch per channel, a little noise
// and a constant offset (which keeps the DC blockers busy), peaks below 1.
Audio TestSignal(int channels, int frames, int sampleRate, float offset = 0.1f);

// Renders the signal through the instance in host blocks of the given sizes, repeated in turn
// until the signal ends (the last block is shortened to fit).
Audio RenderInBlocks(korvo_host::EffectInstance& instance, const Audio& input,
                     const std::vector<int>& blockSizes);

// Equal sample for sample, bit for bit.
bool SameBits(const Audio& a, const Audio& b);
// The frames [begin, end) of every channel.
Audio Frames(const Audio& audio, size_t begin, size_t end);

}  // namespace korvo_test
