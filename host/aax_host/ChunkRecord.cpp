/*
 * Builds chunk records in 8-byte-aligned storage: a header, room for capacity payload bytes, then
 * guard bytes set to a fixed pattern. Payload reads back at most the room, whatever fSize says.
 * GuardIntact reports whether any byte past the room changed.
 */
#include "ChunkRecord.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "HostError.h"

namespace korvo_host {

namespace {

// At least as many as the record type has beyond its header.
constexpr size_t kGuardBytes = 64;
// This keeps the whole AAX_SPlugInChunk inside the storage even at capacity 0, so Get() never
// reaches past it.
static_assert(kAAX_PlugInChunkHeaderSize + kGuardBytes >= sizeof(AAX_SPlugInChunk));
constexpr unsigned char kGuardByte = 0xA5;

}  // namespace

int32_t ChunkRecord::RecordSize(uint64_t bytes) {
  // The size is checked as a 64-bit value before the cast, so an oversized payload cannot wrap
  // into a small or negative size.
  if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw HostError("a chunk payload of " + std::to_string(bytes) +
                    " bytes is larger than a chunk record can state (" +
                    std::to_string(std::numeric_limits<int32_t>::max()) + " bytes)");
  return static_cast<int32_t>(bytes);
}

ChunkRecord::ChunkRecord(int32_t capacity) : mCapacity(capacity) {
  const size_t bytes = RoomEnd() + kGuardBytes;
  // The storage is rounded up to whole 8-byte words. For example, header, 5 payload bytes and 64
  // guard bytes give a total that rounds up to the next multiple of 8.
  mStorage.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  // The guard pattern also covers the rounding padding, up to the very end of the storage.
  std::memset(Bytes() + RoomEnd(), kGuardByte, mStorage.size() * sizeof(uint64_t) - RoomEnd());
  Get()->fSize = capacity;
}

size_t ChunkRecord::RoomEnd() const {
  // A negative capacity gives no room, while fSize still states the negative value.
  return kAAX_PlugInChunkHeaderSize + static_cast<size_t>(std::max(mCapacity, 0));
}

ChunkRecord ChunkRecord::Holding(AAX_CTypeID id, const std::vector<uint8_t>& payload) {
  return Holding(id, payload, RecordSize(payload.size()));
}

ChunkRecord ChunkRecord::Holding(AAX_CTypeID id, const std::vector<uint8_t>& payload,
                                 int32_t statedSize) {
  // The room comes from the actual payload size, not statedSize. A record can therefore state a
  // size other than what it holds while its room still matches the bytes copied.
  ChunkRecord record(RecordSize(payload.size()));
  std::copy(payload.begin(), payload.end(), record.Bytes() + kAAX_PlugInChunkHeaderSize);
  record.Get()->fSize = statedSize;
  record.Get()->fChunkID = id;
  return record;
}

std::vector<uint8_t> ChunkRecord::Payload() const {
  // fSize 100 with capacity 40 yields 40 bytes, and fSize -3 yields none.
  const int32_t size = std::clamp(Get()->fSize, 0, std::max(mCapacity, 0));
  const unsigned char* begin = Bytes() + kAAX_PlugInChunkHeaderSize;
  return std::vector<uint8_t>(begin, begin + size);
}

bool ChunkRecord::GuardIntact() const {
  const unsigned char* end = Bytes() + mStorage.size() * sizeof(uint64_t);
  return std::all_of(Bytes() + RoomEnd(), end, [](unsigned char b) { return b == kGuardByte; });
}

}  // namespace korvo_host
