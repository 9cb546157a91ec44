/*
 * Turns a SetupInfo record into one AAX algorithm registration. Defaults come from the SetupInfo
 * constructor. RegisterAlgorithmConfig adds the context fields in number order, taking a MIDI node
 * or a reserved placeholder from AddMIDINodeOrPlaceholder, then the auxiliary stems, the property
 * map and the render procedure. Each host result is assigned to an AAX_CheckedResult, which throws
 * on a failing result, so registration stops at the first failure. Inconsistent record values are
 * only reported through ReportAssert; the function then clamps or omits the affected entries and
 * goes on.
 */
#include "IPlugAAX_Parameters.h"

#include <algorithm>

#include "AAX_Exception.h"
#include "AAX_HostServices.h"
#include "IPlugAAX.h"

// Each 0xFFFF mask has 16 bits set, one per MIDI channel.
SetupInfo::SetupInfo()
    : mGlobalMidiWanted(false),
      mGlobalMidiName("GlobalMIDI"),
      mGlobalMidiMask(0xFFFF),
      mInputMidiWanted(false),
      mInputMidiName("InputMIDI"),
      mInputMidiMask(0xFFFF),
      mNumAdditionalInputMIDINodes(0),
      mOutputMidiWanted(false),
      mOutputMidiName("OutputMIDI"),
      mOutputMidiMask(0xFFFF),
      mTransportWanted(false),
      mMeterCount(0),
      mMeterIds(nullptr),
      mNumAuxOutputStems(0),
      mAuxStemNames{},
      mAuxStemFormats{},
      mHybridInputStemFormat(AAX_eStemFormat_None),
      mHybridOutputStemFormat(AAX_eStemFormat_None),
      mMainInputStemFormat(AAX_eStemFormat_Mono),
      mMainOutputStemFormat(AAX_eStemFormat_Mono),
      mProperty151Wanted(false),
      mProperty60Value(true),
      mSecondInputWanted(false),
      mMakerTag(kAAXTagNone),
      mProductTag(kAAXTagNone),
      mNativeTypeTag(kAAXTagNone),
      mAudioSuiteTypeTag(kAAXTagNone),
      mProperty304Kept(true),
      mProperty56Value(0) {
  // The value-initialized format array is refilled here, so all 32 auxiliary stems default to mono
  // while their names stay null.
  mAuxStemFormats.fill(AAX_eStemFormat_Mono);
}

namespace {

// The assertion reports name fixed lines of this unit: the hosts' assertion logs key on them, so
// they are constants and not __LINE__ (which would move with every edit above them).
constexpr int32_t kLineAdditionalMIDINodes = 148;
constexpr int32_t kLineAuxOutputStems = 178;
constexpr int32_t kLineHybridStemFormats = 200;
constexpr int32_t kAssertFlag = 1;

// Sends this file's name, the fixed line and flag 1 to the host's assertion log.
void ReportAssert(int32_t line, const char* condition) {
  ReportHostAssert(__FILE__, line, condition, kAssertFlag);
}

// A field that is either the requested MIDI node or a placeholder.
void AddMIDINodeOrPlaceholder(AAX_IComponentDescriptor& component, AAX_CFieldIndex field,
                              bool wanted, AAX_EMIDINodeType kind, const char* name,
                              uint32_t mask) {
  // Either branch occupies the field number, so later fields keep their numbers. A failing host
  // call throws when it is assigned to checked.
  AAX_CheckedResult checked;
  if (wanted)
    checked = component.AddMIDINode(field, kind, name, mask);
  else
    checked = component.AddReservedField(field);
}

}  // namespace

AAX_Result RegisterAlgorithmConfig(AAX_IEffectDescriptor* descriptor, const SetupInfo& setupInfo) {
  // For a null descriptor, the assignment throws before the descriptor is used.
  AAX_CheckedResult checked = descriptor ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
  AAX_IComponentDescriptor* const component = descriptor->NewComponentDescriptor();
  // For a null component, the assignment throws here as well.
  checked = component ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;

  // Fields 0..3: what every algorithm has.
  checked = component->AddAudioIn(kAAXField_AudioIn);
  // Fields must be added in number order; the header's field table depends on it.
  checked = component->AddAudioOut(kAAXField_AudioOut);
  checked = component->AddAudioBufferLength(kAAXField_BufferLength);
  checked = component->AddSampleRate(kAAXField_SampleRate);

  // Fields 4..7: the MIDI nodes; the transport node has a fixed name and takes every channel.
  AddMIDINodeOrPlaceholder(*component, kAAXField_InputMIDI, setupInfo.mInputMidiWanted,
                           AAX_eMIDINodeType_LocalInput, setupInfo.mInputMidiName,
                           setupInfo.mInputMidiMask);
  AddMIDINodeOrPlaceholder(*component, kAAXField_OutputMIDI, setupInfo.mOutputMidiWanted,
                           AAX_eMIDINodeType_LocalOutput, setupInfo.mOutputMidiName,
                           setupInfo.mOutputMidiMask);
  AddMIDINodeOrPlaceholder(*component, kAAXField_GlobalMIDI, setupInfo.mGlobalMidiWanted,
                           AAX_eMIDINodeType_Global, setupInfo.mGlobalMidiName,
                           setupInfo.mGlobalMidiMask);
  // The transport node always uses this fixed name and all 16 channels, whatever the record holds.
  AddMIDINodeOrPlaceholder(*component, kAAXField_Transport, setupInfo.mTransportWanted,
                           AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);

  // Fields 8..22: the first mNumAdditionalInputMIDINodes are input nodes named and masked like
  // the input node, the rest placeholders.
  if (setupInfo.mNumAdditionalInputMIDINodes > kMaxAdditionalMIDINodes)
    ReportAssert(kLineAdditionalMIDINodes,
                 "setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes");
  // Always adds exactly 15 fields. For example, mNumAdditionalInputMIDINodes = 3 makes fields 8, 9
  // and 10 input nodes and 11 to 22 placeholders. A value above 15 is reported and still yields 15
  // nodes; zero or a negative value yields only placeholders.
  for (int32_t i = 0; i < kMaxAdditionalMIDINodes; ++i)
    AddMIDINodeOrPlaceholder(
        *component, kAAXField_FirstAdditionalMIDI + i, i < setupInfo.mNumAdditionalInputMIDINodes,
        AAX_eMIDINodeType_LocalInput, setupInfo.mInputMidiName, setupInfo.mInputMidiMask);

  checked = component->AddPrivateData(kAAXField_PrivateData, kAAXPrivateDataSize);
  // A meter count of zero or less keeps field 24 as a reserved placeholder.
  if (setupInfo.mMeterCount > 0)
    checked = component->AddMeters(kAAXField_Meters, setupInfo.mMeterIds,
                                   static_cast<uint32_t>(setupInfo.mMeterCount));
  else
    checked = component->AddReservedField(kAAXField_Meters);
  checked = component->AddDataInPort(kAAXField_DataInPort, kAAXDataInPortSize);
  // Field 26 is the only field that is left out entirely when not requested.
  if (setupInfo.mSecondInputWanted) checked = component->AddSideChainIn(kAAXField_SideChainIn);

  // Auxiliary output stems, in entry order; the record holds at most kMaxAuxOutputStems.
  if (setupInfo.mNumAuxOutputStems > kMaxAuxOutputStems)
    ReportAssert(kLineAuxOutputStems, "setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems");
  // Example: 40 requested stems are reported, then only the first 32 are added; a negative count
  // adds none. Every stem is attached to the audio-output field.
  const int32_t auxStems = std::min(setupInfo.mNumAuxOutputStems, kMaxAuxOutputStems);
  for (int32_t i = 0; i < auxStems; ++i)
    checked = component->AddAuxOutputStem(kAAXField_AudioOut, setupInfo.mAuxStemFormats[i],
                                          setupInfo.mAuxStemNames[i]);

  // Host properties (their meaning by number is the host's).
  AAX_IPropertyMap* const properties = component->NewPropertyMap();
  // A missing property map throws here, like a missing component.
  checked = properties ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
  if (setupInfo.mTransportWanted) checked = properties->AddProperty(306, 1);
  const bool hybridInput = setupInfo.mHybridInputStemFormat != AAX_eStemFormat_None;
  const bool hybridOutput = setupInfo.mHybridOutputStemFormat != AAX_eStemFormat_None;
  // If exactly one hybrid format is set, the mismatch is reported and neither hybrid property is
  // added.
  if (hybridInput != hybridOutput)
    ReportAssert(kLineHybridStemFormats,
                 "(AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) == "
                 "(AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat)");
  if (hybridInput && hybridOutput) {
    checked = properties->AddProperty(91, static_cast<int32_t>(setupInfo.mHybridInputStemFormat));
    checked = properties->AddProperty(90, static_cast<int32_t>(setupInfo.mHybridOutputStemFormat));
  }
  checked = properties->AddProperty(51, static_cast<int32_t>(setupInfo.mMainInputStemFormat));
  checked = properties->AddProperty(52, static_cast<int32_t>(setupInfo.mMainOutputStemFormat));
  if (setupInfo.mProperty151Wanted) checked = properties->AddProperty(151, 1);
  checked = properties->AddProperty(60, setupInfo.mProperty60Value ? 1 : 0);
  if (setupInfo.mSecondInputWanted) checked = properties->AddProperty(116, 1);
  checked = properties->AddProperty(11, static_cast<int32_t>(setupInfo.mMakerTag));
  checked = properties->AddProperty(12, static_cast<int32_t>(setupInfo.mProductTag));
  checked = properties->AddProperty(13, static_cast<int32_t>(setupInfo.mNativeTypeTag));
  // The AudioSuite tag is written only when it differs from "none"; the other three tags are
  // always written.
  if (setupInfo.mAudioSuiteTypeTag != kAAXTagNone)
    checked = properties->AddProperty(14, static_cast<int32_t>(setupInfo.mAudioSuiteTypeTag));
  if (!setupInfo.mProperty304Kept) checked = properties->AddProperty(304, 0);
  checked = properties->AddProperty(56, setupInfo.mProperty56Value);
  checked = properties->AddProperty(300, 1);

  // The property map must be complete before this call, because it is passed along with the render
  // procedure.
  checked =
      component->AddProcessProc_Native(&iplug::AAX_CIPlugParameters::RenderProcedure, properties);
  checked = descriptor->AddComponent(component);
  // By this point checked can only hold success, because any failure has already thrown.
  return checked;
}
