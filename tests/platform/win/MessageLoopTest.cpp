// The message loop's clock: one script of thread and window timers (several elapses; timers set,
// replaced and killed from inside procedures; a window destroyed while another of its timers is
// due in the same step; a procedure that runs the loop itself; long stretches with nothing due)
// makes the same calls at the same clock values whether the loop is run 1 ms at a time, the
// reference, or in spans of any length, and each span leaves the clock at its end.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/ThisModule.h"
#include "windows.h"

namespace {

using korvo_test::ThisModule;

constexpr const char* kClass = "KorvoMessageLoopTest";

// What the script's procedures share; one script runs at a time, on a thread of its own.
struct Script {
  // Each call: "TIME NAME" for a timer's procedure with the `time` it received, "- NAME" for
  // WM_TIMER sent to a window (which carries no time) and "- ~WINDOW" for WM_DESTROY.
  std::string calls;
  HWND w1 = nullptr;
  HWND w2 = nullptr;
  std::map<UINT_PTR, std::string> threadTimers;  // identifier -> name
  std::map<std::string, int> firings;
};
Script* gScript = nullptr;

void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

void Log(const std::string& call) {
  gScript->calls += (gScript->calls.empty() ? "" : ", ") + call;
}

void StartThreadTimer(const std::string& name, UINT elapse) {
  gScript->threadTimers[SetTimer(nullptr, 0, elapse, &OnTimer)] = name;
}

void StopThreadTimer(const std::string& name) {
  for (const auto& [id, timer] : gScript->threadTimers) {
    if (timer == name) {
      EXPECT_TRUE(KillTimer(nullptr, id));
    }
  }
}

std::string NameOf(HWND window, UINT_PTR id) {
  if (!window) {
    const auto timer = gScript->threadTimers.find(id);
    return timer != gScript->threadTimers.end() ? timer->second : "?";
  }
  return (window == gScript->w1 ? "W1/" : "W2/") + std::to_string(id);
}

// The script's actions, each at the given firing of a timer.
void CALLBACK OnTimer(HWND window, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(message, WM_TIMER);
  Script& s = *gScript;
  const std::string name = NameOf(window, id);
  Log(std::to_string(time) + " " + name);
  const int n = ++s.firings[name];
  if (name == "A" && n == 3) StartThreadTimer("L", 250);
  if (name == "A" && n == 7) StopThreadTimer("A");
  if (name == "B" && n == 3) StopThreadTimer("B");
  if (name == "D" && n == 2) {
    EXPECT_TRUE(KillTimer(s.w1, 4));  // due in this step, after D
    StopThreadTimer("D");
  }
  if (name == "W1/1" && n == 2) SetTimer(s.w1, 1, 33, &OnTimer);  // itself, starting over
  if (name == "W1/2" && n == 2) SetTimer(s.w2, 5, 20, &OnTimer);  // W2/5, due in this step
  if (name == "W2/5" && n == 4) {
    EXPECT_TRUE(DestroyWindow(s.w2));  // W2/6 is due in this step
  }
  if (name == "L" && n == 1) {
    StartThreadTimer("S", 1);
    StartThreadTimer("V", 1000);
  }
  if (name == "L" && n == 2) StopThreadTimer("L");
  if (name == "S" && n == 1) {
    SetTimer(s.w1, 3, 0, &OnTimer);
    StopThreadTimer("S");
  }
  if (name == "W1/3") {
    EXPECT_TRUE(DestroyWindow(s.w1));
  }
  if (name == "V" && n == 2) korvo_win::RunMessageLoopFor(5);
}

LRESULT CALLBACK ScriptWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) Log("- " + NameOf(window, wParam));
  if (message == WM_DESTROY) Log(window == gScript->w1 ? "- ~W1" : "- ~W2");
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs the script on a new thread, whose loop clock starts at 0, with the loop run for each of
// the spans in turn; then a probe timer of 1 ms and 1 ms more show where the clock stood.
std::string RunScript(const std::vector<int>& spans) {
  Script script;
  gScript = &script;
  std::thread([&] {
    auto window = [] {
      return CreateWindowExA(0, kClass, "", 0, 0, 0, 10, 10, nullptr, nullptr, ThisModule(),
                             nullptr);
    };
    script.w1 = window();
    script.w2 = window();
    // In the table's order, which is the order within a step.
    StartThreadTimer("A", 7);
    StartThreadTimer("B", 0);
    StartThreadTimer("D", 60);
    SetTimer(script.w1, 1, 15, &OnTimer);
    SetTimer(script.w1, 2, 40, &OnTimer);
    SetTimer(script.w1, 4, 60, &OnTimer);
    SetTimer(script.w2, 5, 20, &OnTimer);
    SetTimer(script.w2, 6, 20, nullptr);  // sent to the window as WM_TIMER
    for (const int span : spans) korvo_win::RunMessageLoopFor(span);
    StartThreadTimer("probe", 1);
    korvo_win::RunMessageLoopFor(1);
    // Whatever the script left (nothing but V and the probe when the loop works).
    for (const auto& [id, name] : script.threadTimers) KillTimer(nullptr, id);
    for (const HWND w : {script.w1, script.w2}) DestroyWindow(w);
  }).join();
  gScript = nullptr;
  return script.calls;
}

class MessageLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    mTimersBefore = korvo_win::TimerCount();
    mWindowsBefore = korvo_win::WindowCount();
    WNDCLASSA c{};
    c.lpfnWndProc = &ScriptWindow;
    c.hInstance = ThisModule();
    c.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&c), 0);
  }
  void TearDown() override {
    EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore);
    EXPECT_EQ(korvo_win::WindowCount(), mWindowsBefore);
    EXPECT_TRUE(UnregisterClassA(kClass, ThisModule()));
  }
  int mTimersBefore = 0;
  int mWindowsBefore = 0;
};

TEST_F(MessageLoop, SpansOfAnyLengthMakeTheCallsOfSingleSteps) {
  constexpr int kSpan = 4000;
  // The reference: the loop run 1 ms at a time.
  const std::string reference = RunScript(std::vector<int>(kSpan, 1));

  // The script's calls worked out by hand. V's second firing runs the loop for 5 ms inside its
  // step, so the clock ends 5 ms beyond the spans' sum and the probe fires 1 ms after that.
  EXPECT_EQ(reference,
            "1 B, 2 B, 3 B, 7 A, 14 A, 15 W1/1, 20 W2/5, - W2/6, 21 A, 28 A, 30 W1/1, 35 A, "
            "40 W1/2, 40 W2/5, - W2/6, 42 A, 49 A, 60 D, 60 W1/4, 60 W2/5, - W2/6, 63 W1/1, "
            "80 W1/2, - W2/6, 96 W1/1, 100 W2/5, - ~W2, 120 D, 120 W1/2, 129 W1/1, 160 W1/2, "
            "162 W1/1, 195 W1/1, 200 W1/2, 228 W1/1, 240 W1/2, 261 W1/1, 271 L, 272 S, 273 W1/3, "
            "- ~W1, 521 L, 1271 V, 2271 V, 3271 V, 4006 probe");

  const std::vector<std::vector<int>> spanSets = {
      {kSpan},
      {0, -3, kSpan},
      {1, 19, 250, 2, 999, 1, 1000, 1728},
      {20, 20, 20, 20, 20, 100, 151, 1, 1, 3647},
  };
  for (const std::vector<int>& spans : spanSets) {
    SCOPED_TRACE(::testing::PrintToString(spans));
    EXPECT_EQ(RunScript(spans), reference);
  }
}

}  // namespace
