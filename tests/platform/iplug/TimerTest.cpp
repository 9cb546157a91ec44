// Timers on the pumped message loop: the system's thread timers, the framework's timer with its
// process-wide list, the API base's 20-millisecond timer that drains the queue towards the editor,
// and the lock-free queue itself.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "IPlugQueue.h"
#include "IPlugTimer.h"
#include "WrapperTestPlug.h"
#include "windows.h"

namespace {

// What the test timer procedures saw, in order.
std::vector<UINT_PTR> gFired;
// Identifier that RecordAndKill kills; the test sets it after the killing timer with the same
// elapse, so both are due in one step and the killer runs first.
UINT_PTR gToKill = 0;

// Appends each firing's identifier to gFired, so the tests can compare the order of firings across
// and within steps.
void CALLBACK Record(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, WM_TIMER);
  gFired.push_back(id);
}

// Records its own firing and then kills gToKill, to show that a timer killed earlier in a step
// does not fire later in that step.
void CALLBACK RecordAndKill(HWND window, UINT message, UINT_PTR id, DWORD time) {
  Record(window, message, id, time);
  KillTimer(nullptr, gToKill);
}

// Clears gFired and takes the timer count before each test, so each test can check that it removed
// every timer it set, whatever earlier tests left.
class WinTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    gFired.clear();
    mTimersBefore = korvo_win::TimerCount();
  }
  int mTimersBefore = 0;
};

TEST_F(WinTimer, FiresOnceEveryElapseOfThePumpedLoopUntilKilled) {
  const UINT_PTR a = SetTimer(nullptr, 0, 20, &Record);
  const UINT_PTR b = SetTimer(nullptr, 0, 30, &Record);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, a);
  EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore + 2);
  // The 20 ms timer is first due at 20, so 19 ms fire nothing and the next 1 ms fires a alone.
  korvo_win::RunMessageLoopFor(19);
  EXPECT_TRUE(gFired.empty());
  korvo_win::RunMessageLoopFor(1);
  EXPECT_EQ(gFired, std::vector<UINT_PTR>({a}));
  // 20 .. 60 ms: a at 40 and 60, b at 30 and 60, in the order they were set within one step.
  korvo_win::RunMessageLoopFor(40);
  // a fires at 20, b at 30, a at 40, then a and b at 60, with a first because it was set first.
  EXPECT_EQ(gFired, std::vector<UINT_PTR>({a, b, a, a, b}));

  EXPECT_EQ(KillTimer(nullptr, a), TRUE);
  // The first kill removed a, so a second kill finds nothing and fails.
  EXPECT_EQ(KillTimer(nullptr, a), FALSE);
  korvo_win::RunMessageLoopFor(30);
  // Over 60 to 90 ms only b, due at 90, fires.
  EXPECT_EQ(gFired, std::vector<UINT_PTR>({a, b, a, a, b, b}));
  EXPECT_EQ(KillTimer(nullptr, b), TRUE);
  EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore);
  // With no window and no procedure nothing would receive the timer, so no timer is made.
  EXPECT_EQ(SetTimer(nullptr, 0, 20, nullptr), 0u);
}

TEST_F(WinTimer, ATimerFiresOnlyOnTheThreadThatSetIt) {
  UINT_PTR other = 0;
  // The setting thread has ended; this thread's loop never delivers the timer, yet can still kill
  // it.
  std::thread([&other] { other = SetTimer(nullptr, 0, 5, &Record); }).join();
  ASSERT_NE(other, 0u);
  korvo_win::RunMessageLoopFor(50);
  EXPECT_TRUE(gFired.empty());
  EXPECT_EQ(KillTimer(nullptr, other), TRUE);  // any thread may kill it
}

TEST_F(WinTimer, AProcedureMayKillATimerDueInTheSameStep) {
  const UINT_PTR first = SetTimer(nullptr, 0, 10, &RecordAndKill);
  gToKill = SetTimer(nullptr, 0, 10, &Record);
  korvo_win::RunMessageLoopFor(10);
  EXPECT_EQ(gFired, std::vector<UINT_PTR>({first}));
  KillTimer(nullptr, first);
  EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore);
}

TEST(FrameworkTimer, CallsItsFunctionOnThePumpedLoopUntilStopped) {
  const int timersBefore = korvo_win::TimerCount();
  int calls = 0;
  std::unique_ptr<iplug::Timer> timer =
      iplug::Timer::Create([&calls](iplug::Timer&) { ++calls; }, 20);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->GetInterval(), 20u);
  // With a 20 ms interval, 65 ms holds firings at 20, 40 and 60, so three calls.
  korvo_win::RunMessageLoopFor(65);
  EXPECT_EQ(calls, 3);
  timer->Stop();
  // A second Stop changes nothing.
  timer->Stop();
  EXPECT_EQ(korvo_win::TimerCount(), timersBefore);
  korvo_win::RunMessageLoopFor(40);
  EXPECT_EQ(calls, 3);

  // A timer may stop itself from its own function.
  std::unique_ptr<iplug::Timer> once = iplug::Timer::Create(
      [&calls](iplug::Timer& self) {
        ++calls;
        self.Stop();
      },
      5);
  korvo_win::RunMessageLoopFor(20);
  // The 5 ms timer fires once and stops itself, so 20 ms add one call: 3 to 4.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(korvo_win::TimerCount(), timersBefore);
}

TEST(FrameworkTimer, TheAPIBaseTimerDrainsEvery20MsAndStopsAtTeardown) {
  const int timersBefore = korvo_win::TimerCount();
  const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
  wrappertest::Controller controller;
  auto plug = std::make_unique<wrappertest::TestPlug>();
  // Creating the plug-in adds one timer, the one that drains the queue towards the editor.
  EXPECT_EQ(korvo_win::TimerCount(), timersBefore + 1);
  ASSERT_EQ(plug->Initialize(&controller), AAX_SUCCESS);

  plug->UpdateParameterNormalizedValue("3", 0.5, AAX_eUpdateSource_Parameter);
  korvo_win::RunMessageLoopFor(20);
  plug->UpdateParameterNormalizedValue("4", 1.0, AAX_eUpdateSource_Parameter);
  plug->UpdateParameterNormalizedValue("3", 0.1, AAX_eUpdateSource_Parameter);
  korvo_win::RunMessageLoopFor(19);
  using EditorValue = wrappertest::TestPlug::EditorValue;
  // Id "3" reached index 2, and 0.5 of 0 to 10 gives 5.0 at the 20 ms drain; the two later values
  // wait for the drain at 40.
  EXPECT_EQ(plug->mEditorValues, std::vector<EditorValue>({{2, 5.0, false}}));
  korvo_win::RunMessageLoopFor(1);
  // At 40 ms both queued values arrive in the order they were pushed: index 3 at 10.0, then index
  // 2 at 1.0.
  EXPECT_EQ(plug->mEditorValues,
            std::vector<EditorValue>({{2, 5.0, false}, {3, 10.0, false}, {2, 1.0, false}}));

  // Values that arrive just before the teardown are freed with the queue, never delivered.
  plug->UpdateParameterNormalizedValue("5", 0.5, AAX_eUpdateSource_Parameter);
  plug.reset();
  EXPECT_EQ(korvo_win::TimerCount(), timersBefore);
  // Teardown stops the timer, frees every object and returns every controller reference.
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
  EXPECT_EQ(controller.mRefs, 0);
  korvo_win::RunMessageLoopFor(40);
}

TEST(IPlugQueue, ManyProducersDeliverEveryValueOnceAndAFullQueueDrops) {
  iplug::IPlugQueue<iplug::ParamTuple> queue(100);
  // A capacity of 100 is raised to 128.
  EXPECT_EQ(queue.Capacity(), 128u);
  for (int i = 0; i < 128; ++i) EXPECT_TRUE(queue.Push({i, 0.5 * i}));
  // Once 128 values fill the queue, another push is refused and dropped.
  EXPECT_FALSE(queue.Push({999, 0.0}));
  iplug::ParamTuple value{};
  for (int i = 0; i < 128; ++i) {
    ASSERT_TRUE(queue.Pop(value));
    EXPECT_EQ(value.idx, i);
    EXPECT_EQ(value.value, 0.5 * i);
  }
  EXPECT_FALSE(queue.Pop(value));

  // Four producers and one consumer at once: every value arrives once, each producer's in order.
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 20000;
  std::atomic<bool> done{false};
  std::vector<std::vector<int>> received(kProducers);
  std::thread consumer([&] {
    iplug::ParamTuple v{};
    for (;;) {
      // done is read before the drain, so the loop ends only after one full drain that started
      // after every producer had joined.
      const bool finished = done.load();
      while (queue.Pop(v))
        received[static_cast<size_t>(v.idx)].push_back(static_cast<int>(v.value));
      if (finished) break;
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kPerProducer; ++i)
        while (!queue.Push({p, static_cast<double>(i)})) std::this_thread::yield();
    });
  for (std::thread& t : producers) t.join();
  done.store(true);
  consumer.join();
  std::vector<int> sent(kPerProducer);
  for (int i = 0; i < kPerProducer; ++i) sent[static_cast<size_t>(i)] = i;
  for (int p = 0; p < kProducers; ++p) {
    SCOPED_TRACE(p);
    // Each producer's values must arrive as 0 to 19999 in order: every value once and none
    // reordered.
    EXPECT_EQ(received[static_cast<size_t>(p)], sent);
  }
}

}  // namespace
