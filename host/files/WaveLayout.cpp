#include "WaveLayout.h"

#include <cstring>

namespace korvo_host {

namespace {

// The fields of a fmt chunk that the layout keeps lie in its first kFmtFields bytes (format tag,
// channels, rate, byte rate, block alignment, bits per sample); a chunk of other formats follows
// them with the extension's size field, cbSize.
constexpr uint32_t kFmtFields = 16;
constexpr uint32_t kCbSizeBytes = 2;
constexpr int kFloatFormatTag = 3;  // WAVE_FORMAT_IEEE_FLOAT
constexpr uint32_t kNoSize = 0xFFFFFFFFu;

uint64_t LittleEndian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void PutLittleEndian(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool ReadWhole(const ReadAtFunction& read, void* data, size_t size, uint64_t offset) {
  return read(data, size, offset) == static_cast<int64_t>(size);
}

}  // namespace

std::optional<WaveLayout> ReadWaveLayout(const ReadAtFunction& read) {
  unsigned char riff[12];
  if (!ReadWhole(read, riff, sizeof riff, 0) || std::memcmp(riff + 8, "WAVE", 4) != 0) return {};
  WaveLayout layout;
  layout.rf64 = std::memcmp(riff, "RF64", 4) == 0;
  if (!layout.rf64 && std::memcmp(riff, "RIFF", 4) != 0) return {};
  bool haveFmt = false;
  std::optional<uint64_t> ds64DataSize;
  for (uint64_t at = sizeof riff;;) {
    unsigned char header[8];
    if (!ReadWhole(read, header, sizeof header, at)) return {};
    const WaveChunk chunk{at, static_cast<uint32_t>(LittleEndian(header + 4, 4))};
    const auto is = [&](const char* id) { return std::memcmp(header, id, 4) == 0; };
    if (is("data")) {
      if (!haveFmt) return {};
      layout.data = chunk;
      if (ds64DataSize)
        layout.dataSize = ds64DataSize;
      else if (chunk.size != 0 && chunk.size != kNoSize)
        layout.dataSize = chunk.size;
      return layout;
    }
    if (is("fmt ") && chunk.size >= kFmtFields) {
      unsigned char format[kFmtFields];
      if (!ReadWhole(read, format, sizeof format, at + 8)) return {};
      layout.fmt = chunk;
      layout.formatTag = static_cast<int>(LittleEndian(format, 2));
      layout.channels = static_cast<int>(LittleEndian(format + 2, 2));
      layout.bitsPerSample = static_cast<int>(LittleEndian(format + 14, 2));
      haveFmt = true;
    } else if (is("PAD ") && chunk.size >= kCbSizeBytes && !layout.pad) {
      layout.pad = chunk;
    } else if (layout.rf64 && is("ds64") && chunk.size >= 16) {
      // The RIFF size, then the data size, each of 8 bytes.
      unsigned char sizes[16];
      if (!ReadWhole(read, sizes, sizeof sizes, at + 8)) return {};
      ds64DataSize = LittleEndian(sizes + 8, 8);
    }
    at += 8 + uint64_t{chunk.size} + (chunk.size & 1);
  }
}

std::optional<HeaderPatch> FloatFmtCompletion(const WaveLayout& layout,
                                              const ReadAtFunction& read) {
  constexpr uint64_t kFirstChunk = 12;
  const WaveChunk& fmt = layout.fmt;
  if (layout.rf64 || fmt.at != kFirstChunk || fmt.size != kFmtFields ||
      layout.formatTag != kFloatFormatTag || !layout.pad || layout.pad->at < fmt.at + 8 + fmt.size)
    return {};
  // The fmt chunk's fields and the chunks after it, up to the PAD chunk, move up by cbSize's
  // bytes; the PAD chunk's header follows them, and its contents shrink by as much.
  const WaveChunk& pad = *layout.pad;
  const uint64_t movedAt = fmt.at + 8;
  const size_t moved = static_cast<size_t>(pad.at - movedAt);
  HeaderPatch patch;
  patch.at = fmt.at + 4;
  patch.bytes.assign(static_cast<size_t>(pad.at + 8 + pad.size - patch.at), 0);
  unsigned char* bytes = patch.bytes.data();
  PutLittleEndian(bytes, kFmtFields + kCbSizeBytes);
  if (!ReadWhole(read, bytes + 4, moved, movedAt)) return {};
  // Moved up past cbSize, which stays 0.
  std::memmove(bytes + 4 + kFmtFields + kCbSizeBytes, bytes + 4 + kFmtFields, moved - kFmtFields);
  std::memset(bytes + 4 + kFmtFields, 0, kCbSizeBytes);
  unsigned char* padHeader = bytes + 4 + moved + kCbSizeBytes;
  constexpr unsigned char kPadId[] = {'P', 'A', 'D', ' '};
  std::memcpy(padHeader, kPadId, sizeof kPadId);
  PutLittleEndian(padHeader + 4, pad.size - kCbSizeBytes);
  return patch;
}

}  // namespace korvo_host
