#pragma once
// The parameter indices and the model numbers: what the plug-in, its editor and its saved state
// name the parameters (kParamCount of them) by.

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

// One row of the parameter table: the parameter's text and its numbers in its own units. Every
// parameter has the label "", the group "", the flags 0 and the unit code kUnitCustom (no
// standard unit).
struct ParamRow {
  const char* name;
  double defaultValue;
  double minValue;
  double maxValue;
  bool integer;     // stepped by 1: MODEL and BYPASS; the knobs have the display step 0.1
  bool powerCurve;  // value = min + n^2 (max - min) for the normalized position n; else linear
};

// The parameter table, in ParamIndex order: the knobs 0 to 10, MODEL an AmpModel, BYPASS 1 when
// engaged.
inline constexpr ParamRow kParamTable[kParamCount] = {
    {"VOLUME 1", 2.0, 0.0, 10.0, false, true}, {"VOLUME 2", 4.0, 0.0, 10.0, false, true},
    {"MASTER", 6.0, 0.0, 10.0, false, false},  {"BASS", 6.0, 0.0, 10.0, false, false},
    {"MID", 4.0, 0.0, 10.0, false, false},     {"TREBLE", 5.0, 0.0, 10.0, false, false},
    {"MODEL", 0.0, 0.0, 3.0, true, false},     {"BYPASS", 1.0, 0.0, 1.0, true, false},
};

// The cached control value of a knob at `value`: the value divided by ten, one division in
// double precision. The parameter hook and the constructor's initial values both use it.
constexpr double KnobCachedValue(double value) {
  return value / 10.0;
}
