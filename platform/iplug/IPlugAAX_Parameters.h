#pragma once
// The framework's registration of one AAX algorithm: the SetupInfo record that describes it and
// RegisterAlgorithmConfig, which turns the record into a component descriptor with its render
// context fields, auxiliary output stems, host properties and the framework's render procedure.
//
// Render-context field numbers of every algorithm registered here (the framework's render
// procedure and the host rely on them):
//    0 audio inputs            1 audio outputs (auxiliary stems' channels follow the main ones)
//    2 buffer length           3 sample rate
//    4 input MIDI node         5 output MIDI node      6 global MIDI node     7 transport node
//    8..22 additional input MIDI nodes
//   23 private data, 8 bytes: the instance's AAX_CIPlugParameters*, written by ResetFieldData
//   24 meters                25 data-in port, 8 bytes
//   26 side-chain input, only when mSecondInputWanted
// A feature that is not requested keeps its number with a 4-byte reserved field (placeholder);
// field 26 alone is left out entirely.

#include <array>
#include <cstdint>

#include "AAX.h"
#include "AAX_ICollection.h"

inline constexpr int32_t kMaxAdditionalMIDINodes = 15;
inline constexpr int32_t kMaxAuxOutputStems = 32;

// Render-context field numbers (see above).
enum EAAXContextField : AAX_CFieldIndex {
  kAAXField_AudioIn = 0,
  kAAXField_AudioOut = 1,
  kAAXField_BufferLength = 2,
  kAAXField_SampleRate = 3,
  kAAXField_InputMIDI = 4,
  kAAXField_OutputMIDI = 5,
  kAAXField_GlobalMIDI = 6,
  kAAXField_Transport = 7,
  kAAXField_FirstAdditionalMIDI = 8,  // .. 8 + kMaxAdditionalMIDINodes - 1 = 22
  kAAXField_PrivateData = 23,
  kAAXField_Meters = 24,
  kAAXField_DataInPort = 25,
  kAAXField_SideChainIn = 26,
};
static_assert(kAAXField_FirstAdditionalMIDI + kMaxAdditionalMIDINodes == kAAXField_PrivateData);

// Sizes of the two fixed blocks: the private data holds one pointer.
inline constexpr int32_t kAAXPrivateDataSize = 8;
inline constexpr uint32_t kAAXDataInPortSize = 8;

// The four-character code "none": a tag that is not set.
inline constexpr AAX_CTypeID kAAXTagNone = AAX_FourCC("none");

// Describes one algorithm. The record owns none of its texts: each must stay valid until
// RegisterAlgorithmConfig has returned for it. The constructor sets the defaults noted per field.
struct SetupInfo {
  SetupInfo();

  bool mGlobalMidiWanted;                // false; true: field 6 is a global MIDI node
  const char* mGlobalMidiName;           // "GlobalMIDI"
  uint32_t mGlobalMidiMask;              // 0xFFFF
  bool mInputMidiWanted;                 // false; true: field 4 is an input MIDI node
  const char* mInputMidiName;            // "InputMIDI"; also names every additional input node
  uint32_t mInputMidiMask;               // 0xFFFF; also the mask of every additional input node
  int32_t mNumAdditionalInputMIDINodes;  // 0; at most kMaxAdditionalMIDINodes (fields 8..22)
  bool mOutputMidiWanted;                // false; true: field 5 is an output MIDI node
  const char* mOutputMidiName;           // "OutputMIDI"
  uint32_t mOutputMidiMask;              // 0xFFFF
  bool mTransportWanted;                 // false; true: field 7 is the transport node, property 306
  int32_t mMeterCount;                   // 0; above 0: field 24 holds that many meters
  const AAX_CTypeID* mMeterIds;          // null
  int32_t mNumAuxOutputStems;            // 0; at most kMaxAuxOutputStems
  std::array<const char*, kMaxAuxOutputStems> mAuxStemNames;        // all null
  std::array<AAX_EStemFormat, kMaxAuxOutputStems> mAuxStemFormats;  // all mono
  AAX_EStemFormat mHybridInputStemFormat;   // None; both hybrid formats set: property 91
  AAX_EStemFormat mHybridOutputStemFormat;  // None; both set: property 90
  AAX_EStemFormat mMainInputStemFormat;     // mono; property 51
  AAX_EStemFormat mMainOutputStemFormat;    // mono; property 52
  bool mProperty151Wanted;                  // false; true: property 151 = 1
  bool mProperty60Value;                    // true; property 60 = 1 or 0
  bool mSecondInputWanted;         // false; true: field 26 side-chain input, property 116 = 1
  AAX_CTypeID mMakerTag;           // "none"; property 11
  AAX_CTypeID mProductTag;         // "none"; property 12
  AAX_CTypeID mNativeTypeTag;      // "none"; property 13
  AAX_CTypeID mAudioSuiteTypeTag;  // "none"; property 14 only when set
  bool mProperty304Kept;           // true; false: property 304 = 0
  int32_t mProperty56Value;        // 0; property 56
};

// [the registration thread, inside DescribeEffect] Registers one algorithm on `descriptor`:
//  1. a new component descriptor;
//  2. the context fields 0 to 26 in field order (placeholders for what is not requested; field 26
//     only with mSecondInputWanted), then one auxiliary output stem on field 1 per entry;
//  3. a new property map with the record's host properties and 300 = 1;
//  4. the native render procedure iplug::AAX_CIPlugParameters::RenderProcedure with that map;
//  5. the component added to the effect.
// Every host call's result passes through AAX_CheckedResult: a failure throws
// AAX::Exception::ResultError with its code (-20004 when no component descriptor or property map
// is made), and what was added before it stays. Inconsistent records are reported through
// ReportHostAssert, flag 1, and registration goes on: more than 15 additional MIDI nodes (only 15
// are added), more than 32 auxiliary stems (only 32), exactly one hybrid format set (neither
// property). Returns AAX_SUCCESS whenever it returns.
AAX_Result RegisterAlgorithmConfig(AAX_IEffectDescriptor* descriptor, const SetupInfo& setupInfo);
