// Thread and window timers and the message loop that runs them. The table is one per process,
// guarded by its own mutex, which is never held while a timer procedure or window procedure runs
// (either may set and kill timers, and create and destroy windows). Each thread has its own loop
// clock, which only RunMessageLoopFor advances.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "windows.h"

namespace {

struct TimerEntry {
  HWND window;
  UINT_PTR id;
  uint64_t serial;  // tells a timer from a later one with the same window and identifier
  std::thread::id thread;
  UINT elapse;
  uint64_t due;    // loop-clock time of the next firing
  TIMERPROC proc;  // null for a window timer whose window receives WM_TIMER
};

struct TimerTable {
  std::mutex mutex;
  std::vector<TimerEntry> entries;  // in the order the timers were set
  uint64_t nextSerial = 1;
  UINT_PTR nextThreadTimerId = 1;
};

// Never destroyed, so that timers may be killed by exit-time destructors of any module.
TimerTable& Table() {
  static TimerTable* const table = new TimerTable;
  return *table;
}

thread_local uint64_t tLoopClock = 0;

std::vector<TimerEntry>::iterator Find(TimerTable& table, HWND window, UINT_PTR id) {
  return std::find_if(table.entries.begin(), table.entries.end(),
                      [&](const TimerEntry& e) { return e.window == window && e.id == id; });
}

// The step at `now` of the loop: calls the timers in `due` (the timers of the thread due by then,
// in the order they were set) that are still there.
void FireDue(TimerTable& table, uint64_t now, const std::vector<TimerEntry>& due) {
  for (const TimerEntry& candidate : due) {
    TIMERPROC proc = nullptr;
    {
      // Still there (not killed or replaced by an earlier procedure of this step, nor removed
      // with its window)?
      const std::lock_guard<std::mutex> lock(table.mutex);
      const auto e = Find(table, candidate.window, candidate.id);
      if (e == table.entries.end() || e->serial != candidate.serial) continue;
      e->due = now + e->elapse;
      proc = e->proc;
    }
    if (proc)
      proc(candidate.window, WM_TIMER, candidate.id, static_cast<DWORD>(now));
    else
      SendMessageA(candidate.window, WM_TIMER, candidate.id, 0);
  }
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR idEvent, UINT elapse, TIMERPROC proc) {
  if (window ? (idEvent == 0 || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
             : !proc)
    return 0;
  TimerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  UINT_PTR id = idEvent;
  if (!window) {
    // An identifier that no thread timer holds (0 is never one).
    do {
      id = table.nextThreadTimerId++;
    } while (id == 0 || Find(table, nullptr, id) != table.entries.end());
  }
  const UINT interval = std::max<UINT>(elapse, 1);
  const TimerEntry entry{
      window, id, table.nextSerial++, std::this_thread::get_id(), interval, tLoopClock + interval,
      proc};
  const auto existing = Find(table, window, id);
  if (existing != table.entries.end())
    *existing = entry;
  else
    table.entries.push_back(entry);
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  TimerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto existing = Find(table, window, id);
  if (existing == table.entries.end()) return FALSE;
  table.entries.erase(existing);
  return TRUE;
}

namespace korvo_win {

void RunMessageLoopFor(int milliseconds) {
  TimerTable& table = Table();
  const std::thread::id self = std::this_thread::get_id();
  std::vector<TimerEntry> due;
  // A step at which no timer of this thread is due calls nothing and changes nothing that a later
  // step reads (only this thread sets its timers, and it runs no procedure then; other threads
  // may only remove them), so the clock passes over such steps at once. The span counts steps:
  // a procedure that runs the loop itself moves the clock on by its own span, and the steps left
  // of this one follow from there.
  int64_t steps = std::max(milliseconds, 0);
  while (steps > 0) {
    uint64_t now = 0;
    due.clear();
    {
      const std::lock_guard<std::mutex> lock(table.mutex);
      uint64_t next = std::numeric_limits<uint64_t>::max();
      for (const TimerEntry& e : table.entries)
        if (e.thread == self) next = std::min(next, e.due);
      const uint64_t idle = next > tLoopClock ? next - tLoopClock - 1 : 0;
      if (idle >= static_cast<uint64_t>(steps)) {
        tLoopClock += static_cast<uint64_t>(steps);
        return;
      }
      steps -= static_cast<int64_t>(idle) + 1;
      now = tLoopClock + idle + 1;
      for (const TimerEntry& e : table.entries)
        if (e.thread == self && e.due <= now) due.push_back(e);
    }
    tLoopClock = now;
    FireDue(table, now, due);
  }
}

int TimerCount() {
  TimerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<int>(table.entries.size());
}

int KillWindowTimers(HWND window) {
  if (!window) return 0;
  TimerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<int>(
      std::erase_if(table.entries, [&](const TimerEntry& e) { return e.window == window; }));
}

}  // namespace korvo_win
