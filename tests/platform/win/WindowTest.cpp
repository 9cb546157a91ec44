// Windows without a screen: classes, creation and destruction with their messages, window timers
// on the pumped loop, re-entrant procedures, geometry, capture, the pointer counter, DPI
// inheritance, the digitizer setting with touch registration, ownership by thread, and calls for
// handles that name no window.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <ostream>
#include <thread>
#include <vector>

#include "WinScreen.h"
#include "support/ThisModule.h"
#include "windows.h"

namespace {

using korvo_test::ThisModule;

// Registered afresh in each SetUp and unregistered in each TearDown, so a test that leaves a
// window of this class makes that unregister fail as well as the window count check.
constexpr const char* kClass = "KorvoWindowTest";

struct Message {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Defaulted equality compares all four fields, so the vector comparisons against gLog check
  // handle, message and both parameters together.
  bool operator==(const Message&) const = default;
};

// gtest finds this overload by argument lookup and uses it to print a Message when a vector
// comparison fails, showing the message number in hex.
void PrintTo(const Message& m, std::ostream* os) {
  *os << "{" << m.window << ", 0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", "
      << m.lParam << "}";
}

// What the recording procedure saw, in order, and what it does beyond answering 0 (main thread
// only).
std::vector<Message> gLog;
// It is reset to null in SetUp and TearDown because the test lambdas capture locals by reference,
// and those die when the test ends.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> gReact;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gLog.push_back({window, message, wParam, lParam});
  // With no reaction set, every message goes to DefWindowProcA, so the default handling of
  // creation and sizing stays in force.
  return gReact ? gReact(window, message, wParam, lParam)
                : DefWindowProcA(window, message, wParam, lParam);
}

// The messages of one kind, in order.
std::vector<Message> Only(UINT message) {
  // Filtering copies from gLog, so later clears of the log do not change a vector already taken.
  std::vector<Message> out;
  for (const Message& m : gLog)
    if (m.message == message) out.push_back(m);
  return out;
}

std::vector<HWND> Destroyed() {
  std::vector<HWND> out;
  // Keeps only the handles, in the order WM_DESTROY reached the procedure, which is the order the
  // destruction tests compare.
  for (const Message& m : Only(WM_DESTROY)) out.push_back(m.window);
  return out;
}

// Counts WM_TIMER in the window's user data and answers 0 to everything: safe on any thread.
LRESULT CALLBACK CountingTimers(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // New windows start with user data 0, so after n timer messages the stored value is n; the tests
  // read it back with GetWindowLongPtrA.
  if (message == WM_TIMER)
    SetWindowLongPtrA(window, GWLP_USERDATA, GetWindowLongPtrA(window, GWLP_USERDATA) + 1);
  return DefWindowProcA(window, message, wParam, lParam);
}

WNDCLASSA ClassOf(const char* name, WNDPROC proc) {
  WNDCLASSA c{};
  // These style bits are read back through GetClassInfoA in the class test.
  c.style = CS_DBLCLKS | CS_OWNDC;
  c.lpfnWndProc = proc;
  // The instance matters: a class is found by module and name together, and creation with another
  // instance does not see it.
  c.hInstance = ThisModule();
  c.lpszClassName = name;
  return c;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gReact = nullptr;
    // Both counts are taken before the class is registered, so TearDown can detect any window or
    // timer a test leaves behind.
    mWindowsBefore = korvo_win::WindowCount();
    mTimersBefore = korvo_win::TimerCount();
    const WNDCLASSA c = ClassOf(kClass, &Recording);
    // RegisterClassA answers 0 on failure, for example when the previous test did not unregister
    // the class.
    ASSERT_NE(RegisterClassA(&c), 0);
  }
  void TearDown() override {
    gReact = nullptr;
    // A leaked window or timer fails here, separately from the test's own expectations.
    EXPECT_EQ(korvo_win::WindowCount(), mWindowsBefore);
    EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore);
    EXPECT_TRUE(UnregisterClassA(kClass, ThisModule()));
  }

  static HWND TopLevel(int width = 600, int height = 600) {
    return CreateWindowExA(0, kClass, "view", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           ThisModule(), nullptr);
  }
  // A child needs a live parent: passing nullptr or a destroyed window makes creation return
  // nullptr.
  static HWND ChildOf(HWND parent, int width = 600, int height = 600) {
    return CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                           height, parent, nullptr, ThisModule(), nullptr);
  }

  int mWindowsBefore = 0;
  int mTimersBefore = 0;
};

TEST_F(Windows, CreationSendsCreateWithTheArgumentsThenSize) {
  int owner = 0;
  CREATESTRUCTA seen{};
  gReact = [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
    if (message == WM_CREATE) {
      seen = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // The usual pattern: the object behind the window goes into its user data at creation.
      EXPECT_EQ(
          SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(seen.lpCreateParams)),
          0);
    }
    return 0;
  };
  // The parent's own creation messages are logged too, which is why the log is cleared before the
  // child is made.
  const HWND parent = TopLevel();
  ASSERT_NE(parent, nullptr);
  gLog.clear();
  const HWND window = CreateWindowExA(0, kClass, "editor", WS_CHILD | WS_VISIBLE, 3, 4, 640, 480,
                                      parent, nullptr, ThisModule(), &owner);
  ASSERT_NE(window, nullptr);
  // The CREATESTRUCTA address is not known in advance, so the expectation takes it from the logged
  // message; at() throws instead of reading past an empty log.
  EXPECT_EQ(gLog, std::vector<Message>({{window, WM_CREATE, 0, gLog.at(0).lParam},
                                        {window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}));
  EXPECT_EQ(seen.lpCreateParams, &owner);
  EXPECT_EQ(seen.hInstance, ThisModule());
  EXPECT_EQ(seen.hwndParent, parent);
  EXPECT_EQ(seen.cx, 640);
  EXPECT_EQ(seen.cy, 480);
  EXPECT_EQ(seen.x, 3);
  EXPECT_EQ(seen.y, 4);
  EXPECT_EQ(static_cast<DWORD>(seen.style), WS_CHILD | WS_VISIBLE);
  EXPECT_STREQ(seen.lpszName, "editor");
  EXPECT_STREQ(seen.lpszClass, kClass);

  EXPECT_TRUE(IsWindow(window));
  // Two more than before: the parent and this child.
  EXPECT_EQ(korvo_win::WindowCount(), mWindowsBefore + 2);
  EXPECT_EQ(GetParent(window), parent);
  EXPECT_EQ(GetParent(parent), nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&owner));
  EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 5), reinterpret_cast<LONG_PTR>(&owner));
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 5);
  // Only GWLP_USERDATA is stored; a set at another index answers 0 and leaves nothing to read
  // back.
  EXPECT_EQ(SetWindowLongPtrA(window, -4, 9), 0);  // another index: not kept
  EXPECT_EQ(GetWindowLongPtrA(window, -4), 0);
  // WM_PAINT is sent straight to the procedure, and the reaction's 0 comes back as the result.
  EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(gLog.back(), (Message{window, WM_PAINT, 0, 0}));

  // Destroying the parent also destroys the child, so no separate DestroyWindow(window) is needed
  // for TearDown's count.
  EXPECT_TRUE(DestroyWindow(parent));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Windows, SetWindowPosKeepsPositionAndSizeAndSendsSizeOnlyWhenItChanges) {
  const HWND window = TopLevel(600, 600);
  ASSERT_NE(window, nullptr);
  gLog.clear();
  RECT rect{};
  ASSERT_TRUE(GetClientRect(window, &rect));
  EXPECT_EQ(rect.right, 600);

  EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 1200, 900, SWP_NOMOVE | SWP_NOZORDER));
  // The same size a second time changes nothing and sends no WM_SIZE.
  EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 1200, 900, SWP_NOMOVE | SWP_NOZORDER));
  // SWP_NOSIZE ignores the 5 by 5 and only moves the window, which sends no WM_SIZE either; hence
  // a single message in the log.
  EXPECT_TRUE(SetWindowPos(window, nullptr, 10, 20, 5, 5, SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(gLog, std::vector<Message>({{window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(1200, 900)}}));
  ASSERT_TRUE(GetClientRect(window, &rect));
  // The client rect starts at 0,0 and has the full window size, so the window has no frame.
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<LONG>{0, 0, 1200, 900}));
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<LONG>{10, 20, 1210, 920}));
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(Windows, CreationFailsWithoutAClassOrALiveParentOrWhenCreateAnswersMinusOne) {
  const HWND destroyed = TopLevel();
  ASSERT_TRUE(DestroyWindow(destroyed));
  gLog.clear();
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, ThisModule(),
                            nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowExA(0, kClass, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);  // registered under another instance
  // WS_CHILD without a parent fails just as a destroyed parent does.
  EXPECT_EQ(ChildOf(nullptr), nullptr);
  EXPECT_EQ(ChildOf(destroyed), nullptr);
  // None of the failed creations reached any procedure.
  EXPECT_TRUE(gLog.empty());

  gReact = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    return message == WM_CREATE ? -1 : 0;
  };
  // WM_CREATE answering -1 fails creation: the window is sent WM_DESTROY, gets no WM_SIZE, and the
  // caller receives nullptr.
  EXPECT_EQ(TopLevel(), nullptr);
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0].message, static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(gLog[1], (Message{gLog[0].window, WM_DESTROY, 0, 0}));
  EXPECT_FALSE(IsWindow(gLog[0].window));
}

TEST_F(Windows, DestroyingAWindowSendsDestroyToItThenToItsChildrenNewestFirst) {
  const HWND view = TopLevel();
  const HWND first = ChildOf(view);
  const HWND second = ChildOf(view);
  const HWND inner = ChildOf(first);
  ASSERT_NE(inner, nullptr);
  // Children are listed oldest first: GW_CHILD gives the first one made, GW_HWNDNEXT the next.
  EXPECT_EQ(GetWindow(view, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(first, GW_CHILD), inner);
  EXPECT_EQ(GetWindow(second, GW_CHILD), nullptr);
  // An unrecognised GetWindow command answers nullptr.
  EXPECT_EQ(GetWindow(view, 99), nullptr);

  // Every window of the tree still exists while any of them handles WM_DESTROY.
  std::vector<std::vector<BOOL>> alive;
  gReact = [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_DESTROY)
      alive.push_back({IsWindow(view), IsWindow(first), IsWindow(second), IsWindow(inner)});
    return 0;
  };
  gLog.clear();
  EXPECT_TRUE(DestroyWindow(view));
  // The parent hears first, then its children newest first, each followed by its own subtree:
  // second, then first, then inner.
  EXPECT_EQ(Destroyed(), std::vector<HWND>({view, second, first, inner}));
  EXPECT_EQ(alive, std::vector<std::vector<BOOL>>(4, {TRUE, TRUE, TRUE, TRUE}));
  for (HWND w : {view, first, second, inner}) EXPECT_FALSE(IsWindow(w));
  // A handle that is already destroyed makes a second DestroyWindow fail.
  EXPECT_FALSE(DestroyWindow(view));
}

TEST_F(Windows, WindowTimersSendTimerOnThePumpedLoopUntilTheWindowIsDestroyed) {
  const HWND window = TopLevel();
  // With a window, SetTimer returns the identifier it was given.
  ASSERT_EQ(SetTimer(window, 7, 15, nullptr), 7u);
  ASSERT_EQ(SetTimer(window, 8, 40, nullptr), 8u);
  EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore + 2);
  gLog.clear();
  // 14 ms is short of the 15 ms period, so nothing is due yet.
  korvo_win::RunMessageLoopFor(14);
  EXPECT_TRUE(gLog.empty());
  korvo_win::RunMessageLoopFor(31);  // 45 ms: 7 at 15, 30, 45 and 8 at 40
  EXPECT_EQ(gLog, std::vector<Message>({{window, WM_TIMER, 7, 0},
                                        {window, WM_TIMER, 7, 0},
                                        {window, WM_TIMER, 8, 0},
                                        {window, WM_TIMER, 7, 0}}));
  // Set again, a timer starts over; killed, it stops.
  EXPECT_EQ(SetTimer(window, 7, 10, nullptr), 7u);
  // Resetting timer 7 restarts its count from now: over 10 ms with a 10 ms period it fires once.
  EXPECT_TRUE(KillTimer(window, 8));
  gLog.clear();
  korvo_win::RunMessageLoopFor(10);
  EXPECT_EQ(gLog, std::vector<Message>({{window, WM_TIMER, 7, 0}}));

  // Not for an identifier 0, nor for a window that is gone; the window's timers go with it.
  EXPECT_EQ(SetTimer(window, 0, 10, nullptr), 0u);
  EXPECT_TRUE(DestroyWindow(window));
  // Destroying the window removes both of its timers from the count.
  EXPECT_EQ(korvo_win::TimerCount(), mTimersBefore);
  EXPECT_EQ(SetTimer(window, 9, 10, nullptr), 0u);
  gLog.clear();
  // A run well past both periods shows that nothing is left to fire.
  korvo_win::RunMessageLoopFor(50);
  EXPECT_TRUE(gLog.empty());
}

std::vector<HWND> gTimerProcWindows;
// Records the window each time a timer with this procedure fires.
void CALLBACK RecordWindow(HWND window, UINT, UINT_PTR, DWORD) {
  gTimerProcWindows.push_back(window);
}

TEST_F(Windows, AWindowTimerWithAProcedureCallsItInsteadOfTheWindow) {
  gTimerProcWindows.clear();
  const HWND window = TopLevel();
  ASSERT_EQ(SetTimer(window, 3, 5, &RecordWindow), 3u);
  gLog.clear();
  korvo_win::RunMessageLoopFor(10);
  // A 5 ms period over 10 ms fires twice, both times through the procedure, so the window's own
  // procedure logs nothing.
  EXPECT_EQ(gTimerProcWindows, std::vector<HWND>({window, window}));
  EXPECT_TRUE(gLog.empty());
  EXPECT_TRUE(DestroyWindow(window));
  korvo_win::RunMessageLoopFor(10);
  // Still two after another 10 ms: the timer went with its window.
  EXPECT_EQ(gTimerProcWindows.size(), 2u);
}

TEST_F(Windows, AProcedureMayDestroyAndCreateWindowsFromInsideItsMessages) {
  const HWND view = TopLevel();
  const HWND a = ChildOf(view);
  const HWND b = ChildOf(view);
  const HWND timed = TopLevel();
  ASSERT_EQ(SetTimer(timed, 1, 10, nullptr), 1u);
  ASSERT_EQ(SetTimer(timed, 2, 10, nullptr), 2u);

  // Starts non-null so that a null afterwards proves the child creation inside WM_DESTROY was
  // attempted and failed.
  HWND madeWhileDestroying = reinterpret_cast<HWND>(1);
  // Starts TRUE so that FALSE afterwards can only come from the nested DestroyWindow call.
  BOOL selfAgain = TRUE;
  gReact = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_TIMER && wParam == 1) {
      EXPECT_TRUE(DestroyWindow(window));
    }
    if (message == WM_DESTROY && window == view) {
      selfAgain = DestroyWindow(view);      // already under way
      madeWhileDestroying = ChildOf(view);  // a window being destroyed takes no new children
    }
    if (message == WM_DESTROY && window == b) {
      EXPECT_TRUE(DestroyWindow(a));  // its sibling, gone at once
      EXPECT_FALSE(IsWindow(a));
    }
    return 0;
  };
  gLog.clear();
  // Timer 1 destroys its window; timer 2 of the same window, due in the same step, never fires.
  korvo_win::RunMessageLoopFor(10);
  // Only timer 1 and the destruction it causes appear; the second due timer of the destroyed
  // window is dropped.
  EXPECT_EQ(gLog, std::vector<Message>({{timed, WM_TIMER, 1, 0}, {timed, WM_DESTROY, 0, 0}}));
  EXPECT_FALSE(IsWindow(timed));

  gLog.clear();
  EXPECT_TRUE(DestroyWindow(view));
  EXPECT_FALSE(selfAgain);
  EXPECT_EQ(madeWhileDestroying, nullptr);
  // a is destroyed from inside b's WM_DESTROY, so its message follows b's, and the outer
  // destruction does not send it a second one.
  EXPECT_EQ(Destroyed(), std::vector<HWND>({view, b, a}));
}

TEST_F(Windows, TheDpiIsTheWindowsOwnOrItsNearestAncestorsAndZeroWhereNoneIsSet) {
  const HWND view = TopLevel();
  const HWND editor = ChildOf(view);
  const HWND inner = ChildOf(editor);
  EXPECT_EQ(GetDpiForWindow(view), 0u);  // a host that reports no DPI
  EXPECT_EQ(GetDpiForWindow(inner), 0u);

  struct Step {
    HWND window;
    UINT dpi;
    UINT view, editor, inner;  // what each then answers
  };
  // Setting the editor to 192 leaves the view at 144 and gives inner 192, because inner has no
  // value of its own and takes the editor's.
  const Step steps[] = {
      {view, 144, 144, 144, 144},
      {editor, 192, 144, 192, 192},
      {view, 96, 96, 192, 192},
      {editor, 0, 96, 96, 96},  // cleared: the ancestor's again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.window << " at " << s.dpi);
    EXPECT_TRUE(korvo_win::SetWindowDpi(s.window, s.dpi));
    EXPECT_EQ(GetDpiForWindow(view), s.view);
    EXPECT_EQ(GetDpiForWindow(editor), s.editor);
    EXPECT_EQ(GetDpiForWindow(inner), s.inner);
  }
  // Three windows each got WM_CREATE and WM_SIZE at creation, 6 in all.
  EXPECT_EQ(gLog.size(), 6u);  // creation only: setting a DPI sends nothing
  EXPECT_TRUE(DestroyWindow(view));
}

TEST_F(Windows, CaptureIsHeldByOneWindowAndReleasedWithIt) {
  const HWND a = TopLevel();
  const HWND b = TopLevel();
  EXPECT_EQ(GetCapture(), nullptr);
  // SetCapture returns the previous holder: none at first, then a when b takes capture over.
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  HWND seenElsewhere = b, takenElsewhere = b;
  // On a thread that owns no windows, capture reads as nullptr and neither taking nor releasing it
  // disturbs b.
  std::thread([&] {
    seenElsewhere = GetCapture();
    takenElsewhere = SetCapture(a);  // not a window of that thread
    ReleaseCapture();                // the holder is not of that thread either
  }).join();
  EXPECT_EQ(seenElsewhere, nullptr);
  EXPECT_EQ(takenElsewhere, nullptr);
  EXPECT_EQ(GetCapture(), b);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_TRUE(DestroyWindow(a));
  // Capture was on a, and destroying a releases it.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(DestroyWindow(b));
}

TEST(Pointer, ShowCursorCountsAndThePositionIsKept) {
  // The display counter is shared by the whole process, so the test works relative to its starting
  // value and returns to it.
  const int before = korvo_win::CursorDisplayCount();
  EXPECT_EQ(ShowCursor(FALSE), before - 1);
  EXPECT_EQ(ShowCursor(FALSE), before - 2);  // hiding twice needs showing twice
  EXPECT_EQ(ShowCursor(TRUE), before - 1);
  EXPECT_EQ(korvo_win::CursorDisplayCount(), before - 1);
  EXPECT_EQ(ShowCursor(TRUE), before);

  POINT saved{};
  ASSERT_TRUE(GetCursorPos(&saved));
  // Positions far outside any usual screen are stored exactly as given.
  EXPECT_TRUE(SetCursorPos(-5, 70000));  // no screen edges to stop it
  POINT now{};
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, -5);
  EXPECT_EQ(now.y, 70000);
  EXPECT_FALSE(GetCursorPos(nullptr));
  // Puts the position back, since it is shared with later tests.
  SetCursorPos(saved.x, saved.y);
}

TEST(MessageParameters, PairsOf16BitHalvesAndSignedPositions) {
  constexpr LPARAM position = MAKELPARAM(-3, 700);
  static_assert(GET_X_LPARAM(position) == -3 && GET_Y_LPARAM(position) == 700);
  // -3 kept in 16 bits is 0xFFFD; GET_X_LPARAM sign-extends it back to -3, while LOWORD does not.
  static_assert(LOWORD(static_cast<uintptr_t>(position)) == 0xFFFD);
  static_assert(HIWORD(static_cast<uintptr_t>(position)) == 700);
  static_assert(GET_Y_LPARAM(MAKELPARAM(0, -32768)) == -32768);
  constexpr WPARAM wheel = MAKEWPARAM(MK_SHIFT | MK_LBUTTON, -2 * WHEEL_DELTA);
  // WHEEL_DELTA is 120, so two notches down are -240, read back signed from the high half.
  static_assert(GET_WHEEL_DELTA_WPARAM(wheel) == -240);
  static_assert(GET_KEYSTATE_WPARAM(wheel) == (MK_SHIFT | MK_LBUTTON));
  // 0x12345 keeps only 0x2345 in the low half, and 1 in the high half adds 0x10000.
  EXPECT_EQ(MAKELPARAM(0x12345, 1), 0x10000 + 0x2345);  // each half cut to 16 bits
}

// Restores "no digitizer" however the test ends.
struct DigitizerSetting {
  // Holding the setting in a scoped object returns the digitizer to 0 even if an assertion leaves
  // the block early.
  explicit DigitizerSetting(int bits) { korvo_win::SetDigitizerCapabilities(bits); }
  ~DigitizerSetting() { korvo_win::SetDigitizerCapabilities(0); }
};

TEST_F(Windows, TheDigitizerIsWhatTheHostSaysAndTouchRegistrationIsPerWindow) {
  EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), 0);
  {
    const DigitizerSetting multiTouch(NID_MULTI_INPUT | NID_READY);
    EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), NID_MULTI_INPUT | NID_READY);
    EXPECT_EQ(GetSystemMetrics(0), 0);  // other metrics are unaffected
  }
  EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), 0);

  const HWND window = TopLevel();
  // A failing IsTouchWindow leaves the flags untouched, which the 99 shows.
  ULONG flags = 99;
  EXPECT_FALSE(IsTouchWindow(window, &flags));
  EXPECT_EQ(flags, 99u);
  BOOL registeredElsewhere = TRUE;
  // Registration from a thread other than the window's fails.
  std::thread([&] { registeredElsewhere = RegisterTouchWindow(window, 0); }).join();
  EXPECT_FALSE(registeredElsewhere);  // only the window's thread may
  EXPECT_TRUE(RegisterTouchWindow(window, TWF_WANTPALM));
  EXPECT_TRUE(IsTouchWindow(window, &flags));
  EXPECT_EQ(flags, TWF_WANTPALM);
  EXPECT_TRUE(IsTouchWindow(window, nullptr));
  EXPECT_TRUE(UnregisterTouchWindow(window));
  EXPECT_FALSE(IsTouchWindow(window, nullptr));
  EXPECT_TRUE(DestroyWindow(window));
  // Registration and unregistration both fail once the window is gone.
  EXPECT_FALSE(RegisterTouchWindow(window, 0));
  EXPECT_FALSE(UnregisterTouchWindow(window));
}

// What a touch window read of its last WM_TOUCH.
std::vector<TOUCHINPUT> gTouches;
// Kept after the message so the test can check the handle is no longer valid once delivery is
// over.
HTOUCHINPUT gTouchHandle = nullptr;

LRESULT CALLBACK ReadingTouches(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TOUCH) {
    gTouchHandle = reinterpret_cast<HTOUCHINPUT>(lParam);
    // The low word of wParam carries the point count, which sizes the buffer before it is filled.
    gTouches.assign(LOWORD(wParam), TOUCHINPUT{});
    // On failure the vector is emptied, so the test sees no points instead of zeroed ones.
    if (!GetTouchInputInfo(gTouchHandle, LOWORD(wParam), gTouches.data(), sizeof(TOUCHINPUT)))
      gTouches.clear();
    // Reading fewer points works; more than were sent, or the wrong record size, does not.
    TOUCHINPUT spare[2]{};
    EXPECT_TRUE(GetTouchInputInfo(gTouchHandle, 1, spare, sizeof(TOUCHINPUT)));
    EXPECT_FALSE(GetTouchInputInfo(gTouchHandle, LOWORD(wParam) + 1, spare, sizeof(TOUCHINPUT)));
    EXPECT_FALSE(GetTouchInputInfo(gTouchHandle, 1, spare, 8));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Windows, TouchesReachOnlyTouchWindowsThroughAHandleThatIsClosedAfterwards) {
  const WNDCLASSA c = ClassOf("TouchReader", &ReadingTouches);
  ASSERT_NE(RegisterClassA(&c), 0);
  const HWND window = CreateWindowExA(0, "TouchReader", "", WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                      nullptr, ThisModule(), nullptr);
  TOUCHINPUT points[2]{};
  points[0].x = 1250;
  points[0].dwID = 3;
  points[0].dwFlags = TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY;
  points[1].y = 4000;
  points[1].dwID = 4;
  points[1].dwFlags = TOUCHEVENTF_MOVE;
  // A window not registered for touch is refused, and its procedure never runs.
  EXPECT_FALSE(korvo_win::SendTouchInput(window, points, 2));  // not registered
  EXPECT_TRUE(gTouches.empty());
  ASSERT_TRUE(RegisterTouchWindow(window, 0));
  // A send with zero points fails.
  EXPECT_FALSE(korvo_win::SendTouchInput(window, points, 0));
  ASSERT_TRUE(korvo_win::SendTouchInput(window, points, 2));
  ASSERT_EQ(gTouches.size(), 2u);
  // TOUCH_COORD_TO_PIXEL divides by 100: 1250 gives 12 and 4000 gives 40.
  EXPECT_EQ(TOUCH_COORD_TO_PIXEL(gTouches[0].x), 12);
  EXPECT_EQ(gTouches[0].dwID, 3u);
  EXPECT_EQ(gTouches[1].dwFlags, TOUCHEVENTF_MOVE);
  EXPECT_EQ(TOUCH_COORD_TO_PIXEL(gTouches[1].y), 40);
  // The handle was closed once the message had been handled, so closing it again fails and reading
  // from it fails too.
  EXPECT_FALSE(CloseTouchInputHandle(gTouchHandle));  // closed after the message
  EXPECT_FALSE(GetTouchInputInfo(gTouchHandle, 1, points, sizeof(TOUCHINPUT)));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassA("TouchReader", ThisModule()));
}

TEST_F(Windows, TheScreenShowsAWindowsPictureUntilTheWindowGoes) {
  // A 2 by 1 window; the picture below is 8 bytes, four per pixel.
  const HWND window = TopLevel(2, 1);
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  // Nothing has been presented yet, so a capture finds no picture.
  EXPECT_FALSE(korvo_win::CaptureWindowPixels(window, rgba, width, height));
  const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  korvo_win::PresentWindowPixels(window, 2, 1, pixels);
  ASSERT_TRUE(korvo_win::CaptureWindowPixels(window, rgba, width, height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(rgba, std::vector<uint8_t>(pixels, pixels + 8));
  // Presenting an empty picture removes the stored one.
  korvo_win::PresentWindowPixels(window, 0, 0, nullptr);
  EXPECT_FALSE(korvo_win::CaptureWindowPixels(window, rgba, width, height));
  // A picture is presented again so the final capture shows that destroying the window discards
  // it.
  korvo_win::PresentWindowPixels(window, 2, 1, pixels);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(korvo_win::CaptureWindowPixels(window, rgba, width, height));
}

TEST_F(Windows, AClassIsRegisteredOncePerInstanceAndNameAndOutlivesNoWindow) {
  // The name is compared without regard to case.
  const WNDCLASSA sameName = ClassOf("KORVOWINDOWTEST", &Recording);
  // Registration fails because the name matches kClass when case is ignored, under the same
  // instance.
  EXPECT_EQ(RegisterClassA(&sameName), 0);
  WNDCLASSA otherInstance = ClassOf(kClass, &CountingTimers);
  otherInstance.hInstance = nullptr;
  // The same name under another instance is a separate class and registers.
  const ATOM other = RegisterClassA(&otherInstance);
  EXPECT_NE(other, 0);

  WNDCLASSA noName = ClassOf("", &Recording);
  // An empty name, a null name, a null procedure and a null class all fail to register.
  EXPECT_EQ(RegisterClassA(&noName), 0);
  noName.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClassA(&noName), 0);
  const WNDCLASSA noProcedure = ClassOf("KorvoNoProcedure", nullptr);
  EXPECT_EQ(RegisterClassA(&noProcedure), 0);
  EXPECT_EQ(RegisterClassA(nullptr), 0);

  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(ThisModule(), "korvowindowtest", &info));
  EXPECT_EQ(info.lpfnWndProc, &Recording);
  EXPECT_EQ(info.style, CS_DBLCLKS | CS_OWNDC);
  // The name comes back in the form it was asked for, not as registered.
  EXPECT_STREQ(info.lpszClassName, "korvowindowtest");
  EXPECT_FALSE(GetClassInfoA(ThisModule(), "NoSuchClass", &info));

  // Each instance's class makes windows with its own procedure.
  const HWND counting =
      CreateWindowExA(0, kClass, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The window uses CountingTimers from the class of the null instance, not Recording, which is
  // why the log stays empty.
  ASSERT_NE(counting, nullptr);
  // A class cannot be unregistered while a window of it exists.
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));  // a window of it exists
  EXPECT_TRUE(DestroyWindow(counting));
  EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
  // A second unregister of the same class fails because it is already gone.
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
  EXPECT_FALSE(UnregisterClassA("NoSuchClass", ThisModule()));
  EXPECT_TRUE(gLog.empty());
}

TEST_F(Windows, CallsForHandlesThatNameNoWindowFailAndCallNothing) {
  const HWND destroyed = TopLevel();
  ASSERT_TRUE(DestroyWindow(destroyed));
  gLog.clear();
  // A destroyed handle, nullptr, and an arbitrary value that creation never returned.
  for (HWND window : {destroyed, static_cast<HWND>(nullptr), reinterpret_cast<HWND>(0x1234)}) {
    SCOPED_TRACE(testing::Message() << window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_FALSE(GetWindowRect(window, &rect));
    // A failing rect query leaves the caller's RECT unchanged.
    EXPECT_EQ(rect.bottom, 4);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
    EXPECT_EQ(GetWindow(window, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetDpiForWindow(window), 0u);
    EXPECT_FALSE(korvo_win::SetWindowDpi(window, 96));
    EXPECT_EQ(SetCapture(window), nullptr);
    EXPECT_FALSE(RegisterTouchWindow(window, 0));
    EXPECT_FALSE(IsTouchWindow(window, nullptr));
    DWORD process = 7;
    EXPECT_EQ(GetWindowThreadProcessId(window, &process), 0u);
    // On failure the process identifier is set to 0.
    EXPECT_EQ(process, 0u);
  }
  EXPECT_TRUE(gLog.empty());
}

TEST_F(Windows, AWindowBelongsToTheThreadThatCreatedIt) {
  const WNDCLASSA c = ClassOf("KorvoCountingTimers", &CountingTimers);
  ASSERT_NE(RegisterClassA(&c), 0);
  // The first promise passes the new handle to the main thread; the second holds the owner back
  // until the main thread has finished its checks.
  std::promise<HWND> created;
  std::promise<void> checked;
  BOOL destroyedThere = FALSE;
  std::thread owner([&] {
    const HWND w = CreateWindowExA(0, "KorvoCountingTimers", "", 0, 0, 0, 1, 1, nullptr, nullptr,
                                   ThisModule(), nullptr);
    // The 1 ms timer cannot fire until the owner pumps its loop, which it does only after the
    // checks.
    SetTimer(w, 1, 1, nullptr);
    created.set_value(w);
    checked.get_future().wait();
    korvo_win::RunMessageLoopFor(3);  // the owner's loop sends its timer
    destroyedThere = DestroyWindow(w);
  });
  const HWND window = created.get_future().get();
  EXPECT_NE(window, nullptr);
  EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(DestroyWindow(window));
  // Setting a timer on another thread's window fails.
  EXPECT_EQ(SetTimer(window, 2, 1, nullptr), 0u);
  korvo_win::RunMessageLoopFor(3);  // this thread's loop does not
  // The owner has not yet pumped its loop, and this thread's loop does not deliver that window's
  // timer, so the count is still 0.
  EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
  checked.set_value();
  owner.join();
  // The owner thread may destroy its own window even though the main thread could not.
  EXPECT_TRUE(destroyedThere);
  EXPECT_TRUE(UnregisterClassA("KorvoCountingTimers", ThisModule()));
}

TEST_F(Windows, ManyThreadsCreatePumpAndDestroyAtOnce) {
  const WNDCLASSA c = ClassOf("KorvoCountingTimers", &CountingTimers);
  ASSERT_NE(RegisterClassA(&c), 0);
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const HWND parent = CreateWindowExA(0, "KorvoCountingTimers", "", 0, 0, 0, 1, 1, nullptr,
                                            nullptr, ThisModule(), nullptr);
        const HWND child = CreateWindowExA(0, "KorvoCountingTimers", "", WS_CHILD, 0, 0, 1, 1,
                                           parent, nullptr, ThisModule(), nullptr);
        // The DPI is set on the parent only; the child is expected to inherit it.
        korvo_win::SetWindowDpi(parent, 192);
        SetTimer(child, 1, 2, nullptr);
        korvo_win::RunMessageLoopFor(6);
        // A 2 ms period over 6 ms fires three times, counted in the child's user data; the child
        // reads 192 from its parent.
        if (GetWindowLongPtrA(child, GWLP_USERDATA) != 3 || GetDpiForWindow(child) != 192)
          wrong.fetch_add(1);
        // Destroying the parent must take the child with it.
        if (!DestroyWindow(parent) || IsWindow(child)) wrong.fetch_add(1);
      }
    });
  // The main thread reads the window count while the workers create and destroy windows.
  for (int i = 0; i < 1000; ++i) korvo_win::WindowCount();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(UnregisterClassA("KorvoCountingTimers", ThisModule()));
}

}  // namespace
