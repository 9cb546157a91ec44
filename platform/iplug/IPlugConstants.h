#pragma once
// Constants and small types of the plug-in framework.

#include <cstdint>

namespace iplug {

// Where a parameter change came from.
enum EParamSource : int32_t {
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,
  kUI = 3,
  kEditor = 4,
  kDelegate = 5,
  kRecompile = 6,
  kUnknown = 7,
};

// Unit codes stored with a parameter. kUnitCustom is also the code of an unconfigured parameter.
enum EParamUnit : int32_t {
  kUnitPercentage = 0,
  kUnitSeconds = 1,
  kUnitMilliseconds = 2,
  kUnitSamples = 3,
  kUnitDB = 4,
  kUnitLinearGain = 5,
  kUnitPan = 6,
  kUnitPhase = 7,
  kUnitDegrees = 8,
  kUnitMeters = 9,
  kUnitRate = 10,
  kUnitRatio = 11,
  kUnitFrequency = 12,
  kUnitOctaves = 13,
  kUnitCents = 14,
  kUnitAbsCents = 15,
  kUnitSemitones = 16,
  kUnitMIDINote = 17,
  kUnitMIDICtrlNum = 18,
  kUnitBPM = 19,
  kUnitBeats = 20,
  kUnitCustom = 21,
};

// Texts the framework keeps in fixed fields (name, label, group), terminator included.
constexpr int kMaxParamNameLen = 32;
// Product and maker names.
constexpr int kMaxNameLen = 128;

// Packs a four-character code with its first character in the highest byte.
constexpr int32_t FourCharCode(const char (&code)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

}  // namespace iplug
