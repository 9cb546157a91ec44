#pragma once
// The few Windows services that the plug-in library's code names, for a machine without Windows:
// critical sections, module handles and the library entry point, the resources embedded in a
// module, thread and window timers with the message loop that runs them, windows with their
// classes and messages, pointer capture and visibility, the DPI of a window, and the digitizer
// query with touch registration.

#include <cstdint>
#include <mutex>

#define WINAPI
#define CALLBACK

using BOOL = int;
using UINT = uint32_t;
using UINT_PTR = uintptr_t;
using DWORD = uint32_t;
using LPVOID = void*;
using LPCSTR = const char*;
// The sizes are Windows' own (LONG and ULONG are 32 bits there).
using WORD = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using PULONG = ULONG*;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = WORD;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Critical sections: recursive locks (the owning thread may enter again; every enter needs its
// leave). A CRITICAL_SECTION is plain storage until InitializeCriticalSection and after
// DeleteCriticalSection; it must not be copied or moved while initialised. Any thread.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char mStorage[sizeof(std::recursive_mutex)];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
// Waits while another thread owns the section.
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// Only when no thread owns it.
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// A loaded module (the program or a shared library) is identified by the address at which it is
// loaded; an instance handle and a module handle are the same thing.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (the only form offered; module handles are never
// counted, so UNCHANGED_REFCOUNT may be added): the handle of the module that contains the
// address `moduleName`. FALSE, and *outModule null, for an address in no module or another form.
BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* outModule);

// The library entry point. A module that defines it is called with its own handle once while it
// is loaded (DLL_PROCESS_ATTACH) and once while it is unloaded (DLL_PROCESS_DETACH), on the
// loading / unloading thread, among the module's static initialisers / finalisers: it may not rely
// on any other static object of the module being constructed. The answer is ignored.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Embedded resources. Each module carries a table of resources (name, type, bytes), which the
// loader registers under the module's handle before the module's DllMain runs at load and removes
// after DllMain runs at unload. Names are compared without one pair of enclosing double-quote
// characters (on the name stored and on the name asked for alike) and without regard to the case
// of ASCII letters; types are compared without regard to case. Numeric names and types (values
// below 0x10000, as MAKEINTRESOURCE makes) match nothing here. Any thread.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// The resource `name` of type `type` in the registered module `module`; null when the module is
// not registered (a null module included) or holds no such resource.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The handle of the resource's bytes; null unless `resource` is a resource of `module`.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of the loaded resource (the bytes live as long as the module is loaded; nothing
// is to be freed); null for a null handle.
LPVOID LockResource(HGLOBAL data);
// The size in bytes; 0 unless `resource` is a resource of `module`.
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace korvo_win {

// One embedded resource, the name as stored (quotes included).
struct EmbeddedResource {
  const char* mName;
  const char* mType;
  const unsigned char* mBytes;
  DWORD mSize;
};

struct ResourceTable {
  const EmbeddedResource* mEntries;
  int mCount;
};

// The resource table of the module that contains the reference: each module that links the
// loader's unit (WinModule.cpp) defines it, as its build generates it. Constant-initialised.
extern const ResourceTable kThisModuleResources;

// [the loading thread] The loader's part: the module's table under its handle (replacing one
// registered before under that handle), and its removal.
void RegisterModuleResources(HMODULE module, const ResourceTable* table);
void UnregisterModuleResources(HMODULE module);

}  // namespace korvo_win

// System metrics. SM_DIGITIZER answers the digitizer's capability bits: what
// korvo_win::SetDigitizerCapabilities last set, 0 (no digitizer, so no NID_MULTI_INPUT) unless a
// host or test set another; every other metric answers 0. Any thread.
inline constexpr int SM_DIGITIZER = 94;
inline constexpr int NID_MULTI_INPUT = 0x40;
inline constexpr int NID_READY = 0x80;
int GetSystemMetrics(int index);

namespace korvo_win {

// [any thread] Stand-in only: the capability bits that GetSystemMetrics(SM_DIGITIZER) answers
// from now on (the machine the host pretends to run on). A test that sets them restores 0.
void SetDigitizerCapabilities(int bits);

}  // namespace korvo_win

// Threads are told apart by an identifier that is non-zero and distinct for each thread of the
// process and stays the same for the thread's life. Any thread.
DWORD GetCurrentThreadId();

// Windows are named by handles (see "Windows" below); a handle is never used again for another
// window once its window is destroyed.
struct HWND__;
using HWND = HWND__*;

// Messages. A window procedure receives a message with two parameters and answers a result whose
// meaning depends on the message; parameters that carry two 16-bit halves are built and taken
// apart with the functions below.
inline constexpr UINT WM_CREATE = 0x0001;       // lParam: the CREATESTRUCTA*; answer -1 to refuse
inline constexpr UINT WM_DESTROY = 0x0002;      // the window is being destroyed; answer 0
inline constexpr UINT WM_SIZE = 0x0005;         // wParam: SIZE_RESTORED; lParam: (width, height)
inline constexpr UINT WM_PAINT = 0x000F;        // no parameters; answer 0
inline constexpr UINT WM_TIMER = 0x0113;        // wParam: the timer's identifier; lParam: 0
inline constexpr UINT WM_MOUSEMOVE = 0x0200;    // wParam: MK_ keys; lParam: (x, y) client pixels
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;  // parameters as WM_MOUSEMOVE
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;  // the system sends it to CS_DBLCLKS classes
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
// wParam: (MK_ keys, signed wheel delta in multiples of WHEEL_DELTA per notch); lParam: (x, y) in
// screen pixels.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_TOUCH = 0x0240;       // the system sends it to touch windows
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;  // no parameters
// wParam: (new DPI, new DPI); lParam: the suggested window RECT* in screen pixels.
inline constexpr UINT WM_DPICHANGED = 0x02E0;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr WORD MK_LBUTTON = 0x0001;
inline constexpr WORD MK_RBUTTON = 0x0002;
inline constexpr WORD MK_SHIFT = 0x0004;
inline constexpr WORD MK_CONTROL = 0x0008;

// The low and high 16 bits of a parameter; a pair of 16-bit values (each cut to its low 16 bits)
// as a parameter, the first in the low half; the halves of a pointer position as signed values
// (client or screen pixels may be negative); the halves of WM_MOUSEWHEEL's wParam.
constexpr WORD LOWORD(uintptr_t value) {
  return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value) {
  return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(uintptr_t low, uintptr_t high) {
  return static_cast<LPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr WPARAM MAKEWPARAM(uintptr_t low, uintptr_t high) {
  return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr int GET_X_LPARAM(LPARAM lParam) {
  return static_cast<short>(LOWORD(static_cast<uintptr_t>(lParam)));
}
constexpr int GET_Y_LPARAM(LPARAM lParam) {
  return static_cast<short>(HIWORD(static_cast<uintptr_t>(lParam)));
}
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wParam) {
  return static_cast<short>(HIWORD(wParam));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wParam) {
  return LOWORD(wParam);
}

// Timers. A timer belongs to the thread that sets it and fires only while that thread runs its
// message loop (here korvo_win::RunMessageLoopFor): each time `elapse` milliseconds of the loop's
// clock have passed since it was set or last fired, the loop calls its procedure on that thread
// with WM_TIMER, the timer's identifier and the clock in milliseconds, or, for a window timer set
// without a procedure, sends the window WM_TIMER with wParam = the identifier and lParam = 0. The
// timer table is one per process, shared by every module, as the system's is.
using TIMERPROC = void(CALLBACK*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// [any thread; a window timer: the window's thread] Without a window (null): a new timer of the
// calling thread with an identifier chosen here (idEvent is ignored), which needs a procedure;
// with a window: the timer (window, idEvent), replacing one that exists, and the identifier is
// idEvent; the procedure may be null. An elapse of 0 counts as 1 ms. Answers the identifier, or 0
// (nothing set) when a thread timer has no procedure, or the window is not a window of the calling
// thread (unknown, destroyed, or another thread's), or a window timer's idEvent is 0.
UINT_PTR SetTimer(HWND window, UINT_PTR idEvent, UINT elapse, TIMERPROC proc);
// [any thread] Removes the timer (window, id); it does not fire again, not even in a loop step
// that is calling other timers at that moment. FALSE when there is no such timer. DestroyWindow
// removes every timer of the window.
BOOL KillTimer(HWND window, UINT_PTR id);

namespace korvo_win {

// [the pumping thread] The host's message pump: runs the calling thread's loop clock on by
// `milliseconds` (nothing for 0 or less) in steps of 1 ms, and at each step calls, in the order
// they were set, the due timers of this thread (each at most once per step, with the step's clock
// as `time`); a procedure may set, kill, create and destroy re-entrantly, and a timer killed or
// whose window is destroyed before its turn in the step does not fire. The clock goes straight
// from one step at which a timer of this thread is due to the next, and at the end to the span's
// last millisecond, so a span costs the firings within it, not its length. No wall-clock time
// passes or is waited for.
void RunMessageLoopFor(int milliseconds);
// [any thread] Number of timers that exist, of every thread (a diagnostic for hosts and tests).
int TimerCount();
// [any thread] Removes every timer of `window` (DestroyWindow's step); answers how many.
int KillWindowTimers(HWND window);

}  // namespace korvo_win

// Windows. There is no screen: a window is a record in a table that is one per process, shared by
// every module (as the system's window manager is), guarded by one mutex that is never held while
// a window procedure runs, so procedures may create and destroy windows, set timers and send
// messages re-entrantly. A window belongs to the thread that creates it; only that thread may
// destroy it or set its timers, and the message loop of that thread alone sends it WM_TIMER.
// Positions are kept and answered but place nothing: every window lies at the screen origin, so
// screen, window and client coordinates coincide (a pointer position in window pixels is also one
// in screen pixels). Nothing is drawn: WM_PAINT is sent only by whoever calls SendMessageA.
// Calls naming an unknown or destroyed window fail as the system's do (FALSE, 0 or null) and
// never touch freed memory; a handle is never given to a second window.
using WNDPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using HICON = void*;
using HCURSOR = void*;
using HBRUSH = void*;
struct HMENU__;
using HMENU = HMENU__*;

inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr int GWLP_USERDATA = -21;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;  // extra class and window bytes: not kept here (use GWLP_USERDATA)
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;  // icon, pointer shape, background and menu: kept, used for nothing
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// What WM_CREATE's lParam points at, for the duration of the message: the arguments of
// CreateWindowExA (the size already limited to 0 and more).
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;

struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;

// Window classes, one per (instance, class name), the name compared without regard to the case of
// ASCII letters. Numeric class names (atoms as MAKEINTATOM makes them) match nothing here. Any
// thread.
// A new class with the description's style, procedure and the rest (the name is copied). Answers
// its atom, non-zero, or 0 when the pair is registered already or the description has no name or
// no procedure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// FALSE when the pair is not registered or a window of the class still exists.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// The registered description (lpszClassName is `className` as passed); FALSE, and *windowClass
// untouched, when the pair is not registered.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass);

// [the creating thread, which owns the window from then on] A window of the class (instance,
// className), with the class's procedure, `style` kept (WS_CHILD makes it a child window of
// `parent`, which must then be a live window that is not being destroyed; without WS_CHILD the
// window is top-level and `parent` is ignored), position (x, y) and size (width, height), a
// negative size taken as 0. The procedure first receives WM_CREATE with a CREATESTRUCTA* holding
// the arguments (lpCreateParams = param); an answer of -1 destroys the window again (WM_DESTROY
// included) and CreateWindowExA answers null. Then it receives WM_SIZE (SIZE_RESTORED,
// MAKELPARAM(width, height)). Answers the new handle, or null when the class is not registered,
// a child has no live parent, WM_CREATE answered -1, or the procedure destroyed the window during
// those two messages. exStyle, windowName and menu are kept for WM_CREATE only.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// [the window's thread] Sends WM_DESTROY to the window and then to each of its child windows,
// the newest first, each followed by its own children (so a parent receives it before its
// children, and every window of the tree still exists while it handles WM_DESTROY); then the
// windows go, children before parents, each with its timers and a pointer capture it holds, and
// their handles become invalid. A procedure may destroy other windows meanwhile (a window that
// one destroys this way goes at once); a window being destroyed accepts no new children. FALSE
// for an unknown window, one being destroyed already, or another thread's.
BOOL DestroyWindow(HWND window);
// [any thread] TRUE while the window exists (during its WM_DESTROY too).
BOOL IsWindow(HWND window);
// [any thread] The identifier of the window's thread (GetCurrentThreadId there), 0 for an unknown
// window. *processId, when given, is set to the process's identifier (0 for an unknown window).
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// [any thread] Only GWLP_USERDATA, a pointer-sized value of the window, 0 at creation. Set answers
// the previous value; both answer 0 for an unknown window or another index (which changes
// nothing).
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);

// [any thread] Calls the window's procedure with the message on the calling thread, at once (no
// queue and no passing to the window's thread), and answers its result; 0 for an unknown window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// [any thread] The default handling of a message: nothing, and the answer is 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// [any thread; WM_SIZE runs on the calling thread] New position (x, y) unless SWP_NOMOVE and new
// size (cx, cy, a negative one taken as 0) unless SWP_NOSIZE; when the size changes, the
// procedure receives WM_SIZE (SIZE_RESTORED, MAKELPARAM(cx, cy)). There is no Z order here:
// insertAfter, SWP_NOZORDER and SWP_NOACTIVATE change nothing. FALSE for an unknown window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// [any thread] (0, 0, width, height). FALSE, and *rect untouched, for an unknown window.
BOOL GetClientRect(HWND window, LPRECT rect);
// [any thread] (x, y, x + width, y + height) from the kept position and size. FALSE, and *rect
// untouched, for an unknown window.
BOOL GetWindowRect(HWND window, LPRECT rect);
// [any thread] A child window's parent; null for a top-level or unknown window.
HWND GetParent(HWND window);
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_CHILD = 5;
// [any thread] GW_CHILD: the window's first child; GW_HWNDNEXT: the next window with the same
// parent (top-level windows count as children of none); both in the order of creation. Null when
// there is none, for another command, or for an unknown window.
HWND GetWindow(HWND window, UINT command);

// Pointer capture: at most one window of the process holds it. [the window's thread]
// SetCapture gives it to a window of the calling thread and answers the previous holder (null
// for none); for an unknown window or another thread's it changes nothing and answers null.
// ReleaseCapture takes it from the holder when that is a window of the calling thread and answers
// TRUE. GetCapture answers the holder when it is a window of the calling thread, else null.
// DestroyWindow releases it too. No WM_CAPTURECHANGED is sent.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// The pointer: there is none to see, but its display counter and position are kept, one of each
// per process. [any thread] ShowCursor adds 1 (show) or takes 1 (hide) from the counter, which
// starts at 0, and answers the new count; the pointer would show while the count is 0 or more.
// SetCursorPos / GetCursorPos keep and answer a position in screen pixels (not limited: there are
// no screen edges), (0, 0) until set; GetCursorPos answers FALSE for a null point.
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(LPPOINT point);

// [any thread] The DPI of the window: the one set for it by korvo_win::SetWindowDpi or, when none
// is, that of its nearest ancestor that has one; 0 when none is set up the chain (a host that
// reports no DPI) and for an unknown window. 96 DPI is 100 %.
UINT GetDpiForWindow(HWND window);

// Touch input. [any thread for IsTouchWindow, the window's thread otherwise] RegisterTouchWindow
// marks a window of the calling thread as taking WM_TOUCH, with the flags (TWF_ values), and
// UnregisterTouchWindow clears it: TRUE for a live window of the calling thread, FALSE otherwise.
// IsTouchWindow answers whether it is registered, and its flags in *flags when it is and flags is
// not null. Touches reach a registered window as WM_TOUCH (wParam: the number of touch points in
// its low word; lParam: an HTOUCHINPUT), whose points GetTouchInputInfo reads until
// CloseTouchInputHandle closes the handle; here only a host sends them (korvo_win::SendTouchInput).
inline constexpr ULONG TWF_FINETOUCH = 0x00000001;
inline constexpr ULONG TWF_WANTPALM = 0x00000002;
BOOL RegisterTouchWindow(HWND window, ULONG flags);
BOOL UnregisterTouchWindow(HWND window);
BOOL IsTouchWindow(HWND window, PULONG flags);

struct HTOUCHINPUT__;
using HTOUCHINPUT = HTOUCHINPUT__*;
inline constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
inline constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
inline constexpr DWORD TOUCHEVENTF_UP = 0x0004;
inline constexpr DWORD TOUCHEVENTF_PRIMARY = 0x0010;

// One touch point: x and y in hundredths of a pixel, the touch's identifier (the same from its
// DOWN to its UP), what happened (TOUCHEVENTF_ values) and when (ms).
struct TOUCHINPUT {
  LONG x;
  LONG y;
  void* hSource;
  DWORD dwID;
  DWORD dwFlags;
  DWORD dwMask;
  DWORD dwTime;
  uintptr_t dwExtraInfo;
  DWORD cxContact;
  DWORD cyContact;
};
// Pixels of a TOUCHINPUT coordinate.
#define TOUCH_COORD_TO_PIXEL(l) ((l) / 100)

// [the thread the WM_TOUCH came to] Copies the first `count` points of an open handle (count at
// most its number of points, size sizeof(TOUCHINPUT)); FALSE, nothing copied, otherwise.
BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* points, int size);
// Closes the handle; FALSE for one that is not open.
BOOL CloseTouchInputHandle(HTOUCHINPUT input);

namespace korvo_win {

// [any thread] Stand-in only: the DPI of the screen that the window is on, as the host says (0
// clears it, and the window takes its ancestors' again). Sends no message: a host that moves its
// view to another DPI sends WM_DPICHANGED itself. FALSE for an unknown window.
BOOL SetWindowDpi(HWND window, UINT dpi);
// [any thread] The pointer's display counter (ShowCursor's last answer), for hosts and tests.
int CursorDisplayCount();
// [any thread] Number of windows that exist, of every thread (a diagnostic for hosts and tests).
int WindowCount();
// [the window's thread] Stand-in only, the digitizer's part: sends WM_TOUCH with `count` points
// (1 to 256) to a window registered for touch, through a handle that is closed after the window
// procedure returns if the procedure did not close it. FALSE, nothing sent, for a window that is
// not registered or a count out of range.
BOOL SendTouchInput(HWND window, const TOUCHINPUT* points, UINT count);

}  // namespace korvo_win
