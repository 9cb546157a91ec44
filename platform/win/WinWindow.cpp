// Window classes, windows and their messages, pointer capture, the pointer's counter and position,
// DPI and touch registration. One table per process holds them all, guarded by one mutex that is
// never held while a window procedure runs, nor while the timer table's mutex is taken.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "WinScreen.h"
#include "windows.h"

namespace {

struct WindowClass {
  HINSTANCE instance;
  std::string name;
  WNDCLASSA description;  // lpszClassName null: the name is `name`
  ATOM atom;
};

struct Window {
  ATOM atom;  // its class
  WNDPROC proc;
  DWORD thread;  // the creating thread, which owns it
  HWND parent;   // null for a top-level window
  LONG x, y, width, height;
  LONG_PTR userData = 0;
  UINT dpi = 0;  // 0: none set, the ancestors' holds
  bool touch = false;
  ULONG touchFlags = 0;
  bool destroying = false;  // DestroyWindow has begun: no new children, no second destruction
};

struct WindowTable {
  std::mutex mutex;
  std::vector<WindowClass> classes;
  // By handle value; handles rise with each creation, so this is also the order of creation.
  std::map<uintptr_t, Window> windows;
  uintptr_t nextHandle = 0x10000;
  HWND capture = nullptr;
  POINT cursor{0, 0};
};

// Never destroyed, so that windows may be destroyed by exit-time destructors of any module.
WindowTable& Table() {
  static WindowTable* const table = new WindowTable;
  return *table;
}

std::atomic<int> gCursorCount{0};

// Class names given as atoms (MAKEINTATOM) are pointer values below 0x10000.
bool IsNumeric(LPCSTR text) {
  return reinterpret_cast<uintptr_t>(text) < 0x10000;
}

// Under the table's lock: the window, or null.
Window* Find(WindowTable& table, HWND handle) {
  const auto it = table.windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.windows.end() ? nullptr : &it->second;
}

// Under the table's lock: the window when it belongs to the calling thread, or null.
Window* FindOwn(WindowTable& table, HWND handle) {
  Window* window = Find(table, handle);
  return window && window->thread == GetCurrentThreadId() ? window : nullptr;
}

// f(the window's record) under the table's lock for a known window; `otherwise` for another.
template <class R, class F>
R WithWindow(HWND handle, R otherwise, F f) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  Window* window = Find(table, handle);
  return window ? f(*window) : otherwise;
}

HWND HandleOf(uintptr_t key) {
  return reinterpret_cast<HWND>(key);
}

// Under the table's lock.
std::vector<WindowClass>::iterator FindClass(WindowTable& table, HINSTANCE instance, LPCSTR name) {
  return std::find_if(table.classes.begin(), table.classes.end(), [&](const WindowClass& c) {
    return c.instance == instance && strcasecmp(c.name.c_str(), name) == 0;
  });
}

LONG NotNegative(int size) {
  return std::max(size, 0);
}

// Under the table's lock: the newest child of `parent` that `pick` accepts, marked `destroying`,
// or null.
template <class Pick>
HWND MarkNewestChild(WindowTable& table, HWND parent, Pick pick) {
  for (auto it = table.windows.rbegin(); it != table.windows.rend(); ++it)
    if (it->second.parent == parent && pick(it->second)) {
      it->second.destroying = true;
      return HandleOf(it->first);
    }
  return nullptr;
}

// The first half of destroying a window already marked `destroying`: WM_DESTROY to it, then to
// each child not yet being destroyed, newest first, each followed by its own children.
void SendDestroyMessages(HWND handle) {
  WindowTable& table = Table();
  SendMessageA(handle, WM_DESTROY, 0, 0);
  for (;;) {
    HWND child = nullptr;
    {
      const std::lock_guard<std::mutex> lock(table.mutex);
      child = MarkNewestChild(table, handle, [](const Window& w) { return !w.destroying; });
    }
    if (!child) return;
    SendDestroyMessages(child);
  }
}

// The second half: the records of the window's remaining children (newest first, each after its
// own children), then its own, each with its capture and its timers. No procedure runs.
void FreeDestroyed(HWND handle) {
  WindowTable& table = Table();
  for (;;) {
    HWND child = nullptr;
    {
      const std::lock_guard<std::mutex> lock(table.mutex);
      child = MarkNewestChild(table, handle, [](const Window&) { return true; });
    }
    if (!child) break;
    FreeDestroyed(child);
  }
  {
    const std::lock_guard<std::mutex> lock(table.mutex);
    if (table.capture == handle) table.capture = nullptr;
    table.windows.erase(reinterpret_cast<uintptr_t>(handle));
  }
  // After the record has gone, so that no timer can be set for the window in between; and the
  // screen shows nothing of it any more.
  korvo_win::KillWindowTimers(handle);
  korvo_win::PresentWindowPixels(handle, 0, 0, nullptr);
}

// A window of the calling thread takes touch input or stops taking it.
BOOL SetTouch(HWND window, bool touch, ULONG flags) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  Window* own = FindOwn(table, window);
  if (!own) return FALSE;
  own->touch = touch;
  own->touchFlags = flags;
  return TRUE;
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpfnWndProc || IsNumeric(windowClass->lpszClassName) ||
      windowClass->lpszClassName[0] == '\0')
    return 0;
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  if (FindClass(table, windowClass->hInstance, windowClass->lpszClassName) != table.classes.end())
    return 0;
  // The lowest atom in the range the system gives classes (0xC000 to 0xFFFF) that no class holds.
  for (unsigned atom = 0xC000; atom <= 0xFFFF; ++atom) {
    if (std::any_of(table.classes.begin(), table.classes.end(),
                    [&](const WindowClass& c) { return c.atom == atom; }))
      continue;
    WNDCLASSA description = *windowClass;
    description.lpszClassName = nullptr;
    table.classes.push_back(
        {windowClass->hInstance, windowClass->lpszClassName, description, static_cast<ATOM>(atom)});
    return static_cast<ATOM>(atom);
  }
  return 0;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (IsNumeric(className)) return FALSE;
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = FindClass(table, instance, className);
  if (found == table.classes.end()) return FALSE;
  if (std::any_of(table.windows.begin(), table.windows.end(),
                  [&](const auto& w) { return w.second.atom == found->atom; }))
    return FALSE;
  table.classes.erase(found);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass) {
  if (IsNumeric(className) || !windowClass) return FALSE;
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = FindClass(table, instance, className);
  if (found == table.classes.end()) return FALSE;
  *windowClass = found->description;
  windowClass->lpszClassName = className;
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  if (IsNumeric(className)) return nullptr;
  WindowTable& table = Table();
  const bool child = (style & WS_CHILD) != 0;
  HWND handle = nullptr;
  {
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = FindClass(table, instance, className);
    if (found == table.classes.end()) return nullptr;
    if (child) {
      const Window* parentWindow = Find(table, parent);
      if (!parentWindow || parentWindow->destroying) return nullptr;
    }
    const uintptr_t key = table.nextHandle;
    table.nextHandle += 4;
    handle = HandleOf(key);
    table.windows.emplace(
        key, Window{found->atom, found->description.lpfnWndProc, GetCurrentThreadId(),
                    child ? parent : nullptr, x, y, NotNegative(width), NotNegative(height)});
  }
  CREATESTRUCTA create{param,
                       instance,
                       menu,
                       parent,
                       static_cast<int>(NotNegative(height)),
                       static_cast<int>(NotNegative(width)),
                       y,
                       x,
                       static_cast<LONG>(style),
                       windowName,
                       className,
                       exStyle};
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  RECT client{};
  if (!GetClientRect(handle, &client)) return nullptr;
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowTable& table = Table();
  {
    const std::lock_guard<std::mutex> lock(table.mutex);
    Window* own = FindOwn(table, window);
    if (!own || own->destroying) return FALSE;
    own->destroying = true;
  }
  SendDestroyMessages(window);
  FreeDestroyed(window);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  return WithWindow(window, FALSE, [](Window&) { return TRUE; });
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const Window* found = Find(table, window);
  if (processId) *processId = found ? static_cast<DWORD>(getpid()) : 0;
  return found ? found->thread : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  if (index != GWLP_USERDATA) return 0;
  return WithWindow(window, LONG_PTR{0},
                    [&](Window& w) { return std::exchange(w.userData, value); });
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  if (index != GWLP_USERDATA) return 0;
  return WithWindow(window, LONG_PTR{0}, [](Window& w) { return w.userData; });
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    WindowTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const Window* found = Find(table, window);
    if (!found) return 0;
    proc = found->proc;
  }
  return proc(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  LONG width = 0, height = 0;
  bool resized = false;
  {
    WindowTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    Window* found = Find(table, window);
    if (!found) return FALSE;
    if (!(flags & SWP_NOMOVE)) {
      found->x = x;
      found->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      resized = NotNegative(cx) != found->width || NotNegative(cy) != found->height;
      found->width = NotNegative(cx);
      found->height = NotNegative(cy);
    }
    width = found->width;
    height = found->height;
  }
  if (resized) SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return WithWindow(window, FALSE, [&](Window& w) {
    *rect = {0, 0, w.width, w.height};
    return TRUE;
  });
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  return WithWindow(window, FALSE, [&](Window& w) {
    *rect = {w.x, w.y, w.x + w.width, w.y + w.height};
    return TRUE;
  });
}

HWND GetParent(HWND window) {
  return WithWindow(window, HWND{nullptr}, [](Window& w) { return w.parent; });
}

HWND GetWindow(HWND window, UINT command) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  const auto self = table.windows.find(reinterpret_cast<uintptr_t>(window));
  if (self == table.windows.end()) return nullptr;
  // The first window after `from` whose parent is `parent`.
  const auto firstWithParent = [&](auto from, HWND parent) {
    const auto it = std::find_if(from, table.windows.end(),
                                 [&](const auto& w) { return w.second.parent == parent; });
    return it == table.windows.end() ? nullptr : HandleOf(it->first);
  };
  switch (command) {
    case GW_CHILD:
      return firstWithParent(std::next(self), window);  // children are newer than their parent
    case GW_HWNDNEXT:
      return firstWithParent(std::next(self), self->second.parent);
    default:
      return nullptr;
  }
}

HWND SetCapture(HWND window) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  if (!FindOwn(table, window)) return nullptr;
  return std::exchange(table.capture, window);
}

BOOL ReleaseCapture() {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  if (FindOwn(table, table.capture)) table.capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return FindOwn(table, table.capture) ? table.capture : nullptr;
}

int ShowCursor(BOOL show) {
  const int step = show ? 1 : -1;
  return gCursorCount.fetch_add(step, std::memory_order_relaxed) + step;
}

BOOL SetCursorPos(int x, int y) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  table.cursor = {x, y};
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  *point = table.cursor;
  return TRUE;
}

UINT GetDpiForWindow(HWND window) {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  for (const Window* w = Find(table, window); w; w = Find(table, w->parent))
    if (w->dpi != 0) return w->dpi;
  return 0;
}

BOOL RegisterTouchWindow(HWND window, ULONG flags) {
  return SetTouch(window, true, flags);
}

BOOL UnregisterTouchWindow(HWND window) {
  return SetTouch(window, false, 0);
}

BOOL IsTouchWindow(HWND window, PULONG flags) {
  return WithWindow(window, FALSE, [&](Window& w) {
    if (!w.touch) return FALSE;
    if (flags) *flags = w.touchFlags;
    return TRUE;
  });
}

namespace korvo_win {

BOOL SetWindowDpi(HWND window, UINT dpi) {
  return WithWindow(window, FALSE, [&](Window& w) {
    w.dpi = dpi;
    return TRUE;
  });
}

int CursorDisplayCount() {
  return gCursorCount.load(std::memory_order_relaxed);
}

int WindowCount() {
  WindowTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<int>(table.windows.size());
}

}  // namespace korvo_win
