#pragma once
// The framework's growable byte buffer in which a state payload travels between the AAX wrapper
// and the plug-in's state operations.

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace iplug {

// A heap block grown in steps of kGranularity bytes, its used size (a signed 32-bit
// count of bytes, the bytes appended so far) and bounded reads. Not shared between threads.
class ChunkBuffer {
 public:
  static constexpr int kGranularity = 4096;  // growth step of the heap block, in bytes

  ChunkBuffer() = default;

  // Appends a value's bytes at the end; returns the new used size. When the block cannot grow
  // (memory exhausted: std::bad_alloc; a used size beyond the 32-bit count: std::length_error)
  // nothing is appended.
  template <typename T>
  int Put(const T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }
  int PutBytes(const void* data, int size);

  // Reads a value of width w at position p: when p >= 0 and p + w <= Size(), stores it in *value
  // and returns p + w; otherwise leaves *value as it was and returns -1 (so a read at -1 fails too,
  // and once a value does not fit every later read of the same chain fails). The bound is compared
  // as p <= Size() - w, which cannot overflow for any p.
  template <typename T>
  int Get(T* value, int startPos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr int w = static_cast<int>(sizeof(T));
    if (startPos < 0 || startPos > Size() - w) return -1;
    std::memcpy(value, mBytes.data() + startPos, sizeof(T));
    return startPos + w;
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* Data() const { return mBytes.data(); }
  void Clear() { mBytes.clear(); }

 private:
  std::vector<uint8_t> mBytes;
};

// Appends size bytes (none for size <= 0), growing the block to the next multiple of kGranularity
// that holds them.
inline int ChunkBuffer::PutBytes(const void* data, int size) {
  if (size > 0) {
    if (size > std::numeric_limits<int>::max() - Size())
      throw std::length_error("ChunkBuffer: used size beyond 32 bits");
    const size_t old = mBytes.size();
    const size_t want = old + static_cast<size_t>(size);
    if (mBytes.capacity() < want)
      mBytes.reserve((want + kGranularity - 1) / kGranularity * kGranularity);
    mBytes.resize(want);
    std::memcpy(mBytes.data() + old, data, static_cast<size_t>(size));
  }
  return Size();
}

}  // namespace iplug
