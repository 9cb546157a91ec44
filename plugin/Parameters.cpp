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

void KORVO::OnParamChange(int paramIdx) {
  if (static_cast<uint32_t>(paramIdx) > 7u) return;
  const double v = ParamAt(paramIdx)->CurrentValue();
  constexpr auto kRelaxed = std::memory_order_relaxed;
  switch (paramIdx) {
    case kVolume1: mVolume1.store(v / 10.0, kRelaxed); break;
    case kVolume2: mVolume2.store(v / 10.0, kRelaxed); break;
    case kMaster: mMaster.store(v / 10.0, kRelaxed); break;
    case kBass: mBass.store(v / 10.0, kRelaxed); break;
    case kMid: mMid.store(v / 10.0, kRelaxed); break;
    case kTreble: mTreble.store(v / 10.0, kRelaxed); break;
    case kModel: {
      int32_t m = 0;
      if (TruncateToInt32(v, m) && m >= 0 && m <= 3) mModel.store(m, kRelaxed);
      break;
    }
    case kBypass: {
      int32_t e = 0;
      if (TruncateToInt32(v, e) && (e == 0 || e == 1)) mEngaged.store(e, kRelaxed);
      break;
    }
    default: break;
  }
}
