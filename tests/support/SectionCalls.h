#pragma once
// The unit tests stand in for two of the critical-section services that the static core calls:
// this program's definitions of InitializeCriticalSection and EnterCriticalSection take
// precedence over the shared Windows services, count each call per section and pass it on. The
// factory lock is the only critical section that the core itself creates and enters.

#include "windows.h"

namespace korvo_test {

struct SectionCalls {
  int initialized = 0;
  int entered = 0;
};

// [any thread] The calls made so far in this process on one section.
SectionCalls CallsOn(const CRITICAL_SECTION* section);
// [any thread] The section that was entered last in this process, null before any.
const CRITICAL_SECTION* LastEnteredSection();

}  // namespace korvo_test
