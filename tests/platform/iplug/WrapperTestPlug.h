#pragma once
// A small plug-in on the framework's AAX wrapper for the wrapper's tests, and a host controller
// that reports a sample rate and stem formats and records the requests it gets.
//
// The plug-in has eight parameters: two knobs with a power curve (exponent 2), four linear knobs
// (all 0 to 10, step 0.1), a four-way switch (0 to 3) and an on/off switch (0 to 1). It records
// every call the framework makes into it, in order, in mEvents; its block operation writes
// 2 x input + channel, so that its output tells apart from a copy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AAX_IACFController.h"
#include "IPlugAAX.h"

namespace wrappertest {

class Controller final : public AAX_IACFController_V2 {
 public:
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    if (iid == IID_IACFUnknown || iid == IID_IAAXControllerV1 ||
        (iid == IID_IAAXControllerV2 && mOffersStemFormats)) {
      *out = static_cast<AAX_IACFController_V2*>(this);
      AddRef();
      return ACF_OK;
    }
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  acfUInt32 AddRef() override { return static_cast<acfUInt32>(++mRefs); }
  acfUInt32 Release() override { return static_cast<acfUInt32>(--mRefs); }

  AAX_Result GetSampleRate(AAX_CSampleRate* out) const override {
    *out = mSampleRate;
    return mSampleRateResult;
  }
  AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override {
    mRequests.push_back({id, value});
    return AAX_SUCCESS;
  }
  AAX_Result PostTouchRequest(AAX_CParamID) override { return AAX_SUCCESS; }
  AAX_Result PostReleaseRequest(AAX_CParamID) override { return AAX_SUCCESS; }
  AAX_Result GetInputStemFormat(AAX_EStemFormat* out) const override {
    *out = mInputFormat;
    return AAX_SUCCESS;
  }
  AAX_Result GetOutputStemFormat(AAX_EStemFormat* out) const override {
    *out = mOutputFormat;
    return AAX_SUCCESS;
  }

  struct Request {
    std::string id;
    double value;
    bool operator==(const Request&) const = default;
  };
  std::vector<Request> mRequests;
  AAX_CSampleRate mSampleRate = 44100.0f;
  AAX_Result mSampleRateResult = AAX_SUCCESS;
  AAX_EStemFormat mInputFormat = AAX_eStemFormat_Stereo;
  AAX_EStemFormat mOutputFormat = AAX_eStemFormat_Stereo;
  bool mOffersStemFormats = true;
  int mRefs = 0;
};

inline iplug::PluginConfig TestConfig() {
  iplug::PluginConfig config;
  config.mParamCount = 8;
  config.mPresetCount = 1;
  config.mChannelIOText = "1-1 2-2";
  config.mEffectName = "TESTPLUG";
  config.mProductTitle = "TESTPLUG";
  config.mMakerName = "Tester";
  config.mVersionNumber = 0x00010000;
  config.mProductCode = iplug::FourCharCode("KRV1");
  config.mMakerCode = iplug::FourCharCode("Qmsh");
  config.mUsesStateChunks = true;
  return config;
}

class TestPlug : public iplug::IPlugAAX {
 public:
  TestPlug() : IPlugAAX(iplug::CreationInfo{}, TestConfig()) {
    using iplug::IParam;
    const char* const names[] = {"DRIVE", "TONE", "LEVEL", "LOW", "HIGH", "MIX"};
    const double defaults[] = {2.0, 4.0, 6.0, 5.0, 3.0, 7.0};
    for (int i = 0; i < 6; ++i) {
      if (i < 2)
        ParamAt(i)->ConfigureContinuous(names[i], defaults[i], 0.0, 10.0, 0.1, "", 0, "",
                                        IParam::ShapePowCurve(2.0));
      else
        ParamAt(i)->ConfigureContinuous(names[i], defaults[i], 0.0, 10.0, 0.1);
    }
    ParamAt(6)->ConfigureInteger("MODE", 1, 0, 3);
    ParamAt(7)->ConfigureInteger("ON", 1, 0, 1);
  }

  struct Change {
    int idx;
    double value;  // the parameter's value when the hook ran
    bool operator==(const Change&) const = default;
  };
  struct EditorValue {
    int idx;
    double value;
    bool normalized;
    bool operator==(const EditorValue&) const = default;
  };

  using iplug::IEditorDelegate::OnParamChange;
  void OnParamChange(int paramIdx) override {
    mChanges.push_back({paramIdx, ParamAt(paramIdx)->CurrentValue()});
  }
  void RenderBlock(sample** inputs, sample** outputs, int nFrames) noexcept override {
    mEvents.push_back("render " + std::to_string(nFrames));
    mSecondInput.assign(inputs[1], inputs[1] + (nFrames > 0 ? nFrames : 0));
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < nFrames; ++i) {
        mProcessed += inputs[c][i];
        outputs[c][i] = 2.0 * inputs[c][i] + c;
      }
  }
  void ResetProcessing() noexcept override {
    mEvents.push_back("reset");
    mRateAtReset = CurrentSampleRate();
  }
  bool WriteStateChunk(iplug::ChunkBuffer& chunk) const override {
    return !mSaveFails && SerializeParams(chunk);
  }
  int ReadStateChunk(const iplug::ChunkBuffer& chunk, int startPos) override {
    mEvents.push_back("restore " + std::to_string(chunk.Size()));
    if (mRejectRestore) return -1;
    return UnserializeParams(chunk, startPos);
  }
  bool MatchesStateChunk(const uint8_t* storedPayload, int startPos) const override {
    mComparedPayload = storedPayload;
    mComparedStart = startPos;
    return mMatches;
  }
  void SendParameterValueToEditor(int paramIdx, double value, bool normalized) override {
    mEditorValues.push_back({paramIdx, value, normalized});
  }

  std::vector<std::string> mEvents;
  std::vector<Change> mChanges;
  std::vector<EditorValue> mEditorValues;
  std::vector<double> mSecondInput;  // the second scratch input of the last block
  double mProcessed = 0.0;           // sum of every input sample RenderBlock processed
  double mRateAtReset = 0.0;
  bool mSaveFails = false;
  bool mRejectRestore = false;
  bool mMatches = true;
  mutable const uint8_t* mComparedPayload = nullptr;
  mutable int mComparedStart = -2;
};

}  // namespace wrappertest
