// A freshly constructed plug-in object: configuration, parameters at their defaults, cached control
// values, engine at rest.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "plugin/KORVO.h"
#include "support/CachedValues.h"

using namespace korvo::engine;

namespace {

using korvo_test::CachedValues;

using iplug::IParam;

// Calls f(name, record) for each of the ten stage records.
void ForEachStage(const KORVO& plug,
                  const std::function<void(const char*, const ShaperStage&)>& f) {
  // Both channels are visited, five stage members each, so the callback runs ten times in a fixed
  // order. TwoObjectsAreIdentical depends on that order being the same for both objects, because
  // it pairs stages by position.
  for (int c = 0; c < 2; ++c) {
    f("model 0 A", plug.mModel0StageA[c]);
    f("model 0 B", plug.mModel0StageB[c]);
    f("model 2", plug.mModel2Stage[c]);
    f("model 1", plug.mModel1Stage[c]);
    f("model 3", plug.mModel3Stage[c]);
  }
}

// This compares bytes, not floating-point values. A negative zero or any NaN has non-zero bytes,
// so true means every float field is exactly +0.0. A size of 0 returns true.
bool AllBytesZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Each configuration value is read back through the framework's accessors, so the test fails if
// construction does not hand the plug-in's configuration to the framework.
TEST(Construction, ConfigurationReachesTheFramework) {
  const KORVO plug{iplug::CreationInfo{}};
  EXPECT_EQ(plug.EffectName(), "KORVO");
  EXPECT_EQ(plug.ProductTitle(), "KORVO");
  EXPECT_EQ(plug.MakerName(), "Quillmarsh");
  EXPECT_EQ(plug.VersionNumber(), 65536);
  EXPECT_EQ(plug.VersionText(), "1.0.0");
  EXPECT_EQ(plug.ProductCode(), 0x4B525631);  // 'K' 'R' 'V' '1'
  EXPECT_EQ(plug.MakerCode(), 0x516D7368);    // 'Q' 'm' 's' 'h'
  ASSERT_EQ(plug.PresetNames().size(), 1u);
  EXPECT_EQ(plug.PresetNames()[0], "empty");
  // "1-1 2-2": mono, then stereo.
  ASSERT_EQ(plug.IOConfigs().size(), 2u);
  EXPECT_EQ(plug.IOConfigs()[0]->TotalNChannels(iplug::kInput), 1);
  EXPECT_EQ(plug.IOConfigs()[0]->TotalNChannels(iplug::kOutput), 1);
  EXPECT_EQ(plug.IOConfigs()[1]->TotalNChannels(iplug::kInput), 2);
  EXPECT_EQ(plug.IOConfigs()[1]->TotalNChannels(iplug::kOutput), 2);
  EXPECT_EQ(plug.CurrentSampleRate(), 48000.0);
  EXPECT_EQ(plug.BlockSize(), 512);
}

// The array holds one cached value per parameter, in index order. Knobs appear scaled: VOLUME 1's
// default of 2.0 is cached as 0.2, MODEL as kModelMJtamp and BYPASS as 1.
TEST(Construction, CachedValuesMatchTheDefaults) {
  const KORVO plug{iplug::CreationInfo{}};
  EXPECT_EQ(CachedValues(plug),
            (std::array<double, kParamCount>{0.2, 0.4, 0.6, 0.6, 0.4, 0.5, kModelMJtamp, 1}));

  // They are what the hook stores for each parameter's current (default) value.
  KORVO hooked{iplug::CreationInfo{}};
  // A second object runs the hook for every index, and its cache is compared with the untouched
  // one. This shows that construction leaves the cache exactly as the hook would write it, so the
  // two cannot drift apart.
  for (int i = 0; i < kParamCount; ++i) hooked.OnParamChange(i);
  EXPECT_EQ(CachedValues(hooked), CachedValues(plug));
}

TEST(Construction, EngineIsAtRest) {
  const KORVO plug{iplug::CreationInfo{}};
  ForEachStage(plug, [](const char* name, const ShaperStage& stage) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AllBytesZero(&stage, sizeof stage));  // every history and coefficient +0.0
  });
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    // Only mW is required to be all-zero bytes here; the tone stack's other members are not
    // checked.
    EXPECT_TRUE(AllBytesZero(plug.mToneStack[c].mW.data(), sizeof plug.mToneStack[c].mW));
    const DCBlocker& dc = plug.mDCBlocker[c];
    EXPECT_EQ(dc.mCutoff, 5.0f);
    EXPECT_EQ(dc.mPole, 0.999f);
    // The pole is compared as a float and again widened to double. This pins the exact
    // single-precision value: 0.999f widens to 0.9990000128746033, not to 0.999.
    EXPECT_EQ(static_cast<double>(dc.mPole), 0.9990000128746033);
    EXPECT_EQ(dc.mPrevIn, 0.0f);
    EXPECT_EQ(dc.mPrevOut, 0.0f);
  }
  EXPECT_EQ(plug.mDenormalOffset, 1e-15);
}

// Everything construction sets, compared between two objects from two creation records (the
// tone stacks' rate terms and the per-sample working values are not set by construction).
TEST(Construction, TwoObjectsAreIdentical) {
  // Two separately built creation records are used, so any dependence on one shared record would
  // show up as a difference between the objects.
  const iplug::CreationInfo infoA;
  const iplug::CreationInfo infoB;
  const KORVO a{infoA};
  const KORVO b{infoB};

  // Every readable property of each parameter is compared, the normalized position included, since
  // the objects are checked field by field.
  ASSERT_EQ(a.NParams(), b.NParams());
  for (int i = 0; i < a.NParams(); ++i) {
    SCOPED_TRACE(i);
    const IParam& pa = *a.ParamAt(i);
    const IParam& pb = *b.ParamAt(i);
    EXPECT_STREQ(pa.Name(), pb.Name());
    EXPECT_EQ(pa.Type(), pb.Type());
    EXPECT_EQ(pa.CurrentValue(), pb.CurrentValue());
    EXPECT_EQ(pa.Default(), pb.Default());
    EXPECT_EQ(pa.Min(), pb.Min());
    EXPECT_EQ(pa.Max(), pb.Max());
    EXPECT_EQ(pa.Step(), pb.Step());
    EXPECT_EQ(pa.Flags(), pb.Flags());
    EXPECT_EQ(pa.Unit(), pb.Unit());
    EXPECT_EQ(pa.DisplayPrecision(), pb.DisplayPrecision());
    EXPECT_EQ(pa.GetNormalized(), pb.GetNormalized());
  }
  EXPECT_EQ(CachedValues(a), CachedValues(b));

  std::vector<const ShaperStage*> stagesA;
  std::vector<const ShaperStage*> stagesB;
  ForEachStage(a, [&](const char*, const ShaperStage& s) { stagesA.push_back(&s); });
  ForEachStage(b, [&](const char*, const ShaperStage& s) { stagesB.push_back(&s); });
  // A raw byte comparison counts +0.0 against -0.0, or NaNs with different bits, as a mismatch,
  // which is stricter than comparing values.
  for (size_t i = 0; i < stagesA.size(); ++i)
    EXPECT_EQ(std::memcmp(stagesA[i], stagesB[i], sizeof(ShaperStage)), 0) << "stage " << i;
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(a.mToneStack[c].mW, b.mToneStack[c].mW);
    EXPECT_EQ(std::memcmp(&a.mDCBlocker[c], &b.mDCBlocker[c], sizeof(DCBlocker)), 0);
  }
  EXPECT_EQ(a.mDenormalOffset, b.mDenormalOffset);
  EXPECT_EQ(a.CurrentSampleRate(), b.CurrentSampleRate());
  EXPECT_EQ(a.PresetNames(), b.PresetNames());
}

}  // namespace
