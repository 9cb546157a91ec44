#pragma once
// The record in which a chunk of saved state travels between host and effect instance: a 56-byte
// header followed by the payload. fSize is the payload size in bytes, fChunkID the chunk's
// four-character identifier, fData the payload's first byte; the record is allocated by the host
// with AAX_PlugInChunkRecordSize bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "AAX.h"

struct AAX_SPlugInChunk {
  int32_t fSize;     // payload bytes
  int32_t fVersion;  // the plug-in's own version mark; the host stores it unchanged
  AAX_CTypeID fManufacturerID;
  AAX_CTypeID fProductID;
  AAX_CTypeID fPlugInID;
  AAX_CTypeID fChunkID;
  unsigned char fName[32];  // the chunk's display name, null-terminated
  char fData[1];            // first of fSize payload bytes
};

inline constexpr size_t kAAX_PlugInChunkHeaderSize = 56;

static_assert(offsetof(AAX_SPlugInChunk, fSize) == 0);
static_assert(offsetof(AAX_SPlugInChunk, fChunkID) == 20);
static_assert(offsetof(AAX_SPlugInChunk, fData) == kAAX_PlugInChunkHeaderSize);

// Bytes a host allocates for a record holding `payloadSize` payload bytes (never less than the
// record type itself).
constexpr size_t AAX_PlugInChunkRecordSize(size_t payloadSize) {
  return std::max(sizeof(AAX_SPlugInChunk), kAAX_PlugInChunkHeaderSize + payloadSize);
}
