// The chunk layout of a WAV header: RIFF and RF64 (with the ds64 chunk's sizes beyond 4 GiB), the
// fmt fields, the data chunk's offset and claimed size, and headers that have no layout; and the
// patch that gives libsndfile's float fmt chunk its cbSize field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "WaveLayout.h"

namespace {

using korvo_host::ReadAtFunction;
using korvo_host::WaveLayout;

std::string Field(uint64_t value, int bytes) {
  std::string field;
  for (int i = 0; i < bytes; ++i) field += static_cast<char>(value >> (8 * i) & 0xFF);
  return field;
}

std::string Chunk(const std::string& id, const std::string& contents) {
  std::string chunk = id + Field(contents.size(), 4) + contents;
  if (contents.size() % 2 != 0) chunk += '\0';
  return chunk;
}

// A fmt chunk's 16 bytes of fields.
std::string FmtFields(int tag, int channels, int bits) {
  const int align = channels * ((bits + 7) / 8);
  return Field(tag, 2) + Field(channels, 2) + Field(48000, 4) + Field(48000 * align, 4) +
         Field(align, 2) + Field(bits, 2);
}

std::string DataHeader(uint32_t size) {
  return "data" + Field(size, 4);
}

ReadAtFunction Reader(const std::string& bytes) {
  return [&bytes](void* data, size_t size, uint64_t offset) -> int64_t {
    if (offset >= bytes.size()) return 0;
    const size_t count = std::min<size_t>(size, bytes.size() - offset);
    std::memcpy(data, bytes.data() + offset, count);
    return static_cast<int64_t>(count);
  };
}

TEST(WaveLayout, ReadsTheChunksBeforeTheSamples) {
  const std::string fmt = Chunk("fmt ", FmtFields(1, 2, 24));
  const std::string ds64 = Chunk("ds64", Field(9'000'000'000, 8) + Field(8'999'999'000, 8) +
                                             Field(1'499'999'833, 8) + Field(0, 4));
  struct LayoutCase {
    const char* what;
    std::string bytes;
    bool rf64;
    uint64_t dataAt;
    std::optional<uint64_t> dataSize;
  };
  const LayoutCase cases[] = {
      {"RIFF", "RIFF" + Field(0, 4) + "WAVE" + fmt + DataHeader(6000), false, 44, 6000},
      {"an odd chunk and its pad byte before fmt",
       "RIFFxxxxWAVE" + Chunk("LIST", "abc") + fmt + DataHeader(6000), false, 56, 6000},
      {"data size 0", "RIFFxxxxWAVE" + fmt + DataHeader(0), false, 44, std::nullopt},
      {"data size 0xFFFFFFFF", "RIFFxxxxWAVE" + fmt + DataHeader(0xFFFFFFFF), false, 44,
       std::nullopt},
      {"RF64 with the sizes in ds64",
       "RF64" + Field(0xFFFFFFFF, 4) + "WAVE" + ds64 + fmt + DataHeader(0xFFFFFFFF), true, 80,
       8'999'999'000},
      {"RF64 without ds64", "RF64xxxxWAVE" + fmt + DataHeader(0xFFFFFFFF), true, 44, std::nullopt},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WaveLayout> layout = korvo_host::ReadWaveLayout(Reader(c.bytes));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rf64, c.rf64);
    EXPECT_EQ(layout->formatTag, 1);
    EXPECT_EQ(layout->channels, 2);
    EXPECT_EQ(layout->bitsPerSample, 24);
    EXPECT_EQ(layout->DataAt(), c.dataAt);
    EXPECT_EQ(layout->dataSize, c.dataSize);
  }
}

TEST(WaveLayout, AHeaderWithoutFmtBeforeDataHasNone) {
  const std::string fmt = Chunk("fmt ", FmtFields(3, 1, 32));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no WAVE", "RIFFxxxxAVI " + fmt + DataHeader(8)},
      {"another container", "FORMxxxxWAVE" + fmt + DataHeader(8)},
      {"data before fmt", "RIFFxxxxWAVE" + DataHeader(0) + fmt},
      {"a fmt chunk too short", "RIFFxxxxWAVE" + Chunk("fmt ", "0123456789abcd") + DataHeader(8)},
      {"cut before data", "RIFFxxxxWAVE" + fmt + "da"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(korvo_host::ReadWaveLayout(Reader(c.bytes)));
  }
}

// libsndfile's header of a float WAV file, completed: fmt takes 18 bytes with cbSize 0, the PAD
// chunk 2 fewer, and every other byte (the fact chunk, the data) is as libsndfile wrote it.
TEST(WaveLayout, TheFloatFmtPatchAddsCbSizeInPlace) {
  const std::string fact = Chunk("fact", Field(3, 4));
  const std::string written = "RIFFxxxxWAVE" + Chunk("fmt ", FmtFields(3, 2, 32)) + fact +
                              Chunk("PAD ", std::string(14, '\0')) + DataHeader(24) +
                              std::string(24, '\x11');
  const std::optional<WaveLayout> layout = korvo_host::ReadWaveLayout(Reader(written));
  ASSERT_TRUE(layout);
  const auto patch = korvo_host::FloatFmtCompletion(*layout, Reader(written));
  ASSERT_TRUE(patch);
  std::string patched = written;
  patched.replace(patch->at, patch->bytes.size(),
                  std::string(patch->bytes.begin(), patch->bytes.end()));
  EXPECT_EQ(patched, "RIFFxxxxWAVE" + Chunk("fmt ", FmtFields(3, 2, 32) + Field(0, 2)) + fact +
                         Chunk("PAD ", std::string(12, '\0')) + DataHeader(24) +
                         std::string(24, '\x11'));

  // Another layout is left alone: integer PCM, or a header without room in a PAD chunk.
  for (const std::string& other :
       {"RIFFxxxxWAVE" + Chunk("fmt ", FmtFields(1, 2, 16)) + Chunk("PAD ", "ab") + DataHeader(0),
        "RIFFxxxxWAVE" + Chunk("fmt ", FmtFields(3, 2, 32)) + fact + DataHeader(0)}) {
    const std::optional<WaveLayout> otherLayout = korvo_host::ReadWaveLayout(Reader(other));
    ASSERT_TRUE(otherLayout);
    EXPECT_FALSE(korvo_host::FloatFmtCompletion(*otherLayout, Reader(other)));
  }
}

}  // namespace
