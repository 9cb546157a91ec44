// The framework's AAX wrapper: effect initialisation with the host parameters, the host's road to
// a parameter change, the render step (block growth, mono and stereo, the host's master bypass),
// the render procedure on hand-built contexts, and the six chunk operations.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "IPlugAAX_Parameters.h"
#include "WrapperTestPlug.h"
#include "engine/AllocationCounter.h"
#include "windows.h"

namespace {

using wrappertest::Controller;
using wrappertest::TestPlug;
using Change = TestPlug::Change;
using EditorValue = TestPlug::EditorValue;
using Strings = std::vector<std::string>;

// The plug-in's only chunk identifier. Other four-character codes below stand for chunks it does
// not own.
constexpr AAX_CTypeID kChunkID = AAX_FourCC("KRV1");
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Planar host buffers of one block: input channel c holds 0.25 * (i + 1) + c, outputs start at -7.
struct HostBlock {
  HostBlock(int nChannels, int nFrames)
      : in(static_cast<size_t>(nChannels)), out(static_cast<size_t>(nChannels)) {
    for (int c = 0; c < nChannels; ++c) {
      // For example, channel 1 frame 0 holds 1.25. The outputs start at -7 so that an output the
      // plug-in never wrote can be told apart.
      for (int i = 0; i < nFrames; ++i) in[c].push_back(0.25f * static_cast<float>(i + 1) + c);
      out[c].assign(static_cast<size_t>(nFrames), -7.0f);
      // Both outer vectors are sized up front, so the inner vectors never move, and the channel
      // pointers taken here stay valid for the block's life.
      inPtrs.push_back(in[c].data());
      outPtrs.push_back(out[c].data());
    }
  }
  std::vector<std::vector<float>> in, out;
  std::vector<const float*> inPtrs;
  std::vector<float*> outPtrs;
};

class AAXWrapper : public ::testing::Test {
 protected:
  void SetUp() override { Initialise(); }
  void Initialise() { ASSERT_EQ(mPlug->Initialize(&mController), AAX_SUCCESS); }
  // Calls any const string query of the effect parameters through a member-function pointer, so
  // one helper serves all of them.
  AAX_CString Text(AAX_Result (AAX_CEffectParameters::*query)(AAX_CParamID, AAX_IString*) const,
                   const char* id) {
    AAX_CString text;
    EXPECT_EQ(((*mPlug).*query)(id, &text), AAX_SUCCESS);
    return text;
  }
  std::string DisplayOf(const char* id, double normalized) {
    AAX_CString text;
    // 32 is the longest display text the call may produce.
    EXPECT_EQ(mPlug->GetParameterStringFromValue(id, normalized, &text, 32), AAX_SUCCESS);
    return text.StdString();
  }
  void Render(HostBlock& block, int nFrames) {
    mPlug->RenderHostBlock(block.inPtrs.data(), block.outPtrs.data(), nFrames);
  }
  std::vector<double> Values() const {
    std::vector<double> values;
    // Collects the plain values of all plug-in parameters in index order, so two snapshots can be
    // compared whole.
    for (int i = 0; i < mPlug->NParams(); ++i) values.push_back(mPlug->ParamAt(i)->CurrentValue());
    return values;
  }

  Controller mController;  // outlives the plug-in, which releases it
  // Declared after the controller, and members are destroyed in reverse order, so the plug-in goes
  // first and can still release the controller.
  std::unique_ptr<TestPlug> mPlug = std::make_unique<TestPlug>();
};

TEST_F(AAXWrapper, InitialisationRegistersOneHostParameterPerIndexThenMasterBypass) {
  struct Row {
    const char* id;
    const char* name;
    double defaultNormalized;
    int32_t steps;
  };
  // Defaults through each parameter's own shape: ((v - 0) / 10)^(1 / 2) for the power curves,
  // v / 10 for the linear knobs, (v - min) / (max - min) for the switches.
  const Row rows[] = {
      {"1", "DRIVE", std::pow(0.2, 1.0 / 2.0), 128},
      {"2", "TONE", std::pow(0.4, 1.0 / 2.0), 128},
      {"3", "LEVEL", 0.6, 128},
      {"4", "LOW", 0.5, 128},
      {"5", "HIGH", 0.3, 128},
      {"6", "MIX", 0.7, 128},
      {"7", "MODE", 1.0 / 3.0, 4},
      {"8", "ON", 1.0, 2},
      {"", "Master Bypass", 0.0, 2},
  };
  int32_t count = 0;
  ASSERT_EQ(mPlug->GetNumberOfParameters(&count), AAX_SUCCESS);
  // Eight plug-in parameters with identifiers "1" to "8", then the master bypass with an empty
  // identifier.
  ASSERT_EQ(count, 9);
  for (int32_t index = 0; index < count; ++index) {
    const Row& row = rows[index];
    SCOPED_TRACE(row.name);
    AAX_CString id;
    ASSERT_EQ(mPlug->GetParameterIDFromIndex(index, &id), AAX_SUCCESS);
    EXPECT_EQ(id.StdString(), row.id);
    EXPECT_EQ(Text(&AAX_CEffectParameters::GetParameterName, row.id).StdString(), row.name);
    double defaultValue = -1.0;
    EXPECT_EQ(mPlug->GetParameterDefaultNormalizedValue(row.id, &defaultValue), AAX_SUCCESS);
    // Compared exactly, so the wrapper must derive each default through the same formula, e.g.
    // DRIVE's default value 2 of 10 on a square curve gives (2 / 10)^(1 / 2).
    EXPECT_EQ(defaultValue, row.defaultNormalized);
    double value = -1.0;
    EXPECT_EQ(mPlug->GetParameterNormalizedValue(row.id, &value), AAX_SUCCESS);
    EXPECT_EQ(value, row.defaultNormalized);
    AAX_CBoolean automatable = 0;
    EXPECT_EQ(mPlug->GetParameterIsAutomatable(row.id, &automatable), AAX_SUCCESS);
    EXPECT_EQ(automatable, 1);
    int32_t steps = 0;
    EXPECT_EQ(mPlug->GetParameterNumberOfSteps(row.id, &steps), AAX_SUCCESS);
    EXPECT_EQ(steps, row.steps);
  }
  // The master-bypass query names its fixed identifier only when a parameter has it.
  AAX_CString bypassID("unset");
  // Seeded with "unset", so the empty result proves the query wrote its answer.
  EXPECT_EQ(mPlug->GetMasterBypassParameter(&bypassID), AAX_SUCCESS);
  EXPECT_EQ(bypassID.StdString(), "");

  // Display texts: the plug-in parameter's own, of the value the position maps to.
  EXPECT_EQ(DisplayOf("1", 0.5), "2.5");
  // MODE spans 3, so 0.5 maps to 1.5, and the stepped parameter rounds that half away from zero to
  // 2.
  EXPECT_EQ(DisplayOf("7", 0.5), "2");
  EXPECT_EQ(DisplayOf("", 0.0), "bypass");
  EXPECT_EQ(DisplayOf("", 1.0), "on");
  // Initialisation delivers no parameter change.
  EXPECT_TRUE(mPlug->mChanges.empty());

  // A second initialisation registers the same list afresh.
  Initialise();
  ASSERT_EQ(mPlug->GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 9);
}

TEST_F(AAXWrapper, TheSampleRateArrivesInSinglePrecisionBeforeTheReset) {
  // The fixture's controller reports 44100 by default, and the only event so far is the reset that
  // initialisation ran.
  EXPECT_EQ(mPlug->CurrentSampleRate(), 44100.0);
  EXPECT_EQ(mPlug->mEvents, Strings({"reset"}));

  Controller controller;
  auto plug = std::make_unique<TestPlug>();
  // Before initialisation the plug-in keeps its own rate of 48000.
  EXPECT_EQ(plug->CurrentSampleRate(), 48000.0);
  controller.mSampleRate = 88200.7f;
  ASSERT_EQ(plug->Initialize(&controller), AAX_SUCCESS);
  EXPECT_EQ(plug->CurrentSampleRate(), static_cast<double>(88200.7f));
  // 88200.7 cannot be held exactly in a float. The rate therefore equals the float widened to
  // double and differs from the double literal, which shows the rate passed through single
  // precision.
  EXPECT_NE(plug->CurrentSampleRate(), 88200.7);
  // The rate seen inside the reset is already the new one, so the rate is set before the reset
  // runs.
  EXPECT_EQ(plug->mRateAtReset, static_cast<double>(88200.7f));
  EXPECT_EQ(plug->mEvents, Strings({"reset"}));
  plug.reset();

  // A controller that cannot tell its rate: the rate stays, the reset still runs, the host learns.
  plug = std::make_unique<TestPlug>();
  controller.mSampleRateResult = AAX_ERROR_UNIMPLEMENTED;
  // The controller's failure is passed back as the result of Initialize.
  EXPECT_EQ(plug->Initialize(&controller), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(plug->CurrentSampleRate(), 48000.0);
  EXPECT_EQ(plug->mEvents, Strings({"reset"}));
}

TEST_F(AAXWrapper, HostChangesReachTheHookAsValuesAndTheEditorThroughTheTimer) {
  struct Row {
    const char* id;
    double normalized;
    int idx;
    double value;
    double hostNormalized;  // what the host parameter keeps
  };
  const Row rows[] = {
      {"1", 0.5, 0, 2.5, 0.5},                              // power curve: 10 n^2
      {"2", 1.0, 1, 10.0, 1.0},                             //
      {"3", 0.5, 2, 5.0, 0.5},                              // linear: 10 n
      {"6", 0.25, 5, 2.5, 0.25}, {"3", 1.5, 2, 10.0, 1.0},  // beyond the range: the end
      {"4", -2.0, 3, 0.0, 0.0},                             //
      {"7", 0.5, 6, 2.0, 0.5},    // 3 n = 1.5, stepped halves away from zero
      {"7", 0.1, 6, 0.0, 0.1},    //
      {"8", 0.49, 7, 0.0, 0.49},  // on/off: below the middle is off
      {"8", 0.5, 7, 1.0, 0.5},
  };
  std::vector<EditorValue> queued;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.id) + " at " + std::to_string(row.normalized));
    // Cleared each row, so each row checks only the hook call its own update caused.
    mPlug->mChanges.clear();
    ASSERT_EQ(
        mPlug->UpdateParameterNormalizedValue(row.id, row.normalized, AAX_eUpdateSource_Parameter),
        AAX_SUCCESS);
    // The hook receives the plain value, not the normalized one.
    EXPECT_EQ(mPlug->mChanges, std::vector<Change>({{row.idx, row.value}}));
    EXPECT_EQ(mPlug->ParamAt(row.idx)->CurrentValue(), row.value);
    double hostValue = -1.0;
    mPlug->GetParameterNormalizedValue(row.id, &hostValue);
    // The host keeps the position it was given, clamped to 0 to 1 but not stepped. For example,
    // MODE at 0.1 is stepped to value 0 while the host still keeps 0.1.
    EXPECT_EQ(hostValue, row.hostNormalized);
    // The editor is expected to receive each change in order, with the third field false for these
    // host changes.
    queued.push_back({row.idx, row.value, false});
  }
  // The values wait in the queue until the framework timer drains it, 20 ms into the loop.
  EXPECT_TRUE(mPlug->mEditorValues.empty());
  // After 19 ms the timer has not yet fired, and the 20th millisecond delivers the whole queue at
  // once.
  korvo_win::RunMessageLoopFor(19);
  EXPECT_TRUE(mPlug->mEditorValues.empty());
  korvo_win::RunMessageLoopFor(1);
  EXPECT_EQ(mPlug->mEditorValues, queued);
}

TEST_F(AAXWrapper, MasterBypassNaNAndUnknownIdentifiersChangeNoParameter) {
  const std::vector<double> before = Values();
  // The master bypass succeeds but is no plug-in parameter, so no hook runs.
  EXPECT_EQ(mPlug->UpdateParameterNormalizedValue("", 1.0, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);
  // A NaN position is accepted with success but ignored.
  EXPECT_EQ(mPlug->UpdateParameterNormalizedValue("1", kNaN, AAX_eUpdateSource_Parameter),
            AAX_SUCCESS);
  // Only eight parameters exist, so "9" is refused.
  EXPECT_EQ(mPlug->UpdateParameterNormalizedValue("9", 0.5, AAX_eUpdateSource_Parameter),
            AAX_ERROR_INVALID_PARAMETER_ID);
  // The plug-in identifiers start at "1", so "0" and the non-number "x" match no parameter.
  mPlug->ApplyHostParameterValue("0", 0.5);
  mPlug->ApplyHostParameterValue("x", 0.5);
  EXPECT_EQ(Values(), before);
  EXPECT_TRUE(mPlug->mChanges.empty());
  korvo_win::RunMessageLoopFor(20);
  EXPECT_TRUE(mPlug->mEditorValues.empty());
  double hostValue = -1.0;
  mPlug->GetParameterNormalizedValue("1", &hostValue);
  // The host still keeps DRIVE's default, so the NaN was not stored on the host side either.
  EXPECT_EQ(hostValue, std::pow(0.2, 1.0 / 2.0));
}

TEST_F(AAXWrapper, MasterBypassCopiesInputsAndStopsTheEngine) {
  HostBlock block(2, 64);
  Render(block, 64);
  // The test plug-in writes twice the input plus the channel number, so frame 0 of channel 1 is 2
  // * 1.25 + 1 = 3.5.
  EXPECT_EQ(block.out[1][0], 2.0f * block.in[1][0] + 1.0f);
  const double processed = mPlug->mProcessed;

  mPlug->UpdateParameterNormalizedValue("", 1.0, AAX_eUpdateSource_Parameter);
  for (int call = 0; call < 2; ++call) {
    HostBlock bypassed(2, 64);
    Render(bypassed, 64);
    // While bypassed, each output equals its input, and the engine logs no render.
    EXPECT_EQ(bypassed.out, bypassed.in);
  }
  EXPECT_EQ(mPlug->mEvents, Strings({"reset", "render 64"}));
  // Bypassed blocks add nothing to the processed total.
  EXPECT_EQ(mPlug->mProcessed, processed);

  mPlug->UpdateParameterNormalizedValue("", 0.0, AAX_eUpdateSource_Parameter);
  Render(block, 64);
  EXPECT_EQ(mPlug->mEvents, Strings({"reset", "render 64", "render 64"}));
  // Rendering the same 64-frame block again adds the same amount, doubling the total.
  EXPECT_EQ(mPlug->mProcessed, 2.0 * processed);
}

TEST_F(AAXWrapper, OnlyABlockLongerThanEveryEarlierOneResets) {
  struct Step {
    int frames;
    bool resets;
  };
  // The processor starts with a block size of 512.
  const Step steps[] = {{512, false}, {1024, true}, {256, false}, {1024, false},
                        {1025, true}, {0, false},   {-5, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frames);
    mPlug->mEvents.clear();
    // Clamped at 0, because a vector cannot hold -5 frames, while the render itself still receives
    // -5.
    HostBlock block(2, std::max(step.frames, 0));
    Render(block, step.frames);
    const std::string render = "render " + std::to_string(step.frames);
    EXPECT_EQ(mPlug->mEvents, step.resets ? Strings({"reset", render}) : Strings({render}));
  }
  // The block size keeps its maximum and never shrinks back after shorter blocks.
  EXPECT_EQ(mPlug->BlockSize(), 1025);
}

// A block that the scratch buffers cannot grow for (the allocation fails) comes out as silence on
// the connected outputs, without a reset or a render, and the block size stays; blocks within it
// render as before, and a later growth that succeeds resets as usual.
TEST_F(AAXWrapper, ABlockTheBuffersCannotGrowForComesOutSilent) {
  constexpr int kLong = 2048;
  for (const int nConnected : {1, 2}) {
    SCOPED_TRACE(std::to_string(nConnected) + " connected");
    // A fresh plug-in for each pass, so the block size starts again at 512.
    mPlug = std::make_unique<TestPlug>();
    Initialise();
    mPlug->mEvents.clear();
    HostBlock longBlock(nConnected, kLong);
    {
      const alloc_count::FailFrom fail(kLong * sizeof(double));
      mPlug->ProcessHostBlock(longBlock.inPtrs.data(), nConnected, longBlock.outPtrs.data(),
                              nConnected, kLong, false);
    }
    for (const std::vector<float>& channel : longBlock.out)
      EXPECT_EQ(channel, std::vector<float>(kLong, 0.0f));
    EXPECT_TRUE(mPlug->mEvents.empty());
    // The failed growth leaves the block size at 512.
    EXPECT_EQ(mPlug->BlockSize(), 512);

    HostBlock within(nConnected, 512);
    mPlug->ProcessHostBlock(within.inPtrs.data(), nConnected, within.outPtrs.data(), nConnected,
                            512, false);
    EXPECT_EQ(within.out[0][511], 2.0f * within.in[0][511]);
    mPlug->ProcessHostBlock(longBlock.inPtrs.data(), nConnected, longBlock.outPtrs.data(),
                            nConnected, kLong, false);
    EXPECT_EQ(longBlock.out[0][kLong - 1], 2.0f * longBlock.in[0][kLong - 1]);
    // The failed call logged nothing, while the successful growth to 2048 resets before it
    // renders.
    EXPECT_EQ(mPlug->mEvents, Strings({"render 512", "reset", "render 2048"}));
    EXPECT_EQ(mPlug->BlockSize(), kLong);
  }
}

TEST_F(AAXWrapper, TheStemFormatsDecideTheConnectedChannels) {
  struct Row {
    AAX_EStemFormat in, out;
    bool offered;
    int nIn, nOut;
  };
  const Row rows[] = {
      {AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, true, 1, 1},
      {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, true, 2, 2},
      {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, false, 1, 1},  // no V2: one each way
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.nIn) + (row.offered ? " offered" : " not offered"));
    Controller controller;
    controller.mInputFormat = row.in;
    controller.mOutputFormat = row.out;
    controller.mOffersStemFormats = row.offered;
    TestPlug plug;
    ASSERT_EQ(plug.Initialize(&controller), AAX_SUCCESS);
    EXPECT_EQ(plug.NumInputsConnected(), row.nIn);
    EXPECT_EQ(plug.NumOutputsConnected(), row.nOut);

    // The host hands exactly as many channels as the stem formats give.
    HostBlock block(row.nIn, 32);
    plug.RenderHostBlock(block.inPtrs.data(), block.outPtrs.data(), 32);
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(block.out[0][i], 2.0f * block.in[0][i]);
      if (row.nIn == 2)
        EXPECT_EQ(block.out[1][i], 2.0f * block.in[1][i] + 1.0f);
      else
        EXPECT_EQ(plug.mSecondInput[i], 0.0);  // the unconnected second input stays silent
    }
    plug.Uninitialize();
    // Uninitialising releases the controller, so its reference count returns to zero.
    EXPECT_EQ(controller.mRefs, 0);
  }
}

// One render context of the framework's algorithms, fields 0 to 25 (no side chain), those the
// render procedure reads filled in as a host fills them.
struct Context {
  Context(iplug::AAX_CIPlugParameters& instance, HostBlock& block, int32_t nFrames)
      : frames(nFrames) {
    // ResetFieldData fills the private-data block with the instance's address, which is how the
    // render procedure later finds the instance.
    EXPECT_EQ(instance.ResetFieldData(kAAXField_PrivateData, &privateData, sizeof privateData),
              AAX_SUCCESS);
    fields[kAAXField_AudioIn] = block.inPtrs.data();
    fields[kAAXField_AudioOut] = block.outPtrs.data();
    fields[kAAXField_BufferLength] = &frames;
    fields[kAAXField_SampleRate] = &rate;
    fields[kAAXField_PrivateData] = &privateData;
  }
  // Sized up to the side-chain field, so it holds entries 0 to 25.
  std::array<void*, kAAXField_SideChainIn> fields{};
  int32_t frames;
  AAX_CSampleRate rate = 44100.0f;
  // Aligned to 8 because it holds a pointer.
  alignas(8) unsigned char privateData[kAAXPrivateDataSize] = {};
};

TEST_F(AAXWrapper, TheRenderProcedureRendersEveryContextThroughItsPrivateData) {
  Controller monoController;
  monoController.mInputFormat = monoController.mOutputFormat = AAX_eStemFormat_Mono;
  TestPlug mono;
  ASSERT_EQ(mono.Initialize(&monoController), AAX_SUCCESS);

  // ResetFieldData writes the instance's effect-parameters address into field 23.
  HostBlock stereoBlock(2, 48), monoBlock(1, 16), skippedBlock(2, 8);
  Context stereoContext(*mPlug, stereoBlock, 48), monoContext(mono, monoBlock, 16);
  iplug::AAX_CIPlugParameters* written = nullptr;
  // Copies the pointer out of the byte block instead of casting, so the read needs no alignment
  // assumption.
  std::memcpy(&written, stereoContext.privateData, sizeof written);
  EXPECT_EQ(written, static_cast<iplug::AAX_CIPlugParameters*>(mPlug.get()));
  // A context whose private data holds null is skipped.
  Context skipped(*mPlug, skippedBlock, 8);
  // Zeroed after the reset, so this context carries a null instance.
  std::memset(skipped.privateData, 0, sizeof skipped.privateData);

  void* const contexts[] = {stereoContext.fields.data(), skipped.fields.data(),
                            monoContext.fields.data()};
  AAX_CProcessProc proc = &iplug::AAX_CIPlugParameters::RenderProcedure;
  // The procedure walks the half-open range of context pointers, rendering each context through
  // its own instance.
  proc(contexts, contexts + 3);

  // Each instance received only its own context's frame count: 48 and 16 are within 512, so
  // neither rendered again after its initial reset.
  EXPECT_EQ(mPlug->mEvents, Strings({"reset", "render 48"}));
  EXPECT_EQ(mono.mEvents, Strings({"reset", "render 16"}));
  EXPECT_EQ(stereoBlock.out[1][47], 2.0f * stereoBlock.in[1][47] + 1.0f);
  EXPECT_EQ(monoBlock.out[0][15], 2.0f * monoBlock.in[0][15]);
  // The skipped context's outputs keep the initial -7.
  EXPECT_EQ(skippedBlock.out[0][0], -7.0f);
}

TEST_F(AAXWrapper, ResetFieldDataZeroesEveryOtherBlock) {
  alignas(8) unsigned char block[8];
  std::memset(block, 0x5A, sizeof block);
  EXPECT_EQ(mPlug->ResetFieldData(kAAXField_Meters, block, 4), AAX_SUCCESS);
  // Exactly the stated 4 bytes are zeroed, and byte 4 keeps its 0x5A.
  EXPECT_EQ(block[0] | block[1] | block[2] | block[3], 0);
  EXPECT_EQ(block[4], 0x5A);
  // Field 23 of another size is not a pointer block: zeroed as well.
  std::memset(block, 0x5A, sizeof block);
  EXPECT_EQ(mPlug->ResetFieldData(kAAXField_PrivateData, block, 4), AAX_SUCCESS);
  EXPECT_EQ(block[0] | block[1] | block[2] | block[3], 0);
  // A null block is refused with an error.
  EXPECT_EQ(mPlug->ResetFieldData(kAAXField_PrivateData, nullptr, 8), AAX_ERROR_NULL_OBJECT);
}

// A chunk record as a host allocates it: header plus `room` payload bytes, every byte 0xAB, fSize
// the room.
struct Record {
  explicit Record(int32_t room, AAX_CTypeID id = kChunkID)
      : bytes(AAX_PlugInChunkRecordSize(room > 0 ? static_cast<size_t>(room) : 0), 0xAB) {
    Get()->fSize = room;
    Get()->fChunkID = id;
  }
  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
  std::vector<unsigned char> Payload() const {
    // The payload is everything after the fixed header.
    return {bytes.begin() + kAAX_PlugInChunkHeaderSize, bytes.end()};
  }
  std::vector<unsigned char> bytes;
};

// The framework's own state: the eight parameter values, 64 bytes.
std::vector<unsigned char> SavedValues(const TestPlug& plug) {
  // The bytes of the plug-in's own state serialisation, used as the expected chunk payload.
  iplug::ChunkBuffer chunk;
  plug.SerializeParams(chunk);
  return {chunk.Data(), chunk.Data() + chunk.Size()};
}

TEST_F(AAXWrapper, TheOneChunkHasTheProductCodeAndTheSizeOfATrialSave) {
  int32_t count = 0;
  EXPECT_EQ(mPlug->GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);

  struct IdRow {
    int32_t index;
    AAX_Result result;
    AAX_CTypeID id;
  };
  for (const IdRow& row :
       {IdRow{0, AAX_SUCCESS, kChunkID}, IdRow{1, AAX_ERROR_INVALID_CHUNK_INDEX, 0},
        IdRow{-1, AAX_ERROR_INVALID_CHUNK_INDEX, 0}}) {
    SCOPED_TRACE(row.index);
    // Seeded with 77, so the checks prove that a failing index also resets the identifier to 0.
    AAX_CTypeID id = 77;
    EXPECT_EQ(mPlug->GetChunkIDFromIndex(row.index, &id), row.result);
    EXPECT_EQ(id, row.id);
  }

  uint32_t size = 1;
  EXPECT_EQ(mPlug->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
  // The size is that of a trial save: eight values of 8 bytes each.
  EXPECT_EQ(size, 64u);
  size = 1;
  EXPECT_EQ(mPlug->GetChunkSize(AAX_FourCC("KRV2"), &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  mPlug->mSaveFails = true;
  size = 1;
  // When the trial save fails, the size query reports the chunk as unknown and sets the size to 0.
  EXPECT_EQ(mPlug->GetChunkSize(kChunkID, &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(mPlug->GetNumberOfChunks(nullptr), AAX_ERROR_NULL_OBJECT);
}

// The host sizes the record after the size query; the size field it leaves is either the room it
// allocated or 0 (or less) for the plug-in's answer. Only a stated room below the payload's size
// is refused.
TEST_F(AAXWrapper, CopyChunkOutWritesNoByteBeyondTheRoomTheHostStated) {
  // Changes LEVEL first, so the saved payload differs from a save of the defaults.
  mPlug->UpdateParameterNormalizedValue("3", 0.25, AAX_eUpdateSource_Parameter);
  const std::vector<unsigned char> saved = SavedValues(*mPlug);
  struct Row {
    const char* what;
    int32_t room;
    int32_t statedSize;
    AAX_CTypeID id;
    bool saveFails;
    AAX_Result result;
  };
  const Row rows[] = {
      {"exact room", 64, 64, kChunkID, false, AAX_SUCCESS},
      {"more room", 100, 100, kChunkID, false, AAX_SUCCESS},
      {"size field left at 0", 64, 0, kChunkID, false, AAX_SUCCESS},
      {"size field negative", 64, -1, kChunkID, false, AAX_SUCCESS},
      {"one byte short", 63, 63, kChunkID, false, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"one byte stated", 64, 1, kChunkID, false, AAX_ERROR_INCORRECT_CHUNK_SIZE},
      {"another id", 64, 64, AAX_FourCC("KRV2"), false, AAX_ERROR_INVALID_CHUNK_ID},
      {"another id, size field 0", 64, 0, AAX_FourCC("KRV2"), false, AAX_ERROR_INVALID_CHUNK_ID},
      {"failed save", 64, 64, kChunkID, true, AAX_ERROR_INVALID_CHUNK_ID},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    mPlug->mSaveFails = row.saveFails;
    Record record(row.room);
    // The stated size may differ from the room actually allocated. Only a positive stated size
    // below 64 is refused, whatever the real room.
    record.Get()->fSize = row.statedSize;
    // Snapshot of the whole record, so a refused call can be shown to have written no byte.
    const std::vector<unsigned char> untouched = record.bytes;
    EXPECT_EQ(mPlug->GetChunk(row.id, record.Get()), row.result);
    if (row.result != AAX_SUCCESS) {
      EXPECT_EQ(record.bytes, untouched);
      continue;
    }
    EXPECT_EQ(record.Get()->fSize, 64);
    std::vector<unsigned char> expected = saved;
    // With more room, the payload is the 64 saved bytes, and the rest keeps its 0xAB. For example,
    // with a room of 100, 36 bytes stay 0xAB.
    expected.resize(static_cast<size_t>(row.room), 0xAB);
    EXPECT_EQ(record.Payload(), expected);
    // Only fSize and the payload are written.
    EXPECT_TRUE(std::equal(untouched.begin() + 4, untouched.begin() + kAAX_PlugInChunkHeaderSize,
                           record.bytes.begin() + 4));
  }
}

TEST_F(AAXWrapper, LoadChunkInRestoresThenReportsEveryParameterToHostAndEditor) {
  TestPlug source;
  source.ParamAt(0)->Set(5.0);
  source.ParamAt(6)->Set(3.0);
  source.ParamAt(7)->Set(0.0);
  Record record(64);
  ASSERT_EQ(source.GetChunk(kChunkID, record.Get()), AAX_SUCCESS);
  const int32_t changesBefore = mPlug->GetNumPlugInChanges();

  EXPECT_EQ(mPlug->SetChunk(kChunkID, record.Get()), AAX_SUCCESS);
  // The source set indices 0, 6 and 7 to 5, 3 and 0. The other indices hold their defaults: 4, 6,
  // 5, 3 and 7.
  EXPECT_EQ(Values(), (std::vector<double>{5.0, 4.0, 6.0, 5.0, 3.0, 7.0, 3.0, 0.0}));
  std::vector<Change> hooks;
  std::vector<Controller::Request> requests;
  std::vector<EditorValue> editor;
  for (int i = 0; i < 8; ++i) {
    const double normalized = mPlug->ParamAt(i)->GetNormalized();
    hooks.push_back({i, mPlug->ParamAt(i)->CurrentValue()});
    requests.push_back({std::to_string(i + 1), normalized});
    // After a restore, every parameter is reported in index order: to the hook as a value, to the
    // host under identifier i + 1, and to the editor with the flag true.
    editor.push_back({i, normalized, true});
  }
  EXPECT_EQ(mPlug->mChanges, hooks);
  EXPECT_EQ(mController.mRequests, requests);
  EXPECT_EQ(mPlug->mEditorValues, editor);
  // The whole restore counts as one plug-in change, not eight.
  EXPECT_EQ(mPlug->GetNumPlugInChanges(), changesBefore + 1);
  EXPECT_EQ(mPlug->mEvents, Strings({"reset", "restore 64"}));

  // A longer record hands the whole payload on; what the restore makes of it is the plug-in's.
  Record longer(70);
  std::memcpy(longer.Get()->fData, record.Get()->fData, 64);
  // A 70-byte record passes all 70 payload bytes to the restore.
  EXPECT_EQ(mPlug->SetChunk(kChunkID, longer.Get()), AAX_SUCCESS);
  EXPECT_EQ(mPlug->mEvents.back(), "restore 70");
}

TEST_F(AAXWrapper, LoadChunkInAnswersDamagedOrForeignChunksWithoutReporting) {
  struct Row {
    const char* what;
    int32_t size;
    AAX_CTypeID id;
    bool rejected;
    AAX_Result result;
    // Marks the rows where the plug-in's restore is reached before the chunk is refused.
    bool restoreRuns;
  };
  const Row rows[] = {
      {"negative size", -1, kChunkID, false, AAX_ERROR_INCORRECT_CHUNK_SIZE, false},
      {"rejected payload", 64, kChunkID, true, AAX_ERROR_INCORRECT_CHUNK_SIZE, true},
      {"another id", 64, AAX_FourCC("KRV2"), false, AAX_ERROR_INVALID_CHUNK_ID, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    mPlug->mEvents.clear();
    mPlug->mRejectRestore = row.rejected;
    Record record(64);
    // The payload is zeroed, and fSize is then overwritten with each row's size.
    std::memset(record.Get()->fData, 0, 64);
    record.Get()->fSize = row.size;
    const std::vector<double> before = Values();
    const int32_t changesBefore = mPlug->GetNumPlugInChanges();
    EXPECT_EQ(mPlug->SetChunk(row.id, record.Get()), row.result);
    // A negative size or a foreign identifier is turned away before the restore. A payload the
    // plug-in rejects reaches it, but is then reported as a wrong size.
    EXPECT_EQ(mPlug->mEvents, row.restoreRuns ? Strings({"restore 64"}) : Strings());
    EXPECT_EQ(Values(), before);
    EXPECT_TRUE(mController.mRequests.empty());
    EXPECT_TRUE(mPlug->mEditorValues.empty());
    EXPECT_TRUE(mPlug->mChanges.empty());
    // A refused chunk reports nothing to the host, the editor or the hook, and does not count as a
    // change.
    EXPECT_EQ(mPlug->GetNumPlugInChanges(), changesBefore);
  }
}

TEST_F(AAXWrapper, CompareStoredChunkAsksThePlugInOnlyForItsOwnChunk) {
  for (const bool matches : {true, false}) {
    SCOPED_TRACE(matches);
    mPlug->mMatches = matches;
    Record record(40);
    // Seeded with 7, so each answer is shown to be written as exactly 0 or 1.
    AAX_CBoolean equal = 7;
    EXPECT_EQ(mPlug->CompareActiveChunk(record.Get(), &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, matches ? 1 : 0);
    // The plug-in receives a pointer to the record's own payload, not a copy.
    EXPECT_EQ(mPlug->mComparedPayload, reinterpret_cast<const uint8_t*>(record.Get()->fData));
    EXPECT_EQ(mPlug->mComparedStart, 0);
    // The plug-in finds the size the record states from the payload alone.
    EXPECT_EQ(iplug::IPlugAAX::StoredPayloadSize(mPlug->mComparedPayload), 40);
  }
  mPlug->mComparedPayload = nullptr;
  mPlug->mMatches = false;
  Record foreign(40, AAX_FourCC("KRV2"));
  AAX_CBoolean equal = 7;
  EXPECT_EQ(mPlug->CompareActiveChunk(foreign.Get(), &equal), AAX_SUCCESS);
  // A chunk with a foreign identifier is answered as equal without asking the plug-in, whose
  // payload pointer stays null.
  EXPECT_EQ(equal, 1);
  EXPECT_EQ(mPlug->mComparedPayload, nullptr);
}

TEST_F(AAXWrapper, AnEditorGestureSetsTheParameterAndAsksTheHost) {
  mPlug->SetParamFromEditor(2, 0.25);
  // LEVEL is linear on 0 to 10, so 0.25 sets 2.5. The host is then asked to apply position 0.25
  // under identifier "3".
  EXPECT_EQ(mPlug->mChanges, std::vector<Change>({{2, 2.5}}));
  EXPECT_EQ(mController.mRequests, std::vector<Controller::Request>({{"3", 0.25}}));
  // The host applies the request: the hook runs once more, with the value the host applied.
  mPlug->UpdateParameterNormalizedValue("3", 0.25, AAX_eUpdateSource_Parameter);
  EXPECT_EQ(mPlug->mChanges, std::vector<Change>({{2, 2.5}, {2, 2.5}}));

  // Index 8 lies past the eight parameters, and a NaN is ignored, so neither runs the hook nor
  // asks the host.
  mPlug->SetParamFromEditor(8, 0.5);
  mPlug->SetParamFromEditor(2, kNaN);
  EXPECT_EQ(mPlug->mChanges.size(), 2u);
  EXPECT_EQ(mController.mRequests.size(), 1u);
}

TEST(AAXEffectGUI, TheCreateProcedureMakesACountedObject) {
  const int32_t live = CACFUnknown::GetActiveObjectCount();
  IACFUnknown* gui = iplug::AAX_CEffectGUI_IPLUG::CreateGuiObject();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), live + 1);
  void* same = nullptr;
  // QueryInterface for the base interface returns the same object and adds a reference.
  EXPECT_EQ(gui->QueryInterface(IID_IACFUnknown, &same), ACF_OK);
  EXPECT_EQ(same, gui);
  void* none = &same;
  EXPECT_EQ(gui->QueryInterface(IID_IAAXEffectParametersV1, &none), ACF_E_NOINTERFACE);
  // An unsupported interface sets the output to null.
  EXPECT_EQ(none, nullptr);
  // Two references exist, one from creation and one from the query, so the count drops to 1 and
  // then to 0. The object is then destroyed, and the live count returns to its earlier value.
  EXPECT_EQ(gui->Release(), 1u);
  EXPECT_EQ(gui->Release(), 0u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), live);
}

}  // namespace
