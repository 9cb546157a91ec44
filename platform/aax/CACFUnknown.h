#pragma once
// The component framework's reference-counted object base (plug-in library side). A new object
// holds one reference, its creator's; the release that takes the count to zero deletes the object
// through its virtual destructor, so every CACFUnknown must come from operator new. Every object
// counts as live from its construction until its CACFUnknown part is destroyed; ACFCanUnloadNow
// reports whether any is. Counts change by atomic operations only, from any thread.

#include <atomic>
#include <cstdint>

#include "ACF.h"

class CACFUnknown {
 public:
  CACFUnknown() noexcept;
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;
  virtual ~CACFUnknown();

  // Both answer the new count.
  acfUInt32 InternalAddRef() noexcept;
  acfUInt32 InternalRelease() noexcept;

  // Number of live objects in the library.
  static int32_t GetActiveObjectCount() noexcept;

 private:
  std::atomic<acfUInt32> mRefCount{1};
};
