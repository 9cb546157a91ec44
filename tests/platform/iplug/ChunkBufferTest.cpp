// The framework's chunk buffer: appends at the end, bounded reads that fail into -1.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "IPlugStructs.h"

namespace {

using iplug::ChunkBuffer;

TEST(ChunkBuffer, AppendsValuesAtTheEndInNativeOrder) {
  ChunkBuffer chunk;
  const int32_t width = 0x01020304;
  const float scale = 1.0f;
  const double value = -2.5;
  EXPECT_EQ(chunk.Put(&width), 4);
  EXPECT_EQ(chunk.Put(&scale), 8);
  EXPECT_EQ(chunk.Put(&value), 16);
  ASSERT_EQ(chunk.Size(), 16);
  const uint8_t expected[16] = {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0};
  EXPECT_EQ(std::memcmp(chunk.Data(), expected, sizeof expected), 0);

  EXPECT_EQ(chunk.PutBytes(expected, 0), 16);
  EXPECT_EQ(chunk.PutBytes(expected, -3), 16);
  chunk.Clear();
  EXPECT_EQ(chunk.Size(), 0);
}

// Growing past the 4096-byte steps of the heap block keeps every byte appended before.
TEST(ChunkBuffer, GrowthKeepsTheContents) {
  ChunkBuffer chunk;
  std::vector<uint8_t> expected;
  for (int i = 0; i < 3000; ++i) {
    const uint8_t piece[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0xA5};
    chunk.PutBytes(piece, 3);
    expected.insert(expected.end(), piece, piece + 3);
  }
  ASSERT_EQ(chunk.Size(), 9000);
  EXPECT_EQ(std::memcmp(chunk.Data(), expected.data(), expected.size()), 0);
}

// A used size beyond the signed 32-bit count is refused before anything is touched.
TEST(ChunkBuffer, RefusesToGrowBeyondThe32BitCount) {
  ChunkBuffer chunk;
  const uint8_t byte = 7;
  chunk.PutBytes(&byte, 1);
  EXPECT_THROW(chunk.PutBytes(&byte, INT_MAX), std::length_error);
  EXPECT_EQ(chunk.Size(), 1);
}

TEST(ChunkBuffer, BoundedReads) {
  ChunkBuffer chunk;
  for (int32_t i = 1; i <= 3; ++i) chunk.Put(&i);  // 12 bytes: 1, 2, 3
  struct Row {
    int pos;
    int next;       // -1: the read fails
    int32_t value;  // what the variable holds afterwards (the default 99 when it failed)
  };
  const Row rows[] = {
      {0, 4, 1},         {4, 8, 2},
      {8, 12, 3},  // the last value that fits ends at 12
      {9, -1, 99},       {12, -1, 99},
      {13, -1, 99},  // beyond the used size
      {-1, -1, 99},      {-4, -1, 99},
      {INT_MIN, -1, 99},                         // a failed chain and other negatives
      {INT_MAX, -1, 99}, {INT_MAX - 3, -1, 99},  // p + w would overflow
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pos);
    int32_t value = 99;
    EXPECT_EQ(chunk.Get(&value, row.pos), row.next);
    EXPECT_EQ(value, row.value);
  }

  // Once a value does not fit, every later read of the chain fails and keeps its default.
  double wide = 0.5;
  int32_t narrow = 99;
  int pos = chunk.Get(&wide, 8);
  EXPECT_EQ(pos, -1);
  pos = chunk.Get(&narrow, pos);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(wide, 0.5);
  EXPECT_EQ(narrow, 99);

  const ChunkBuffer empty;
  EXPECT_EQ(empty.Get(&narrow, 0), -1);
}

}  // namespace
