#include "CACFUnknown.h"

namespace {
std::atomic<int32_t> gActiveObjectCount{0};
}

CACFUnknown::CACFUnknown() noexcept {
  gActiveObjectCount.fetch_add(1);
}

CACFUnknown::~CACFUnknown() {
  gActiveObjectCount.fetch_sub(1);
}

acfUInt32 CACFUnknown::InternalAddRef() noexcept {
  return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

acfUInt32 CACFUnknown::InternalRelease() noexcept {
  // acq_rel: every use of the object by other holders happens before its deletion.
  const acfUInt32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}

int32_t CACFUnknown::GetActiveObjectCount() noexcept {
  return gActiveObjectCount.load();
}
