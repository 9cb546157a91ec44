// The instance factory: every KORVO comes from here, constructed under the process-wide factory
// lock, and the exit-time deletion of that lock.

#include <cstdlib>

#include "KORVO.h"
#include "windows.h"

namespace {

// The factory lock: a critical section, created on the first call of the factory in the process
// and deleted by DestroyFactoryLock when the module's exit-time destructors run. Lock order: the
// factory lock, then the framework's timer-list lock (construction starts the framework timer).
class FactoryLock {
 public:
  // Creates the critical section, then registers its deletion (the result of atexit is not
  // examined). Runs once, under the thread-safe initialisation of the factory's local static.
  FactoryLock() noexcept;
  FactoryLock(const FactoryLock&) = delete;
  FactoryLock& operator=(const FactoryLock&) = delete;

  CRITICAL_SECTION& Section() noexcept { return mSection; }

 private:
  CRITICAL_SECTION mSection;
};

// The one created lock, for DestroyFactoryLock, which atexit calls without arguments.
FactoryLock* gCreatedFactoryLock = nullptr;

// [the unloading thread, at exit] Deletes the factory lock's critical section; nothing else. No
// factory call may be in progress or follow.
void DestroyFactoryLock() {
  DeleteCriticalSection(&gCreatedFactoryLock->Section());
}

FactoryLock::FactoryLock() noexcept {
  InitializeCriticalSection(&mSection);
  gCreatedFactoryLock = this;
  std::atexit(DestroyFactoryLock);
}

// Holds the factory lock for its lifetime, so that every way out of the factory leaves it.
class FactoryLockGuard {
 public:
  explicit FactoryLockGuard(FactoryLock& lock) noexcept : mSection(lock.Section()) {
    EnterCriticalSection(&mSection);
  }
  ~FactoryLockGuard() { LeaveCriticalSection(&mSection); }
  FactoryLockGuard(const FactoryLockGuard&) = delete;
  FactoryLockGuard& operator=(const FactoryLockGuard&) = delete;

 private:
  CRITICAL_SECTION& mSection;
};

}  // namespace

// [any host thread, several at once; called only by iplug::IPlugAAX::CreateEffectObject] The
// framework cannot name KORVO, so the factory answers the new object as its iplug::IPlugAAX (the
// primary base, same address); the caller takes ownership. Only the allocation and the
// construction run under the lock: a concurrent caller waits until both have ended. An exception
// from either (out of memory, a failed construction) leaves with the lock left and the object's
// memory released; the framework base has then undone what it built.
iplug::IPlugAAX* CreatePluginInstance(const iplug::CreationInfo& info) {
  static FactoryLock sLock;
  const FactoryLockGuard guard(sLock);
  return new KORVO(info);
}
