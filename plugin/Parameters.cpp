// The parameter table and the hook that keeps the cached control values current.

#include <cstdint>

#include "KORVO.h"

namespace {

// v truncated toward zero, when that fits a 32-bit signed integer (never for NaN).
bool TruncateToInt32(double v, int32_t& out) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// ConfigureParameters and OnParamChange take the indices kVolume1 to kTreble for the knobs and
// the rest for the two switches; the table's rows must say the same.
constexpr bool KnobsThenSwitches() {
  for (int index = 0; index < kParamCount; ++index)
    if (kParamTable[index].integer != (index > kTreble)) return false;
  return true;
}
static_assert(KnobsThenSwitches());

}  // namespace

// [host thread, in the constructor] The knobs 0 to 5 from the parameter table (step 0.1, unit
// code 21, each with a temporary shape: value = 10 n^2 for the two volumes, 10 n for the rest),
// then BYPASS and MODEL as stepped integers. Every text not named is "", every flag 0.
void KORVO::ConfigureParameters() {
  constexpr double kKnobStep = 0.1;
  constexpr double kVolumeExponent = 2.0;
  for (int index = kVolume1; index <= kTreble; ++index) {
    const ParamRow& row = kParamTable[index];
    iplug::IParam* param = ParamAt(index);
    if (row.powerCurve)
      param->ConfigureContinuous(row.name, row.defaultValue, row.minValue, row.maxValue, kKnobStep,
                                 "", 0, "", iplug::IParam::ShapePowCurve(kVolumeExponent),
                                 iplug::kUnitCustom, nullptr);
    else
      param->ConfigureContinuous(row.name, row.defaultValue, row.minValue, row.maxValue, kKnobStep,
                                 "", 0, "", iplug::IParam::ShapeLinear(), iplug::kUnitCustom,
                                 nullptr);
  }
  for (const int index : {kBypass, kModel}) {
    const ParamRow& row = kParamTable[index];
    ParamAt(index)->ConfigureInteger(row.name, static_cast<int>(row.defaultValue),
                                     static_cast<int>(row.minValue), static_cast<int>(row.maxValue),
                                     "", 0, "");
  }
}

// [the thread that delivered the change, after the parameter stored it] Knobs: cached = value /
// 10. Switches: the value truncated toward zero; only 0 to 3 (MODEL) or 0 and 1 (BYPASS) are
// taken, anything else keeps the switch. An index that names no parameter (outside 0 to
// kParamCount - 1) changes nothing. No lock, no call but the parameter read.
void KORVO::OnParamChange(int paramIdx) {
  if (static_cast<uint32_t>(paramIdx) >= static_cast<uint32_t>(kParamCount)) return;
  const double v = ParamAt(paramIdx)->CurrentValue();
  constexpr auto kRelaxed = std::memory_order_relaxed;
  if (paramIdx <= kTreble) {
    std::atomic<double>* const knobs[] = {&mVolume1, &mVolume2, &mMaster, &mBass, &mMid, &mTreble};
    knobs[paramIdx]->store(KnobCachedValue(v), kRelaxed);
    return;
  }
  int32_t s = 0;
  if (!TruncateToInt32(v, s)) return;
  if (paramIdx == kModel && s >= kModelMJtamp && s <= kModelCustom) mModel.store(s, kRelaxed);
  if (paramIdx == kBypass && (s == 0 || s == 1)) mEngaged.store(s, kRelaxed);
}
