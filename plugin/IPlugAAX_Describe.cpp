#include "IPlugAAX_Describe.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AAX_HostServices.h"
#include "Config.h"
#include "IPlugAAX.h"

namespace {

// The description's configuration: the name, channel text, codes and version are the values that
// KORVO hands to the framework in its PluginConfig.
constexpr const char* kProductName = korvo_config::kProductName;
constexpr const char* kChannelIOText = korvo_config::kChannelIOText;
constexpr const char* kEffectID = korvo_config::kEffectIdentifier;
constexpr const char* kMakerDisplayName = korvo_config::kMakerName;
constexpr uint32_t kPackageVersion = korvo_config::kVersionNumber;
constexpr uint32_t kCategory = 64;
constexpr AAX_CTypeID kMakerTag = AAX_FourCC(korvo_config::kMakerCode);
constexpr AAX_CTypeID kProductTag = AAX_FourCC(korvo_config::kProductCode);
constexpr const char* kMidiNodeName = "KORVO Midi";
constexpr uint32_t kMidiNodeMask = 1;

// One pair of type ids per registered configuration, in configuration order.
struct TypeIds {
  AAX_CTypeID native;
  AAX_CTypeID audioSuite;
};
constexpr TypeIds kTypeIds[] = {
    {AAX_FourCC("IEF1"), AAX_FourCC("IEA1")},
    {AAX_FourCC("IEF2"), AAX_FourCC("IEA2")},
};

// Report lines of this unit: fixed numbers that the hosts' assertion logs key on, so they are
// constants and not __LINE__.
constexpr int32_t kLineSideChainAlgorithm = 198;
constexpr int32_t kLineAlgorithm = 236;
constexpr int32_t kLineRegistration = 251;
constexpr int32_t kAssertFlag = 1;

void ReportFailedStep(int32_t line) {
  ReportHostAssert(__FILE__, line, "err == AAX_SUCCESS", kAssertFlag);
}

// Stem formats by channel count; every other count has none.
struct ChannelStem {
  int nChans;
  uint32_t stemFormat;
};
constexpr ChannelStem kChannelStems[] = {
    {1, AAX_eStemFormat_Mono}, {2, AAX_eStemFormat_Stereo},
    {3, 0x00020003u},          {4, 0x000E0004u},
    {5, 0x00050005u},          {6, 0x00060006u},
    {7, 0x000B0007u},          {8, 0x000C0008u},
    {9, 0x00120009u},          {10, 0x000D000Au},
    {16, 0x00130010u},
};

AAX_EStemFormat StemFormatForChannels(int nChans) {
  for (const ChannelStem& entry : kChannelStems)
    if (entry.nChans == nChans) return static_cast<AAX_EStemFormat>(entry.stemFormat);
  return AAX_eStemFormat_None;
}

}  // namespace

AAX_EStemFormat StemFormatForBus(const iplug::IOConfig& config, iplug::ERoute direction,
                                 int busIndex) {
  const iplug::IBusInfo* bus = config.GetBusInfo(direction, busIndex);
  return bus ? StemFormatForChannels(bus->mNChans) : AAX_eStemFormat_None;
}

void FillSetupInfo(const iplug::IOConfig& config, AAX_CTypeID nativeTypeId,
                   AAX_CTypeID audioSuiteTypeId, SetupInfo& setupInfo, AuxStemNameTexts& auxNames) {
  setupInfo.mMainInputStemFormat = StemFormatForBus(config, iplug::kInput, 0);
  setupInfo.mMainOutputStemFormat = StemFormatForBus(config, iplug::kOutput, 0);

  setupInfo.mNumAuxOutputStems = std::max(config.NBuses(iplug::kOutput) - 1, 0);
  // The record holds at most kMaxAuxOutputStems entries; a larger count stays in
  // mNumAuxOutputStems for the registration to report.
  for (int i = 0; i < setupInfo.mNumAuxOutputStems && i < kMaxAuxOutputStems; ++i) {
    setupInfo.mAuxStemFormats[i] = StemFormatForBus(config, iplug::kOutput, i + 1);
    std::snprintf(auxNames[i].data(), auxNames[i].size(), "Output %i", i + 2);
    setupInfo.mAuxStemNames[i] = auxNames[i].data();
  }

  setupInfo.mMakerTag = kMakerTag;
  setupInfo.mProductTag = kProductTag;
  setupInfo.mNativeTypeTag = nativeTypeId;
  setupInfo.mAudioSuiteTypeTag = audioSuiteTypeId;

  setupInfo.mProperty60Value = true;
  setupInfo.mInputMidiWanted = false;
  setupInfo.mInputMidiName = kMidiNodeName;
  setupInfo.mInputMidiMask = kMidiNodeMask;
  setupInfo.mOutputMidiWanted = false;
  setupInfo.mOutputMidiName = kMidiNodeName;
  setupInfo.mOutputMidiMask = kMidiNodeMask;
  setupInfo.mTransportWanted = true;
  setupInfo.mProperty56Value = 0;
}

AAX_Result DescribeEffectWith(AAX_ICollection* collection, const char* productName,
                              const char* channelIOText) {
  AAX_IEffectDescriptor* const descriptor = collection->CreateDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = AAX_SUCCESS;

  // Names: each line up to the next "\n" is one effect name (counted) and one package name (not
  // counted), until an empty line or the end of the text.
  const std::string name(productName);
  for (size_t start = 0;;) {
    const size_t end = name.find('\n', start);
    const std::string line = name.substr(start, end == std::string::npos ? end : end - start);
    if (line.empty()) break;
    err |= descriptor->AppendName(line.c_str());
    collection->AppendPackageName(line.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }

  err |= descriptor->AppendCategory(kCategory);

  std::vector<std::unique_ptr<iplug::IOConfig>> configs;
  int maxNInChans = 0;
  int maxNOutChans = 0;
  int maxNInBuses = 0;
  int maxNOutBuses = 0;
  iplug::IPlugProcessor::ParseIOConfigs(channelIOText, configs, maxNInChans, maxNOutChans,
                                        maxNInBuses, maxNOutBuses);

  // One algorithm per configuration. When some configuration has more than one input bus, only
  // the single-input-bus configurations are registered, each with a side-chain input. The report
  // tests the folded result, so after a failure every later algorithm reports too. Only
  // std::size(kTypeIds) configurations can be registered.
  const bool sideChain = maxNInBuses > 1;
  const int32_t reportLine = sideChain ? kLineSideChainAlgorithm : kLineAlgorithm;
  size_t registered = 0;
  for (const std::unique_ptr<iplug::IOConfig>& config : configs) {
    if (sideChain && config->NBuses(iplug::kInput) != 1) continue;
    if (registered == std::size(kTypeIds)) break;
    SetupInfo setupInfo;
    AuxStemNameTexts auxNames{};
    FillSetupInfo(*config, kTypeIds[registered].native, kTypeIds[registered].audioSuite, setupInfo,
                  auxNames);
    if (sideChain) setupInfo.mSecondInputWanted = true;
    err |= RegisterAlgorithmConfig(descriptor, setupInfo);
    ++registered;
    if (err != AAX_SUCCESS) ReportFailedStep(reportLine);
  }

  err |= descriptor->AttachCreateProc(&iplug::IPlugAAX::CreateEffectObject,
                                      kAAX_ProcPtrID_Create_EffectParameters);
  err |= descriptor->AttachCreateProc(&iplug::AAX_CEffectGUI_IPLUG::CreateGuiObject,
                                      kAAX_ProcPtrID_Create_EffectGUI);

  if (err != AAX_SUCCESS) {
    ReportFailedStep(kLineRegistration);
  } else {
    err = collection->RegisterEffect(kEffectID, descriptor);
    if (err != AAX_SUCCESS) ReportFailedStep(kLineRegistration);
  }

  collection->SetMakerName(kMakerDisplayName);
  collection->SetPackageVersionNumber(kPackageVersion);
  return err;
}

// [the host thread that calls ACFRegisterPlugin]
AAX_Result DescribeEffect(AAX_ICollection* collection) {
  return DescribeEffectWith(collection, kProductName, kChannelIOText);
}
