// The effect-parameters base: the host's controller, host parameters by identifier with the
// request road towards the host and the update road back, the master-bypass query, the default
// chunk and field operations, and the chunk record the host sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AAX_CEffectParameters.h"
#include "FakeAAXHost.h"

namespace {

using Strings = std::vector<std::string>;

// An effect with one knob "1" (default 0.25, displayed as a percentage) and one switch "2" that
// the host cannot automate.
class Effect final : public AAX_CEffectParameters {
 public:
  int mInits = 0;
  AAX_CParameterManager& Parameters() { return mParameterManager; }

 protected:
  AAX_Result EffectInit() override {
    ++mInits;
    mParameterManager.AddParameter(std::make_unique<AAX_CParameter>(
        "1", "VOLUME 1", 0.25, 128, true,
        [](double n) { return std::to_string(static_cast<int>(std::lround(n * 100))) + "%"; }));
    mParameterManager.AddParameter(std::make_unique<AAX_CParameter>("2", "MODE", 0.0, 2, false));
    return AAX_SUCCESS;
  }
};

class EffectParameters : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mEffect.Initialize(&mController), AAX_SUCCESS); }
  double Value(AAX_CParamID id) const {
    double value = -1.0;
    EXPECT_EQ(mEffect.GetParameterNormalizedValue(id, &value), AAX_SUCCESS);
    return value;
  }

  fakeaax::Controller mController;  // outlives the effect, which releases it
  Effect mEffect;
};

TEST_F(EffectParameters, InitializeKeepsTheControllerUntilUninitialize) {
  EXPECT_EQ(mEffect.mInits, 1);
  EXPECT_EQ(mController.Refs(), 1);
  AAX_CSampleRate rate = 0.0f;
  ASSERT_NE(mEffect.Controller(), nullptr);
  mEffect.Controller()->GetSampleRate(&rate);
  EXPECT_EQ(rate, 44100.0f);

  EXPECT_EQ(mEffect.Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(mController.Refs(), 0);
  EXPECT_EQ(mEffect.Controller(), nullptr);

  fakeaax::Host notAController;
  EXPECT_EQ(mEffect.Initialize(&notAController), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mEffect.Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mEffect.mInits, 1);
  EXPECT_EQ(notAController.Refs(), 0);
}

TEST_F(EffectParameters, TheHostFindsEveryParameterByIdentifier) {
  int32_t count = 0;
  EXPECT_EQ(mEffect.GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 2);
  AAX_CString id, name, text;
  EXPECT_EQ(mEffect.GetParameterIDFromIndex(1, &id), AAX_SUCCESS);
  EXPECT_EQ(id.StdString(), "2");
  EXPECT_EQ(mEffect.GetParameterName("1", &name), AAX_SUCCESS);
  EXPECT_EQ(name.StdString(), "VOLUME 1");
  AAX_CBoolean automatable = 9;
  EXPECT_EQ(mEffect.GetParameterIsAutomatable("2", &automatable), AAX_SUCCESS);
  EXPECT_EQ(automatable, 0);
  int32_t steps = 0;
  EXPECT_EQ(mEffect.GetParameterNumberOfSteps("2", &steps), AAX_SUCCESS);
  EXPECT_EQ(steps, 2);
  double normalized = -1.0;
  EXPECT_EQ(mEffect.GetParameterDefaultNormalizedValue("1", &normalized), AAX_SUCCESS);
  EXPECT_EQ(normalized, 0.25);
  EXPECT_EQ(Value("1"), 0.25);
  EXPECT_EQ(mEffect.GetParameterValueString("1", &text, 32), AAX_SUCCESS);
  EXPECT_EQ(text.StdString(), "25%");
  EXPECT_EQ(mEffect.GetParameterStringFromValue("1", 1.0, &text, 2), AAX_SUCCESS);
  EXPECT_EQ(text.StdString(), "10");  // "100%" cut to two characters
  EXPECT_EQ(mEffect.GetParameterStringFromValue("2", 0.5, &text, 32), AAX_SUCCESS);
  EXPECT_EQ(text.StdString(), "0.5");  // no display function: the normalized value

  // Unknown identifiers, an index outside the list and null out-pointers.
  EXPECT_EQ(mEffect.GetParameterIDFromIndex(2, &id), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.GetParameterName("9", &name), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.GetParameterNormalizedValue(nullptr, &normalized),
            AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.SetParameterNormalizedValue("9", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.UpdateParameterNormalizedValue("", 0.5, AAX_eUpdateSource_Parameter),
            AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.GetParameterNormalizedValue("1", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mEffect.GetNumberOfParameters(nullptr), AAX_ERROR_NULL_OBJECT);

  // The list refuses a second parameter under an identifier it has, and a null one.
  EXPECT_EQ(mEffect.Parameters().AddParameter(
                std::make_unique<AAX_CParameter>("1", "again", 0.0, 2, true)),
            AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(mEffect.Parameters().AddParameter(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(mEffect.Parameters().NumParameters(), 2);
}

TEST_F(EffectParameters, ASetValueGoesToTheHostAndTheHostsUpdateIsStored) {
  EXPECT_EQ(mEffect.SetParameterNormalizedValue("1", 0.75), AAX_SUCCESS);
  EXPECT_EQ(mController.mLog.calls, (Strings{"controller.PostSetValueRequest 1 0.75"}));
  EXPECT_EQ(Value("1"), 0.25);  // until the host applies it

  struct Update {
    double in, stored;
  };
  for (const Update& u :
       {Update{0.75, 0.75}, Update{1.5, 1.0}, Update{-0.5, 0.0}, Update{std::nan(""), 0.0}}) {
    SCOPED_TRACE(u.in);
    EXPECT_EQ(mEffect.UpdateParameterNormalizedValue("1", u.in, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    EXPECT_EQ(Value("1"), u.stored);
  }

  // A parameter the host cannot automate takes the value at once, and tells the host nothing.
  EXPECT_EQ(mEffect.SetParameterNormalizedValue("2", 1.0), AAX_SUCCESS);
  EXPECT_EQ(Value("2"), 1.0);
  EXPECT_EQ(mController.mLog.calls.size(), 1u);

  // Gestures are passed on.
  AAX_CParameter* knob = mEffect.Parameters().GetParameterByID("1");
  knob->Touch();
  knob->Release();
  EXPECT_EQ(mController.mLog.calls,
            (Strings{"controller.PostSetValueRequest 1 0.75", "controller.PostTouchRequest 1",
                     "controller.PostReleaseRequest 1"}));

  // Without a controller a value is stored at once.
  mEffect.Uninitialize();
  EXPECT_EQ(mEffect.SetParameterNormalizedValue("1", 0.5), AAX_SUCCESS);
  EXPECT_EQ(Value("1"), 0.5);
  knob->Touch();
  EXPECT_EQ(mController.mLog.calls.size(), 3u);
}

TEST_F(EffectParameters, MasterBypassIsNamedOnlyWhenItsParameterExists) {
  AAX_CString id("stale");
  EXPECT_EQ(mEffect.GetMasterBypassParameter(&id), AAX_SUCCESS);
  EXPECT_EQ(id.StdString(), "");
  // A parameter registered under the empty identifier does not change the answer.
  mEffect.Parameters().AddParameter(
      std::make_unique<AAX_CParameter>("", "Master Bypass", 0.0, 2, true));
  EXPECT_EQ(mEffect.GetMasterBypassParameter(&id), AAX_SUCCESS);
  EXPECT_EQ(id.StdString(), "");
  mEffect.Parameters().AddParameter(
      std::make_unique<AAX_CParameter>(cDefaultMasterBypassID, "Master Bypass", 0.0, 2, true));
  EXPECT_EQ(mEffect.GetMasterBypassParameter(&id), AAX_SUCCESS);
  EXPECT_EQ(id.StdString(), "MasterBypassID");
  EXPECT_EQ(mEffect.GetMasterBypassParameter(nullptr), AAX_ERROR_NULL_OBJECT);
}

TEST(EffectParametersDefaults, ChunkOperationsAreUnimplementedAndFieldsAreZeroed) {
  AAX_CEffectParameters effect;
  const AAX_CTypeID id = AAX_FourCC("KRV1");
  int32_t count = 0;
  AAX_CTypeID chunkID = 0;
  uint32_t size = 0;
  AAX_SPlugInChunk chunk{};
  AAX_CBoolean equal = 0;
  EXPECT_EQ(effect.GetNumberOfChunks(&count), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.GetChunkIDFromIndex(0, &chunkID), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.GetChunkSize(id, &size), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.GetChunk(id, &chunk), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.SetChunk(id, &chunk), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.CompareActiveChunk(&chunk, &equal), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(effect.GetNumPlugInChanges(), 0);

  unsigned char field[8];
  std::memset(field, 0xAB, sizeof field);
  EXPECT_EQ(effect.ResetFieldData(23, field, sizeof field), AAX_SUCCESS);
  EXPECT_EQ(field[0] | field[7], 0);
  EXPECT_EQ(effect.ResetFieldData(23, nullptr, 8), AAX_ERROR_NULL_OBJECT);
}

TEST(PlugInChunk, HostAndPlugInAgreeOnTheRecordsBytes) {
  // The host's view: size at byte 0, chunk identifier at byte 20, payload from byte 56.
  std::vector<unsigned char> record(AAX_PlugInChunkRecordSize(76));
  EXPECT_EQ(record.size(), 132u);
  EXPECT_EQ(AAX_PlugInChunkRecordSize(0), sizeof(AAX_SPlugInChunk));
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
  chunk->fSize = 76;
  chunk->fChunkID = AAX_FourCC("KRV1");
  chunk->fData[0] = 0x5A;
  int32_t size = 0;
  uint32_t chunkID = 0;
  std::memcpy(&size, record.data() + 0, 4);
  std::memcpy(&chunkID, record.data() + 20, 4);
  EXPECT_EQ(size, 76);
  EXPECT_EQ(chunkID, 0x4B525631u);
  EXPECT_EQ(record[56], 0x5A);
}

}  // namespace
