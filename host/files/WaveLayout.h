#pragma once
// The chunk layout of a RIFF WAVE file, or of an RF64 one (whose ds64 chunk holds the sizes that
// do not fit in 32 bits): the chunks up to the data chunk, what the fmt chunk says of the samples,
// and where the samples start and how many bytes of them the header claims. It is read by
// position through the caller's reader, chunk header by chunk header, so that an input of any
// length and an output being prepared are read alike; and it knows the one change korvo makes to
// a header libsndfile wrote.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvo_host {

// Reads up to `size` bytes at `offset` into `data`: the count read, fewer only at the end of the
// bytes, or -1 on an error (whose reason the reader keeps for its caller).
using ReadAtFunction = std::function<int64_t(void* data, size_t size, uint64_t offset)>;

struct WaveChunk {
  uint64_t at = 0;    // the offset of its header (the identifier and the size field)
  uint32_t size = 0;  // the size its header gives
};

// What a reader and the header patch need of the chunks before the samples. A file may hold any
// number of chunks, so only these are kept as they are passed.
struct WaveLayout {
  bool rf64 = false;
  // The fmt chunk, the last one of 16 bytes or more before the data chunk, and its fields.
  WaveChunk fmt;
  int formatTag = 0;
  int channels = 0;
  int bitsPerSample = 0;
  // The first PAD chunk of 2 bytes or more before the data chunk.
  std::optional<WaveChunk> pad;
  WaveChunk data;
  // The bytes of samples the header claims: the data chunk's size, or in an RF64 file the ds64
  // chunk's; none where the size is 0 or 0xFFFFFFFF without a ds64 chunk, as writers to a pipe
  // leave it when they cannot know the length.
  std::optional<uint64_t> dataSize;

  // The offset of the first sample, just after the data chunk's header.
  uint64_t DataAt() const { return data.at + 8; }
};

// The layout of the file that `read` reads; none for any other file, for one whose data chunk
// does not follow a fmt chunk, and for one that ends (or whose read fails) before its data chunk.
std::optional<WaveLayout> ReadWaveLayout(const ReadAtFunction& read);

// Bytes to write at an offset of a file.
struct HeaderPatch {
  uint64_t at = 0;
  std::vector<unsigned char> bytes;
};

// libsndfile writes the fmt chunk of a float WAV file in 16 bytes, without the size field of its
// extension (cbSize) that every format but integer PCM carries; readers such as sox warn about it.
// Its header also holds a PAD chunk before the data, so the field fits in place: the patch makes
// the fmt chunk 18 bytes with cbSize 0 and the PAD chunk 2 bytes shorter, and leaves the data
// where it is. None for a header of any other layout (or one whose read fails).
std::optional<HeaderPatch> FloatFmtCompletion(const WaveLayout& layout, const ReadAtFunction& read);

}  // namespace korvo_host
