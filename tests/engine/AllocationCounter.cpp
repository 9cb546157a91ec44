/*
 * Replaces every global operator new and delete with functions built on malloc, posix_memalign and
 * free. Scope and FailFrom only set shared atomics, which each allocation function reads on every
 * call from any thread. The throwing forms turn a null from Allocate into std::bad_alloc, and the
 * nothrow forms return it.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<size_t> gAllocations{0};
std::atomic<size_t> gDeallocations{0};
constexpr size_t kNeverFails = SIZE_MAX;
// Allocations of at least this many bytes fail. SIZE_MAX as the resting value leaves every smaller
// request working.
std::atomic<size_t> gFailFrom{kNeverFails};

void* Allocate(size_t size, size_t alignment) {
  // The request is counted before the failure check, so an allocation that FailFrom refuses still
  // adds one to Allocations().
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (size >= gFailFrom.load(std::memory_order_relaxed)) return nullptr;
  // malloc(0) may return null, which operator new would report as bad_alloc. A zero-byte request
  // therefore asks for one byte.
  if (size == 0) size = 1;
  void* p = nullptr;
  // malloc already aligns to max_align_t. Larger alignments, from the align_val_t forms, go to
  // posix_memalign, and its error code becomes null.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, alignment, size) != 0) {
    p = nullptr;
  }
  return p;
}

void Release(void* p) noexcept {
  // Deleting null is not counted as a deallocation.
  if (p == nullptr) return;
  if (gCounting.load(std::memory_order_relaxed))
    gDeallocations.fetch_add(1, std::memory_order_relaxed);
  // free releases memory from both malloc and posix_memalign, so every delete form, sized and
  // aligned ones included, ends here.
  std::free(p);
}

void* AllocateOrThrow(size_t size, size_t alignment) {
  void* p = Allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace alloc_count {

Scope::Scope() {
  // The counters are zeroed before counting turns on, so a Scope reports only what follows its
  // construction. The destructor leaves the totals in place.
  gAllocations.store(0);
  gDeallocations.store(0);
  gCounting.store(true);
}
Scope::~Scope() {
  gCounting.store(false);
}
size_t Scope::Allocations() const {
  return gAllocations.load();
}
size_t Scope::Deallocations() const {
  return gDeallocations.load();
}

FailFrom::FailFrom(size_t bytes) {
  gFailFrom.store(bytes);
}
FailFrom::~FailFrom() {
  gFailFrom.store(kNeverFails);
}

}  // namespace alloc_count

// The replaceable global allocation functions, every form.
constexpr size_t kPlain = alignof(std::max_align_t);
void* operator new(size_t n) {
  return AllocateOrThrow(n, kPlain);
}
void* operator new[](size_t n) {
  return AllocateOrThrow(n, kPlain);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n, kPlain);
}
void* operator new(size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a) {
  return AllocateOrThrow(n, static_cast<size_t>(a));
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<size_t>(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<size_t>(a));
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(p);
}
