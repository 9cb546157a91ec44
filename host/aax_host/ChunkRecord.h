#pragma once
// A chunk record as the host allocates it: the header (kAAX_PlugInChunkHeaderSize) and room for a
// payload of the capacity the host chose, followed by guard bytes that show whether anything was
// written beyond the room. fSize starts at the capacity (the room the plug-in may fill) and
// fChunkID at 0.

#include <cstdint>
#include <vector>

#include "AAX_SPlugInChunk.h"

namespace korvo_host {

class ChunkRecord {
 public:
  // Room for capacity payload bytes (a negative capacity gives no room but states that size).
  explicit ChunkRecord(int32_t capacity);
  // The payload size a record states for that many bytes. Throws a HostError beyond the 32-bit
  // size field.
  static int32_t RecordSize(uint64_t bytes);
  // A record holding the payload, its size stated as statedSize (the payload's size by default).
  // Throws a HostError for a payload larger than a record can state.
  static ChunkRecord Holding(AAX_CTypeID id, const std::vector<uint8_t>& payload);
  static ChunkRecord Holding(AAX_CTypeID id, const std::vector<uint8_t>& payload,
                             int32_t statedSize);

  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(mStorage.data()); }
  const AAX_SPlugInChunk* Get() const {
    return reinterpret_cast<const AAX_SPlugInChunk*>(mStorage.data());
  }
  int32_t Capacity() const { return mCapacity; }
  // The first min(fSize, capacity) payload bytes (none for a negative fSize).
  std::vector<uint8_t> Payload() const;
  // No byte beyond the room was written.
  bool GuardIntact() const;

 private:
  unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(mStorage.data()); }
  const unsigned char* Bytes() const {
    return reinterpret_cast<const unsigned char*>(mStorage.data());
  }
  size_t RoomEnd() const;

  int32_t mCapacity;
  std::vector<uint64_t> mStorage;  // 8-byte aligned, as an allocator's block is
};

}  // namespace korvo_host
