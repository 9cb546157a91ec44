// The parameter table and the hook that turns parameter values into cached control values.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

#include "plugin/KORVO.h"
#include "support/CachedValues.h"

namespace {

using korvo_test::CachedValues;

using iplug::IParam;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes one cached value directly, to see whether the hook overwrites or keeps it.
void SetCached(KORVO& plug, int index, double value) {
  switch (index) {
    case kVolume1:
      plug.mVolume1 = value;
      break;
    case kVolume2:
      plug.mVolume2 = value;
      break;
    case kMaster:
      plug.mMaster = value;
      break;
    case kBass:
      plug.mBass = value;
      break;
    case kMid:
      plug.mMid = value;
      break;
    case kTreble:
      plug.mTreble = value;
      break;
    case kModel:
      plug.mModel = static_cast<int32_t>(value);
      break;
    case kBypass:
      plug.mEngaged = static_cast<int32_t>(value);
      break;
    default:
      FAIL() << "no cached value for index " << index;
  }
}

TEST(Parameters, Table) {
  struct Row {
    ParamIndex index;
    const char* name;
    IParam::EParamType type;
    double defaultValue, min, max, step;
    double exponent;  // 0: linear shape
    int flags;
    const char* defaultText;
  };
  constexpr auto kDouble = IParam::kTypeDouble;
  constexpr auto kInt = IParam::kTypeInt;
  constexpr int kStepped = IParam::kFlagStepped;
  const Row rows[] = {
      {kVolume1, "VOLUME 1", kDouble, 2.0, 0.0, 10.0, 0.1, 2.0, 0, "2.0"},
      {kVolume2, "VOLUME 2", kDouble, 4.0, 0.0, 10.0, 0.1, 2.0, 0, "4.0"},
      {kMaster, "MASTER", kDouble, 6.0, 0.0, 10.0, 0.1, 0, 0, "6.0"},
      {kBass, "BASS", kDouble, 6.0, 0.0, 10.0, 0.1, 0, 0, "6.0"},
      {kMid, "MID", kDouble, 4.0, 0.0, 10.0, 0.1, 0, 0, "4.0"},
      {kTreble, "TREBLE", kDouble, 5.0, 0.0, 10.0, 0.1, 0, 0, "5.0"},
      {kModel, "MODEL", kInt, 0.0, 0.0, 3.0, 1.0, 0, kStepped, "0"},
      {kBypass, "BYPASS", kInt, 1.0, 0.0, 1.0, 1.0, 0, kStepped, "1"},
  };
  const KORVO plug{iplug::CreationInfo{}};
  ASSERT_EQ(plug.NParams(), 8);
  EXPECT_EQ(plug.ParamAt(kParamCount), nullptr);
  for (int i = 0; i < kParamCount; ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(static_cast<int>(r.index), i);
    const IParam& p = *plug.ParamAt(r.index);
    EXPECT_STREQ(p.Name(), r.name);
    EXPECT_EQ(p.Type(), r.type);
    EXPECT_EQ(p.Default(), r.defaultValue);
    EXPECT_EQ(p.CurrentValue(), r.defaultValue);
    EXPECT_EQ(p.Min(), r.min);
    EXPECT_EQ(p.Max(), r.max);
    EXPECT_EQ(p.Step(), r.step);
    EXPECT_EQ(p.Flags(), r.flags);
    EXPECT_EQ(p.Stepped(), r.flags == kStepped);
    EXPECT_EQ(p.Unit(), 21);
    EXPECT_STREQ(p.Label(), "");
    EXPECT_STREQ(p.Group(), "");
    EXPECT_EQ(p.DisplayText(), r.defaultText);
    if (r.exponent == 0) {
      EXPECT_NE(dynamic_cast<const IParam::ShapeLinear*>(&p.GetShape()), nullptr);
    } else {
      const auto* curve = dynamic_cast<const IParam::ShapePowCurve*>(&p.GetShape());
      ASSERT_NE(curve, nullptr);
      EXPECT_EQ(curve->mShape, r.exponent);
    }
  }
}

// A normalized position as host or knob hands it over: the value it gives and what the hook then
// caches. Each row starts from an impossible cached value, so the hook must write it, and no other
// cached value may change.
TEST(Parameters, HookCachesTheValueOfANormalizedPosition) {
  struct Row {
    ParamIndex index;
    double normalized, value, cached;
  };
  const Row rows[] = {
      {kVolume1, 0.5, 2.5, 0.25},
      {kVolume1, 1.0, 10.0, 1.0},
      {kVolume1, 0.0, 0.0, 0.0},
      {kVolume1, kInf, 10.0, 1.0},
      {kVolume2, 0.5, 2.5, 0.25},
      {kVolume2, -kInf, 0.0, 0.0},
      {kMaster, 0.5, 5.0, 0.5},
      {kMaster, 1.5, 10.0, 1.0},
      {kBass, 0.25, 2.5, 0.25},
      {kMid, 1.0, 10.0, 1.0},
      {kTreble, -0.5, 0.0, 0.0},
      {kModel, 0.1, 0.0, 0.0},
      {kModel, 0.2, 1.0, 1.0},
      {kModel, 0.5, 2.0, 2.0},  // 1.5 rounds up
      {kModel, 1.0, 3.0, 3.0},
      {kBypass, 0.0, 0.0, 0.0},
      {kBypass, 0.49999999999999994, 0.0, 0.0},
      {kBypass, 0.5, 1.0, 1.0},
      {kBypass, 1.0, 1.0, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "index " << r.index << " at n = " << r.normalized);
    KORVO plug{iplug::CreationInfo{}};
    SetCached(plug, r.index, -7.0);
    plug.ParamAt(r.index)->SetNormalized(r.normalized);
    const auto before = CachedValues(plug);
    plug.OnParamChange(r.index);
    EXPECT_EQ(plug.ParamAt(r.index)->CurrentValue(), r.value);
    const auto after = CachedValues(plug);
    for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(after[i], i == r.index ? r.cached : before[i]);
  }
}

TEST(Parameters, HookIgnoresIndexesOutsideTheList) {
  KORVO plug{iplug::CreationInfo{}};
  // Every parameter away from its default, so that a hook that read one would change its cache.
  for (int i = 0; i < kParamCount; ++i) plug.ParamAt(i)->SetNormalized(0.75);
  const auto before = CachedValues(plug);
  for (const int index : {8, -1, 100, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(index);
    plug.OnParamChange(index);
    EXPECT_EQ(CachedValues(plug), before);
  }
}

// The framework never hands the switches a value that is not a whole number in range; here MODEL
// and BYPASS are reconfigured unstepped and unbounded to show what the hook does with one: it
// truncates toward zero and accepts only 0 to 3 (MODEL) or 0 and 1 (BYPASS); anything else,
// including a value whose truncation does not fit 32 bits, keeps the switch.
TEST(Parameters, HookTruncatesSwitchValuesAndKeepsTheSwitchOnOthers) {
  struct Row {
    ParamIndex index;
    double value, previous, cached;
  };
  const Row rows[] = {
      {kModel, 2.7, 0, 2},
      {kModel, 3.99, 0, 3},
      {kModel, 0.99, 3, 0},
      {kModel, -0.99, 3, 0},
      {kModel, 4.0, 1, 1},
      {kModel, -1.0, 1, 1},
      {kModel, 2147483647.0, 1, 1},
      {kModel, -2147483648.0, 1, 1},
      {kModel, 2147483648.0, 2, 2},
      {kModel, -2147483649.0, 2, 2},
      {kModel, 4294967298.0, 2, 2},  // 2 + 2^32: wrapping to 32 bits
                                     // would accept it
      {kModel, 1e300, 2, 2},
      {kModel, -1e300, 2, 2},
      {kModel, kInf, 3, 3},
      {kModel, -kInf, 3, 3},
      {kBypass, 0.9, 1, 0},
      {kBypass, -0.9, 1, 0},
      {kBypass, 1.9, 0, 1},
      {kBypass, 2.0, 0, 0},
      {kBypass, -1.0, 1, 1},
      {kBypass, 4294967296.0, 1, 1},  // 2^32
      {kBypass, 4294967297.0, 0, 0},  // 1 + 2^32
      {kBypass, kInf, 0, 0},
      {kBypass, -kInf, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "index " << r.index << " value " << r.value);
    KORVO plug{iplug::CreationInfo{}};
    IParam& p = *plug.ParamAt(r.index);
    p.ConfigureContinuous(p.Name(), 0.0, -kInf, kInf, 1.0);
    p.Set(r.value);
    ASSERT_EQ(p.CurrentValue(), r.value);
    SetCached(plug, r.index, r.previous);
    plug.OnParamChange(r.index);
    EXPECT_EQ(CachedValues(plug)[r.index], r.cached);
  }
}

TEST(Parameters, ANaNNeverReachesACachedValue) {
  KORVO plug{iplug::CreationInfo{}};
  for (int i = 0; i < kParamCount; ++i) {
    SCOPED_TRACE(i);
    IParam& p = *plug.ParamAt(i);
    p.SetNormalized(0.75);
    plug.OnParamChange(i);
    const double value = p.CurrentValue();
    const auto cached = CachedValues(plug);
    p.Set(kNaN);
    plug.OnParamChange(i);
    p.SetNormalized(kNaN);
    plug.OnParamChange(i);
    EXPECT_EQ(p.CurrentValue(), value);
    EXPECT_EQ(CachedValues(plug), cached);
  }
}

}  // namespace
