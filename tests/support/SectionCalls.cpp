/*
 * Counts calls to InitializeCriticalSection and EnterCriticalSection. Each definition finds the
 * next definition of its mangled name with dlsym(RTLD_NEXT) and calls it first. Then, under one
 * mutex, it adds the call to a per-section count, and Enter also records the section as the last
 * one entered. CallsOn and LastEnteredSection read that shared log under the same mutex.
 */
#include "support/SectionCalls.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

struct Log {
  std::mutex mutex;
  std::map<const CRITICAL_SECTION*, korvo_test::SectionCalls> calls;
  const CRITICAL_SECTION* lastEntered = nullptr;
};

Log& TheLog() {
  // Built on first use, so the log exists even when the first counted call comes during static
  // initialisation.
  static Log log;
  return log;
}

using SectionFunction = void (*)(LPCRITICAL_SECTION);

// The shared services' own function of that (mangled) name.
SectionFunction Next(const char* mangledName) {
  void* function = dlsym(RTLD_NEXT, mangledName);
  // With no next definition the call cannot be passed on, so the process stops.
  if (!function) std::abort();
  return reinterpret_cast<SectionFunction>(function);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  // The lookup runs once, on the first call.
  static const SectionFunction next = Next("_Z25InitializeCriticalSectionP16CRITICAL_SECTION");
  next(section);
  const std::lock_guard<std::mutex> lock(TheLog().mutex);
  ++TheLog().calls[section].initialized;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  static const SectionFunction next = Next("_Z20EnterCriticalSectionP16CRITICAL_SECTION");
  // The count is taken only after the real call returns, so an Enter that blocks is counted once
  // it holds the section.
  next(section);
  const std::lock_guard<std::mutex> lock(TheLog().mutex);
  ++TheLog().calls[section].entered;
  TheLog().lastEntered = section;
}

namespace korvo_test {

SectionCalls CallsOn(const CRITICAL_SECTION* section) {
  const std::lock_guard<std::mutex> lock(TheLog().mutex);
  const auto found = TheLog().calls.find(section);
  // A section never seen gives zero for both counts.
  return found == TheLog().calls.end() ? SectionCalls{} : found->second;
}

const CRITICAL_SECTION* LastEnteredSection() {
  const std::lock_guard<std::mutex> lock(TheLog().mutex);
  return TheLog().lastEntered;
}

}  // namespace korvo_test
