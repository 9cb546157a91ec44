#include "IPlugTimer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "windows.h"

namespace iplug {

namespace {

struct TimerList {
  // Recursive: a timer's function (which runs under the lock) may stop timers.
  std::recursive_mutex mutex;
  std::vector<Timer*> timers;
};

// Built by the first timer and destroyed when the library unloads; by then every timer has been
// stopped, since each instance stops its own at teardown.
TimerList& List() {
  static TimerList list;
  return list;
}

}  // namespace

std::unique_ptr<Timer> Timer::Create(ITimerFunction func, uint32_t intervalMs) {
  std::unique_ptr<Timer> timer(new Timer(std::move(func), intervalMs));
  if (timer->mID == 0) return nullptr;
  return timer;
}

Timer::Timer(ITimerFunction func, uint32_t intervalMs)
    : mFunc(std::move(func)), mIntervalMs(intervalMs) {
  TimerList& list = List();
  const std::lock_guard<std::recursive_mutex> lock(list.mutex);
  list.timers.reserve(list.timers.size() + 1);  // so that registering cannot fail after SetTimer
  mID = ::SetTimer(nullptr, 0, intervalMs, &Timer::TimerProc);
  if (mID != 0) list.timers.push_back(this);
}

Timer::~Timer() {
  Stop();
}

void Timer::Stop() {
  TimerList& list = List();
  const std::lock_guard<std::recursive_mutex> lock(list.mutex);
  if (mID == 0) return;
  ::KillTimer(nullptr, mID);
  list.timers.erase(std::remove(list.timers.begin(), list.timers.end(), this), list.timers.end());
  mID = 0;
}

// [the creating thread's message loop] Finds the timer by its system identifier and calls its
// function, all under the list lock.
void Timer::TimerProc(HWND__*, uint32_t, uintptr_t id, uint32_t) {
  TimerList& list = List();
  const std::lock_guard<std::recursive_mutex> lock(list.mutex);
  const auto it = std::find_if(list.timers.begin(), list.timers.end(),
                               [id](const Timer* t) { return t->mID == id; });
  if (it != list.timers.end()) (*it)->mFunc(**it);
}

}  // namespace iplug
