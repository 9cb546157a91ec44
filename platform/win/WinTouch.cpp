// Touch input handles: each WM_TOUCH carries a handle of its own to the points it delivers.
// Handles are numbers that are never given twice, in a table with its own lock.

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "windows.h"

namespace {

struct TouchTable {
  std::mutex mutex;
  std::map<uintptr_t, std::vector<TOUCHINPUT>> open;
  uintptr_t next = 1;
};

// Never destroyed, like the other process-wide tables.
TouchTable& Table() {
  static TouchTable* const table = new TouchTable;
  return *table;
}

constexpr UINT kMaxTouchPoints = 256;

}  // namespace

BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* points, int size) {
  if (!points || size != static_cast<int>(sizeof(TOUCHINPUT))) return FALSE;
  TouchTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.open.find(reinterpret_cast<uintptr_t>(input));
  if (found == table.open.end() || count == 0 || count > found->second.size()) return FALSE;
  std::memcpy(points, found->second.data(), sizeof(TOUCHINPUT) * count);
  return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT input) {
  TouchTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return table.open.erase(reinterpret_cast<uintptr_t>(input)) == 1 ? TRUE : FALSE;
}

namespace korvo_win {

BOOL SendTouchInput(HWND window, const TOUCHINPUT* points, UINT count) {
  if (!points || count == 0 || count > kMaxTouchPoints || !IsTouchWindow(window, nullptr))
    return FALSE;
  TouchTable& table = Table();
  uintptr_t handle = 0;
  {
    const std::lock_guard<std::mutex> lock(table.mutex);
    handle = table.next++;
    table.open.emplace(handle, std::vector<TOUCHINPUT>(points, points + count));
  }
  SendMessageA(window, WM_TOUCH, count, static_cast<LPARAM>(handle));
  CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(handle));
  return TRUE;
}

}  // namespace korvo_win
