#pragma once
// The parameter indices and the model numbers: what the plug-in, its editor and its saved state
// name the eight parameters by.

#include <cstdint>

enum ParamIndex : int32_t {
  kVolume1 = 0,
  kVolume2,
  kMaster,
  kBass,
  kMid,
  kTreble,
  kModel,
  kBypass,
  kParamCount
};

// The values of mModel, in the order of the model button's frames.
enum AmpModel : int32_t { kModelMJtamp = 0, kModelFVibe, kModelFBlack, kModelCustom, kNumModels };
