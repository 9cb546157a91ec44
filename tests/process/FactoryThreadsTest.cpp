// The first two instances of a freshly loaded library, created by two threads at the same moment:
// both are complete, and the factory's lock is one critical section, created once, entered by
// both creations one after the other, and deleted once when the library is unloaded. (CI also
// runs this under ThreadSanitizer.)
//
// The test stands in for the critical-section services the library calls: this executable's
// definitions take precedence over the shared Windows services for the loaded library, record
// each call and pass it on.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoadedPlugin.h"
#include "windows.h"

namespace {

struct SectionCall {
  enum Kind { kInitialize, kEnter, kLeave, kDelete };
  Kind kind;
  LPCRITICAL_SECTION section;
  std::thread::id thread;
};

// The calls, and the owner and depth of each held section, under one lock of the test's own.
struct SectionLog {
  std::mutex mutex;
  std::vector<SectionCall> calls;
  struct Holder {
    LPCRITICAL_SECTION section;
    std::thread::id thread;
    int depth;
  };
  std::vector<Holder> holders;
  int overlaps = 0;  // an enter that found another thread holding the section
};

SectionLog& Log() {
  static SectionLog log;
  return log;
}

// The shared services' own function of that name.
template <class F>
F Next(const char* mangledName) {
  void* function = dlsym(RTLD_NEXT, mangledName);
  if (!function) std::abort();
  return reinterpret_cast<F>(function);
}

using SectionFunction = void (*)(LPCRITICAL_SECTION);

void Record(SectionCall::Kind kind, LPCRITICAL_SECTION section) {
  const std::lock_guard<std::mutex> lock(Log().mutex);
  Log().calls.push_back({kind, section, std::this_thread::get_id()});
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  static const auto next =
      Next<SectionFunction>("_Z25InitializeCriticalSectionP16CRITICAL_SECTION");
  Record(SectionCall::kInitialize, section);
  next(section);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  static const auto next = Next<SectionFunction>("_Z20EnterCriticalSectionP16CRITICAL_SECTION");
  next(section);
  Record(SectionCall::kEnter, section);
  const std::lock_guard<std::mutex> lock(Log().mutex);
  for (SectionLog::Holder& holder : Log().holders)
    if (holder.section == section && holder.depth > 0) {
      if (holder.thread != std::this_thread::get_id()) ++Log().overlaps;
      ++holder.depth;
      return;
    }
  Log().holders.push_back({section, std::this_thread::get_id(), 1});
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static const auto next = Next<SectionFunction>("_Z20LeaveCriticalSectionP16CRITICAL_SECTION");
  Record(SectionCall::kLeave, section);
  {
    const std::lock_guard<std::mutex> lock(Log().mutex);
    for (SectionLog::Holder& holder : Log().holders)
      if (holder.section == section && holder.depth > 0) --holder.depth;
    std::erase_if(Log().holders, [](const SectionLog::Holder& h) { return h.depth == 0; });
  }
  next(section);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  static const auto next = Next<SectionFunction>("_Z21DeleteCriticalSectionP16CRITICAL_SECTION");
  Record(SectionCall::kDelete, section);
  next(section);
}

namespace {

int Count(const std::vector<SectionCall>& calls, SectionCall::Kind kind,
          LPCRITICAL_SECTION section) {
  int count = 0;
  for (const SectionCall& call : calls) count += call.kind == kind && call.section == section;
  return count;
}

bool InModule(const void* address, const std::string& path) {
  Dl_info info{};
  return dladdr(address, &info) && info.dli_fname &&
         std::string(info.dli_fname).find(std::filesystem::path(path).filename().string()) !=
             std::string::npos;
}

void ClearLog() {
  const std::lock_guard<std::mutex> lock(Log().mutex);
  Log().calls.clear();
  Log().overlaps = 0;
}

TEST(FactoryThreads, ALibraryLoadedAndUnloadedWithoutInstancesMakesNoLock) {
  ClearLog();
  korvo_test::LoadRegisteredPlugin().reset();
  EXPECT_TRUE(Log().calls.empty());
}

TEST(FactoryThreads, TwoFirstCreationsAtOnceGetTwoCompleteInstancesAndOneLock) {
  ClearLog();
  std::unique_ptr<korvo_host::PluginHost> host = korvo_test::LoadRegisteredPlugin();
  ASSERT_TRUE(Log().calls.empty()) << "the library made a critical section before any instance";

  constexpr int kThreads = 2;
  std::vector<std::unique_ptr<korvo_host::EffectInstance>> instances(kThreads);
  std::vector<std::thread::id> creators(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      creators[t] = std::this_thread::get_id();
      start.arrive_and_wait();
      instances[t] = host->CreateInstance(2, 48000.0f);
    });
  for (std::thread& thread : threads) thread.join();

  const std::vector<SectionCall> calls = Log().calls;
  ASSERT_FALSE(calls.empty());
  const LPCRITICAL_SECTION lock = calls.front().section;
  EXPECT_EQ(calls.front().kind, SectionCall::kInitialize);
  EXPECT_TRUE(InModule(lock, KORVO_PLUGIN_PATH)) << "the factory lock is a static of the library";
  for (const SectionCall& call : calls) EXPECT_EQ(call.section, lock);
  EXPECT_EQ(Count(calls, SectionCall::kInitialize, lock), 1);
  EXPECT_EQ(Count(calls, SectionCall::kDelete, lock), 0);
  EXPECT_EQ(Count(calls, SectionCall::kEnter, lock), kThreads);
  EXPECT_EQ(Count(calls, SectionCall::kLeave, lock), kThreads);
  for (const std::thread::id creator : creators) {
    int entered = 0;
    for (const SectionCall& call : calls)
      entered += call.kind == SectionCall::kEnter && call.thread == creator;
    EXPECT_EQ(entered, 1);
  }
  EXPECT_EQ(Log().overlaps, 0);

  // Two complete, distinct instances: each has its parameters, its state and its audio, and the
  // same input gives both the same output.
  ASSERT_NE(instances[0], nullptr);
  ASSERT_NE(instances[1], nullptr);
  EXPECT_NE(&instances[0]->Interface(), &instances[1]->Interface());
  const korvo_test::Audio input = korvo_test::TestSignal(2, 2048, 48000);
  std::vector<korvo_test::Audio> outputs;
  for (const auto& instance : instances) {
    EXPECT_EQ(instance->Parameters().size(), 9u);
    EXPECT_EQ(instance->SaveState().size(), 76u);
    outputs.push_back(korvo_test::RenderInBlocks(*instance, input, {512}));
  }
  EXPECT_TRUE(korvo_test::SameBits(outputs[0], outputs[1]));
  EXPECT_FALSE(korvo_test::SameBits(outputs[0], input));

  // A third creation uses the same lock; unloading the library deletes it once (in a
  // ThreadSanitizer build the host keeps the library loaded, and the lock goes at process exit).
  instances.push_back(host->CreateInstance(1, 48000.0f));
  EXPECT_EQ(Count(Log().calls, SectionCall::kInitialize, lock), 1);
  EXPECT_EQ(Count(Log().calls, SectionCall::kEnter, lock), kThreads + 1);
  instances.clear();
  EXPECT_EQ(Count(Log().calls, SectionCall::kDelete, lock), 0);
  host.reset();
#if !defined(__SANITIZE_THREAD__)
  EXPECT_EQ(Count(Log().calls, SectionCall::kDelete, lock), 1);
#endif
  EXPECT_EQ(Count(Log().calls, SectionCall::kInitialize, lock), 1);
}

}  // namespace
