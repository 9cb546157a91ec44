#include "KORVO.h"

#include "Config.h"
#include "EditorFunctions.h"

namespace {

iplug::PluginConfig MakePluginConfig() {
  iplug::PluginConfig config;
  config.mParamCount = kParamCount;
  config.mPresetCount = 1;
  config.mChannelIOText = korvo_config::kChannelIOText;
  config.mEffectName = korvo_config::kProductName;
  config.mProductTitle = korvo_config::kProductName;
  config.mMakerName = korvo_config::kMakerName;
  config.mVersionNumber = korvo_config::kVersionNumber;
  config.mProductCode = iplug::FourCharCode(korvo_config::kProductCode);
  config.mMakerCode = iplug::FourCharCode(korvo_config::kMakerCode);
  config.mLatencySamples = 0;
  config.mWantsMidiIn = false;
  config.mWantsMidiOut = false;
  config.mWantsMpe = false;
  config.mUsesStateChunks = true;
  config.mPluginKind = 0;
  config.mHasEditor = true;
  config.mEditorWidth = korvo_config::kEditorWidth;
  config.mEditorHeight = korvo_config::kEditorHeight;
  config.mMinEditorWidth = korvo_config::kMinEditorSize;
  config.mMaxEditorWidth = korvo_config::kMaxEditorSize;
  config.mMinEditorHeight = korvo_config::kMinEditorSize;
  config.mMaxEditorHeight = korvo_config::kMaxEditorSize;
  config.mHostCanResize = false;
  config.mBundleIdText = "";
  return config;
}

}  // namespace

// [host thread, under the factory lock] The configuration record is a temporary: the framework
// base copies or parses what it keeps. The member initialisers then set the engine at rest: every
// stage record and both tone stacks' filter states zero, the DC blockers at cutoff 5 and pole
// 0.999f with cleared state (the tone stacks' rate terms wait for the first block).
KORVO::KORVO(const iplug::CreationInfo& info) : iplug::IPlugAAX(info, MakePluginConfig()) {
  mDenormalOffset = 1e-15;  // positive, so that the first sample uses -1e-15

  ConfigureParameters();

  // The cached control values: what OnParamChange stores for each default.
  constexpr auto kRelaxed = std::memory_order_relaxed;
  mVolume1.store(KnobCachedValue(kParamTable[kVolume1].defaultValue), kRelaxed);
  mVolume2.store(KnobCachedValue(kParamTable[kVolume2].defaultValue), kRelaxed);
  mMaster.store(KnobCachedValue(kParamTable[kMaster].defaultValue), kRelaxed);
  mBass.store(KnobCachedValue(kParamTable[kBass].defaultValue), kRelaxed);
  mMid.store(KnobCachedValue(kParamTable[kMid].defaultValue), kRelaxed);
  mTreble.store(KnobCachedValue(kParamTable[kTreble].defaultValue), kRelaxed);
  mModel.store(static_cast<int32_t>(kParamTable[kModel].defaultValue), kRelaxed);
  mEngaged.store(static_cast<int32_t>(kParamTable[kBypass].defaultValue), kRelaxed);

  // The editor functions, each built as a temporary and moved into its (empty) member.
  mGraphicsFactory = GraphicsFactoryLambda{this};
  mEditorLayout = EditorLayoutLambda{};
}

// [the host thread of the last release; the same teardown from each of the three bases] The cached
// control values and the engine state own no resources; the framework teardown that follows
// releases the framework bases (editor graphics and functions, timer, host parameters, parameter
// objects) and lowers the live-object count.
KORVO::~KORVO() = default;
