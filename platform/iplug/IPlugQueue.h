#pragma once
// A bounded queue of trivially copyable values that any number of threads may push to and pop
// from at once without a lock (each cell carries a sequence number that tells whose turn it is).
// Push and Pop allocate nothing, block never and cost a few atomic operations; a full queue drops
// the value.

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace iplug {

template <typename T>
class IPlugQueue {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Room for capacity values, rounded up to a power of two (at least 2).
  explicit IPlugQueue(size_t capacity) {
    size_t size = 2;
    while (size < capacity) size *= 2;
    mCells = std::make_unique<Cell[]>(size);
    mMask = size - 1;
    for (size_t i = 0; i < size; ++i) mCells[i].sequence.store(i, std::memory_order_relaxed);
  }
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // [any thread] Appends value; false (value dropped) when the queue is full.
  bool Push(const T& value) noexcept {
    size_t pos = mEnqueuePos.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = mCells[pos & mMask];
      const size_t seq = cell.sequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::ptrdiff_t>(seq - pos);
      if (lag == 0) {
        if (mEnqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          cell.value = value;
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        return false;  // the cell still holds a value from one lap ago
      } else {
        pos = mEnqueuePos.load(std::memory_order_relaxed);
      }
    }
  }

  // [any thread] Takes the oldest value into value; false when the queue is empty.
  bool Pop(T& value) noexcept {
    size_t pos = mDequeuePos.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = mCells[pos & mMask];
      const size_t seq = cell.sequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::ptrdiff_t>(seq - (pos + 1));
      if (lag == 0) {
        if (mDequeuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          value = cell.value;
          cell.sequence.store(pos + mMask + 1, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        return false;  // nothing pushed into this cell yet
      } else {
        pos = mDequeuePos.load(std::memory_order_relaxed);
      }
    }
  }

  size_t Capacity() const { return mMask + 1; }

 private:
  struct Cell {
    std::atomic<size_t> sequence{0};
    T value{};
  };
  std::unique_ptr<Cell[]> mCells;
  size_t mMask = 0;
  std::atomic<size_t> mEnqueuePos{0};
  std::atomic<size_t> mDequeuePos{0};
};

}  // namespace iplug
