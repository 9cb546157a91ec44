#pragma once
// The configuration record a plug-in hands to the framework's base constructor. The texts are
// references to constant texts; the framework copies or parses what it keeps while it constructs.

#include <cstdint>

namespace iplug {

struct PluginConfig {
  int32_t mParamCount = 0;
  int32_t mPresetCount = 0;
  const char* mChannelIOText = "";
  const char* mEffectName = "";
  const char* mProductTitle = "";
  const char* mMakerName = "";
  int32_t mVersionNumber = 0;  // major * 65536 + minor * 256 + third number
  int32_t mProductCode = 0;    // four-character code, first character in the highest byte
  int32_t mMakerCode = 0;
  int32_t mLatencySamples = 0;
  bool mWantsMidiIn = false;
  bool mWantsMidiOut = false;
  bool mWantsMpe = false;
  bool mUsesStateChunks = false;
  int32_t mPluginKind = 0;  // 0 effect, 1 instrument, 2 MIDI effect
  bool mHasEditor = false;
  int32_t mEditorWidth = 0;
  int32_t mEditorHeight = 0;
  int32_t mMinEditorWidth = 0;
  int32_t mMaxEditorWidth = 0;
  int32_t mMinEditorHeight = 0;
  int32_t mMaxEditorHeight = 0;
  bool mHostCanResize = false;
  const char* mBundleIdText = "";
};

}  // namespace iplug
