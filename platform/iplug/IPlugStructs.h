#pragma once
// The framework's growable byte buffer in which a state payload travels between the AAX wrapper
// and the plug-in's state operations.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace iplug {

class ChunkBuffer {
 public:
  static constexpr int kGranularity = 4096;  // growth step of the heap block, in bytes

  ChunkBuffer() = default;

  // Appends a value's bytes at the end; returns the new used size.
  template <typename T>
  int Put(const T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }
  int PutBytes(const void* data, int size);

  // Reads a value of width w at position p: when p >= 0 and p + w <= Size(), stores it in *value
  // and returns p + w; otherwise leaves *value as it was and returns -1 (so a read at -1 fails too).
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

inline int ChunkBuffer::PutBytes(const void* data, int size) {
  if (size > 0) {
    const size_t old = mBytes.size();
    if (mBytes.capacity() < old + static_cast<size_t>(size)) {
      const size_t want = old + static_cast<size_t>(size);
      mBytes.reserve((want + kGranularity - 1) / kGranularity * kGranularity);
    }
    mBytes.resize(old + static_cast<size_t>(size));
    std::memcpy(mBytes.data() + old, data, static_cast<size_t>(size));
  }
  return Size();
}

}  // namespace iplug
