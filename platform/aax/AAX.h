#pragma once
// Basic types of the AAX interface that host and plug-in library share: result codes,
// four-character type identifiers, stem formats, create-procedure identifiers, trace priorities and
// the string interface through which texts come back across the boundary.

#include <cstdint>
#include <string>

// Result of every AAX operation: 0 is success, failures are negative codes.
using AAX_Result = int32_t;

enum AAX_EError : AAX_Result {
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
};

// Four-character type identifier, first character in the highest byte ('KRV1' = 0x4B525631).
using AAX_CTypeID = uint32_t;

constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5]) {
  return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}

// A boolean that crosses the interface as one byte: 0 false, 1 true.
using AAX_CBoolean = uint8_t;

// A host parameter's identifier: a null-terminated text.
using AAX_CParamID = const char*;

// The identifier that GetMasterBypassParameter names when a parameter with it exists.
inline constexpr const char* cDefaultMasterBypassID = "MasterBypassID";

// The host's sample rate, in single precision.
using AAX_CSampleRate = float;

// A stem format: the low 16 bits are the channel count, except for AAX_eStemFormat_None.
enum AAX_EStemFormat : uint32_t {
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = 0xFF9C0000,
};

constexpr int32_t AAX_STEM_FORMAT_CHANNEL_COUNT(uint32_t stemFormat) {
  return static_cast<int32_t>(stemFormat & 0xFFFFu);
}

// Identifier under which a create procedure is attached to an effect description.
using AAX_CProcPtrID = int32_t;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectParameters = 0;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectGUI = 1;

// Who asked for a parameter update that the host delivers.
enum AAX_EUpdateSource : int32_t {
  AAX_eUpdateSource_Unspecified = 0,
  AAX_eUpdateSource_Parameter = 1,
  AAX_eUpdateSource_Chunk = 2,
};

// Priority of a trace message sent to the host's trace service.
enum AAX_ETracePriorityHost : int32_t {
  AAX_eTracePriorityHost_Critical = 1,
  AAX_eTracePriorityHost_Normal = 3,
};

// A text handed back across the interface: the callee sets it, the caller owns the object.
class AAX_IString {
 public:
  virtual ~AAX_IString() = default;
  virtual void Set(const char* text) = 0;
  virtual const char* Get() const = 0;
};

// The plain string both sides use for AAX_IString out-parameters.
class AAX_CString final : public AAX_IString {
 public:
  AAX_CString() = default;
  explicit AAX_CString(const char* text) : mText(text ? text : "") {}
  void Set(const char* text) override { mText = text ? text : ""; }
  const char* Get() const override { return mText.c_str(); }
  const std::string& StdString() const { return mText; }

 private:
  std::string mText;
};
