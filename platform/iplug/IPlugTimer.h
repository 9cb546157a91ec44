#pragma once
// The framework's periodic timer. Every running timer is in one process-wide list, guarded by the
// list's own lock; a window timer of the creating thread drives it, so the timer's function runs
// on that thread's message loop, never during the call that creates it.
//
// Lock order: a caller may hold other locks while it creates or stops a timer (the factory lock
// while an instance is constructed); the timer-list lock is taken after them and nothing is taken
// under it but the system's timer table. The function runs under the list lock, so a timer that
// another thread stops is never mid-call once Stop has returned.

#include <cstdint>
#include <functional>
#include <memory>

struct HWND__;

namespace iplug {

class Timer {
 public:
  using ITimerFunction = std::function<void(Timer& timer)>;

  // [any thread; the timer then fires on it] Starts a timer that calls func every intervalMs
  // milliseconds of this thread's message loop: registers it in the list under the list's lock.
  // Null when the system refuses the timer.
  static std::unique_ptr<Timer> Create(ITimerFunction func, uint32_t intervalMs);

  // Stops the timer. Not from inside its own function.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // [any thread, also from inside func] Takes the timer out of the list under the list's lock and
  // kills the system timer; func is not called again. A second Stop does nothing.
  void Stop();
  uint32_t GetInterval() const { return mIntervalMs; }

 private:
  Timer(ITimerFunction func, uint32_t intervalMs);
  static void TimerProc(HWND__* window, uint32_t message, uintptr_t id, uint32_t time);

  ITimerFunction mFunc;
  uint32_t mIntervalMs;
  uintptr_t mID = 0;  // the system timer's identifier; 0 once stopped
};

}  // namespace iplug
