// The Windows stand-in: critical sections (recursive for their owner, exclusive between threads),
// module handles by address, and the digitizer metric.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "windows.h"

namespace {

using namespace std::chrono_literals;

// Runs f on its own thread and answers whether it finished within the limit (a deadlocked f is
// left behind, detached).
template <class F>
bool FinishesWithin(std::chrono::milliseconds limit, F f) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread thread([&f, done = std::move(done)]() mutable {
    f();
    done.set_value();
  });
  const bool ok = finished.wait_for(limit) == std::future_status::ready;
  if (ok)
    thread.join();
  else
    thread.detach();
  return ok;
}

TEST(CriticalSection, TheOwnerMayEnterAgain) {
  static CRITICAL_SECTION section;  // static: a detached, deadlocked thread may still use it
  InitializeCriticalSection(&section);
  EXPECT_TRUE(FinishesWithin(5s, [] {
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
  }));
  // Left as often as entered: another thread gets it.
  EXPECT_TRUE(FinishesWithin(5s, [] {
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
  }));
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, OneThreadAtATime) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);

  // A second thread waits while the first owns the section.
  std::atomic<bool> entered{false};
  EnterCriticalSection(&section);
  std::thread waiter([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(entered);
  LeaveCriticalSection(&section);
  waiter.join();
  EXPECT_TRUE(entered);

  // Unsynchronised read-modify-writes inside the section lose nothing.
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 100000; ++i) {
      EnterCriticalSection(&section);
      const long seen = counter;
      counter = seen + 1;
      LeaveCriticalSection(&section);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 200000);
  DeleteCriticalSection(&section);
}

int gInThisModule = 0;

TEST(ModuleHandle, AddressesOfOneModuleShareItsHandle) {
  HMODULE fromFunction = nullptr, fromData = nullptr, fromLibc = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&FinishesWithin<void (*)()>), &fromFunction));
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(&gInThisModule), &fromData));
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(&std::abort), &fromLibc));
  EXPECT_NE(fromFunction, nullptr);
  EXPECT_EQ(fromFunction, fromData);
  EXPECT_NE(fromFunction, fromLibc);

  // No module holds the stack; module names are not looked up.
  int onTheStack = 0;
  HMODULE fromStack = reinterpret_cast<HMODULE>(&onTheStack);
  EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                  reinterpret_cast<LPCSTR>(&onTheStack), &fromStack));
  EXPECT_EQ(fromStack, nullptr);
  EXPECT_FALSE(GetModuleHandleExA(0, "KORVO", &fromStack));
}

TEST(SystemMetrics, NoMultiInputDigitizer) {
  EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER) & NID_MULTI_INPUT, 0);
}

}  // namespace
