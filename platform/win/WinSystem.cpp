// System metrics and thread identifiers.

#include <atomic>

#include "windows.h"

namespace {

// What the host says the machine's digitizer can do; 0: there is none.
std::atomic<int> gDigitizerCapabilities{0};

std::atomic<DWORD> gNextThreadId{1};

}  // namespace

int GetSystemMetrics(int index) {
  return index == SM_DIGITIZER ? gDigitizerCapabilities.load(std::memory_order_relaxed) : 0;
}

namespace korvo_win {

void SetDigitizerCapabilities(int bits) {
  gDigitizerCapabilities.store(bits, std::memory_order_relaxed);
}

}  // namespace korvo_win

DWORD GetCurrentThreadId() {
  // Handed out at a thread's first call, from 1 upwards.
  thread_local const DWORD id = gNextThreadId.fetch_add(1, std::memory_order_relaxed);
  return id;
}
