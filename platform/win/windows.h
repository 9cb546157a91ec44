#pragma once
// The few Windows services that the plug-in library's code names, for a machine without Windows:
// critical sections, module handles and the library entry point, the resources embedded in a
// module, thread timers with the message loop that runs them, and the system metric of the
// digitizer query.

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

// System metrics. SM_DIGITIZER answers the digitizer's capability bits; this machine has none,
// so the answer is 0 (no NID_MULTI_INPUT).
inline constexpr int SM_DIGITIZER = 94;
inline constexpr int NID_MULTI_INPUT = 0x40;
inline constexpr int NID_READY = 0x80;
int GetSystemMetrics(int index);

// Timers. A timer belongs to the thread that sets it and fires only while that thread runs its
// message loop (here korvo_win::RunMessageLoopFor): each time `elapse` milliseconds of the loop's
// clock have passed since it was set or last fired, the loop calls its procedure on that thread
// with WM_TIMER, the timer's identifier and the clock in milliseconds. The timer table is one per
// process, shared by every module, as the system's is.
struct HWND__;
using HWND = HWND__*;
inline constexpr UINT WM_TIMER = 0x0113;
using TIMERPROC = void(CALLBACK*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// [any thread] Without a window (null): a new timer of the calling thread with an identifier
// chosen here (idEvent is ignored); with a window: the timer (window, idEvent), replacing one that
// exists, and the identifier is idEvent. An elapse of 0 counts as 1 ms. Answers the identifier, or
// 0 (nothing set) when there is no procedure or a window timer's idEvent is 0.
UINT_PTR SetTimer(HWND window, UINT_PTR idEvent, UINT elapse, TIMERPROC proc);
// [any thread] Removes the timer (window, id); it does not fire again, not even in a loop step
// that is calling other timers at that moment. FALSE when there is no such timer.
BOOL KillTimer(HWND window, UINT_PTR id);

namespace korvo_win {

// [the pumping thread] The host's message pump: advances the calling thread's loop clock in steps
// of 1 ms, `milliseconds` times, and at each step calls, in the order they were set, the due
// timers of this thread (each at most once per step). No wall-clock time passes or is waited for.
void RunMessageLoopFor(int milliseconds);
// [any thread] Number of timers that exist, of every thread (a diagnostic for hosts and tests).
int TimerCount();

}  // namespace korvo_win
