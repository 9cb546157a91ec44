// Audio through the registered render procedure of a loaded instance: host automation reaches the
// values the engine reads, the host's "Master Bypass" passes audio through and freezes every
// state, and a host block longer than every earlier one resets the DC blockers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoadedPlugin.h"
#include "StateFile.h"

namespace {

using korvo_test::Audio;
using korvo_test::Frames;
using korvo_test::RenderInBlocks;
using korvo_test::SameBits;
using korvo_test::TestSignal;

constexpr int kRate = 44100;

class AudioRoad : public ::testing::Test {
 protected:
  void SetUp() override { mHost = korvo_test::LoadRegisteredPlugin(); }

  std::unique_ptr<korvo_host::EffectInstance> Instance(int channels) {
    return mHost->CreateInstance(channels, static_cast<AAX_CSampleRate>(kRate));
  }

  std::unique_ptr<korvo_host::PluginHost> mHost;
};

TEST_F(AudioRoad, EachAlgorithmRendersItsOwnChannelCount) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const auto instance = Instance(channels);
    EXPECT_EQ(instance->InputChannels(), channels);
    EXPECT_EQ(instance->OutputChannels(), channels);
    const Audio input = TestSignal(channels, 4096, kRate);
    const Audio output = RenderInBlocks(*instance, input, {256});
    // The stereo algorithm's left channel is the mono algorithm's channel: the engine runs both
    // channels alike, and in mono the second input is silent.
    if (channels == 2) {
      const auto mono = Instance(1);
      EXPECT_TRUE(
          SameBits(Frames(RenderInBlocks(*mono, {input[0]}, {256}), 0, 4096), Audio{output[0]}));
    }
    EXPECT_FALSE(SameBits(output, input));
  }
}

// Each automation, by host identifier and normalized value, sounds exactly as the same parameter
// value restored from a saved state does (which sets the parameter and runs the hook), and
// differently from the instance left at its defaults.
TEST_F(AudioRoad, HostAutomationReachesTheValuesTheEngineReads) {
  const struct {
    const char* id;
    double normalized;
  } cases[] = {{"1", 0.9}, {"2", 0.1}, {"3", 0.25}, {"4", 0.0}, {"5", 1.0},
               {"6", 0.8}, {"7", 0.4}, {"7", 1.0},  {"8", 0.2}};
  const Audio input = TestSignal(2, 8192, kRate);
  const Audio atDefaults = RenderInBlocks(*Instance(2), input, {512});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.normalized));
    const auto automated = Instance(2);
    ASSERT_EQ(automated->Automate(c.id, c.normalized), AAX_SUCCESS);
    const auto restored = Instance(2);
    ASSERT_EQ(restored->LoadState(automated->SaveState()), AAX_SUCCESS);
    const Audio output = RenderInBlocks(*automated, input, {512});
    EXPECT_TRUE(SameBits(output, RenderInBlocks(*restored, input, {512})));
    EXPECT_FALSE(SameBits(output, atDefaults));
  }

  // BYPASS (host parameter "8") below one half passes the input through; MASTER at 0 silences.
  const auto bypassed = Instance(2);
  ASSERT_EQ(bypassed->Automate("8", 0.2), AAX_SUCCESS);
  EXPECT_TRUE(SameBits(RenderInBlocks(*bypassed, input, {512}), input));
  const auto silent = Instance(2);
  ASSERT_EQ(silent->Automate("3", 0.0), AAX_SUCCESS);
  for (const std::vector<float>& channel : RenderInBlocks(*silent, input, {512}))
    for (const float sample : channel) ASSERT_EQ(sample, 0.0f);
}

TEST_F(AudioRoad, MasterBypassPassesAudioThroughAndFreezesTheState) {
  constexpr size_t kBlock = 512;
  const Audio input = TestSignal(2, 12 * kBlock, kRate);
  const Audio before = Frames(input, 0, 4 * kBlock);
  const Audio during = Frames(input, 4 * kBlock, 8 * kBlock);
  const Audio after = Frames(input, 8 * kBlock, 12 * kBlock);

  const auto bypassed = Instance(2);
  EXPECT_EQ(bypassed->MasterBypassId(), "");
  const Audio first = RenderInBlocks(*bypassed, before, {kBlock});
  ASSERT_EQ(bypassed->SetMasterBypass(true), AAX_SUCCESS);
  EXPECT_TRUE(SameBits(RenderInBlocks(*bypassed, during, {kBlock, 1, kBlock - 1}), during));
  ASSERT_EQ(bypassed->SetMasterBypass(false), AAX_SUCCESS);
  const Audio resumed = RenderInBlocks(*bypassed, after, {kBlock});

  // As if the bypassed blocks never happened: an instance that renders `before` and then `after`.
  const auto reference = Instance(2);
  EXPECT_TRUE(SameBits(RenderInBlocks(*reference, before, {kBlock}), first));
  EXPECT_TRUE(SameBits(RenderInBlocks(*reference, after, {kBlock}), resumed));
  EXPECT_FALSE(SameBits(resumed, after));
}

// Renders the same signal in different host block sequences; blocks of up to 512 frames, and any
// block no longer than an earlier one, never reset, so only the first block longer than every
// earlier one (and than 512) makes the output differ from the reference, from its first frame on.
TEST_F(AudioRoad, ABlockLongerThanEveryEarlierOneResetsTheDCBlockers) {
  const Audio input = TestSignal(2, 16384, kRate, 0.25f);
  const Audio reference = RenderInBlocks(*Instance(2), input, {256});
  constexpr size_t kNever = 0;
  const struct {
    const char* what;
    std::vector<int> blocks;
    size_t firstDifferentFrame;
  } cases[] = {
      {"blocks of up to 512", {512, 1, 300, 64}, kNever},
      // The first block longer than 512 resets DC blockers that are at rest anyway.
      {"the very first block grows", {1024, 256}, kNever},
      {"a 1024-frame block after 512-frame ones", {512, 512, 1024, 256}, 1024},
      {"no longer than an earlier one", {700, 700, 512, 600, 700}, kNever},
      {"growth after growth", {600, 600, 512, 1000}, 1712},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Audio output = RenderInBlocks(*Instance(2), input, c.blocks);
    const size_t d = c.firstDifferentFrame;
    if (d == kNever) {
      EXPECT_TRUE(SameBits(output, reference));
      continue;
    }
    EXPECT_TRUE(SameBits(Frames(output, 0, d), Frames(reference, 0, d)));
    EXPECT_FALSE(SameBits(Frames(output, d, d + 1), Frames(reference, d, d + 1)));
  }
}

}  // namespace
