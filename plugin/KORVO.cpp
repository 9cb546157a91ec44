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
  config.mEditorWidth = 600;
  config.mEditorHeight = 600;
  config.mMinEditorWidth = 300;
  config.mMaxEditorWidth = 1200;
  config.mMinEditorHeight = 300;
  config.mMaxEditorHeight = 1200;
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
  mVolume1.store(2.0 / 10.0, std::memory_order_relaxed);
  mVolume2.store(4.0 / 10.0, std::memory_order_relaxed);
  mMaster.store(6.0 / 10.0, std::memory_order_relaxed);
  mBass.store(6.0 / 10.0, std::memory_order_relaxed);
  mMid.store(4.0 / 10.0, std::memory_order_relaxed);
  mTreble.store(5.0 / 10.0, std::memory_order_relaxed);
  mModel.store(kModelMJtamp, std::memory_order_relaxed);
  mEngaged.store(1, std::memory_order_relaxed);

  // The editor functions, each built as a temporary and moved into its (empty) member.
  mGraphicsFactory = GraphicsFactoryLambda{this};
  mEditorLayout = EditorLayoutLambda{};
}

// [the host thread of the last release; the same teardown from each of the three bases] The cached
// control values and the engine state own no resources; the framework teardown that follows
// releases the framework bases (editor graphics and functions, timer, host parameters, parameter
// objects) and lowers the live-object count.
KORVO::~KORVO() = default;
