// The saved state: save, restore and comparison of the StateChunk payload.

#include "StateChunk.h"

#include <cmath>
#include <cstddef>
#include <exception>

#include "KORVO.h"

namespace {

constexpr int kStateChunkSize = static_cast<int>(sizeof(StateChunk));
constexpr int kSavedParamsOffset = static_cast<int>(offsetof(StateChunk, mSavedParams));

// A payload is whole when all of its kStateChunkSize bytes from startPos lie in the buffer
// (startPos >= 0) and none of its parameter values is a NaN. Only a whole payload is applied: a
// shorter one would leave the parameters from the first missing value on at a mix of zeros and old
// values that nobody saved, and a NaN has no constrained form. (The values are read one by one: in
// the packed layout they are not 8-byte aligned.)
bool IsWholeStateChunk(const iplug::ChunkBuffer& chunk, int startPos) {
  if (startPos < 0 || chunk.Size() - startPos < kStateChunkSize) return false;
  for (int i = 0; i < kParamCount; ++i) {
    double value = 0.0;
    chunk.Get(&value, startPos + kSavedParamsOffset + static_cast<int>(sizeof(double)) * i);
    if (std::isnan(value)) return false;
  }
  return true;
}

}  // namespace

// [host thread] Appending can fail only when the buffer cannot grow (memory exhausted, or the used
// size would pass the 32-bit count); the wrapper then treats the save as failed rather than let the
// exception reach the host.
bool KORVO::WriteStateChunk(iplug::ChunkBuffer& chunk) const {
  try {
    WriteEditorState(chunk);
    SerializeParams(chunk);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// [host thread] Validation comes first, so that the bounded reads of the two framework steps below
// always succeed: ReadEditorState yields startPos + kSavedParamsOffset and UnserializeParams
// startPos + kStateChunkSize.
int KORVO::ReadStateChunk(const iplug::ChunkBuffer& chunk, int startPos) {
  if (!IsWholeStateChunk(chunk, startPos)) return -1;
  const int paramsPos = ReadEditorState(chunk, startPos);
  return UnserializeParams(chunk, paramsPos);
}

// [host thread] The wrapper hands over only the payload pointer; the payload size comes from the
// host's chunk record that holds the payload (iplug::IPlugAAX::StoredPayloadSize: the record's
// fSize, which precedes the payload in the record). The parameter values then are compared by the
// framework's comparison, from the first of them on.
bool KORVO::MatchesStateChunk(const uint8_t* storedPayload, int startPos) const {
  if (storedPayload == nullptr || startPos < 0) return false;
  const int64_t size = iplug::IPlugAAX::StoredPayloadSize(storedPayload);
  if (size - startPos < kStateChunkSize) return false;
  return iplug::IPlugAPIBase::MatchesStateChunk(storedPayload, startPos + kSavedParamsOffset);
}
