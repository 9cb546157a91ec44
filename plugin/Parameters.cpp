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

}  // namespace

// [host thread, in the constructor] The knobs 0 to 5 (0 to 10, step 0.1, unit code 21, each with
// a temporary shape: value = 10 n^2 for the two volumes, 10 n for the rest), then BYPASS and
// MODEL as stepped integers. Every text not named is "", every flag 0.
void KORVO::ConfigureParameters() {
  struct ContinuousRow {
    ParamIndex index;
    const char* name;
    double defaultValue;
    bool powerCurve;
  };
  static constexpr ContinuousRow kRows[] = {
      {kVolume1, "VOLUME 1", 2.0, true}, {kVolume2, "VOLUME 2", 4.0, true},
      {kMaster, "MASTER", 6.0, false},   {kBass, "BASS", 6.0, false},
      {kMid, "MID", 4.0, false},         {kTreble, "TREBLE", 5.0, false},
  };
  for (const ContinuousRow& row : kRows) {
    iplug::IParam* param = ParamAt(row.index);
    if (row.powerCurve)
      param->ConfigureContinuous(row.name, row.defaultValue, 0.0, 10.0, 0.1, "", 0, "",
                                 iplug::IParam::ShapePowCurve(2.0), iplug::kUnitCustom, nullptr);
    else
      param->ConfigureContinuous(row.name, row.defaultValue, 0.0, 10.0, 0.1, "", 0, "",
                                 iplug::IParam::ShapeLinear(), iplug::kUnitCustom, nullptr);
  }
  ParamAt(kBypass)->ConfigureInteger("BYPASS", 1, 0, 1, "", 0, "");
  ParamAt(kModel)->ConfigureInteger("MODEL", 0, 0, 3, "", 0, "");
}

// [the thread that delivered the change, after the parameter stored it] Knobs: cached = value /
// 10. Switches: the value truncated toward zero; only 0 to 3 (MODEL) or 0 and 1 (BYPASS) are
// taken, anything else keeps the switch. Indexes outside 0 to 7 change nothing. No lock, no call
// but the parameter read.
void KORVO::OnParamChange(int paramIdx) {
  if (static_cast<uint32_t>(paramIdx) > 7u) return;
  const double v = ParamAt(paramIdx)->CurrentValue();
  constexpr auto kRelaxed = std::memory_order_relaxed;
  if (paramIdx <= kTreble) {
    std::atomic<double>* const knobs[] = {&mVolume1, &mVolume2, &mMaster, &mBass, &mMid, &mTreble};
    knobs[paramIdx]->store(v / 10.0, kRelaxed);
    return;
  }
  int32_t s = 0;
  if (!TruncateToInt32(v, s)) return;
  if (paramIdx == kModel && s >= kModelMJtamp && s <= kModelCustom) mModel.store(s, kRelaxed);
  if (paramIdx == kBypass && (s == 0 || s == 1)) mEngaged.store(s, kRelaxed);
}
