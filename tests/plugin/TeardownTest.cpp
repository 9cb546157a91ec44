// Teardown of an instance: the same one teardown from each of its polymorphic bases.

#include <gtest/gtest.h>

#include <functional>

#include "CACFUnknown.h"
#include "engine/AllocationCounter.h"
#include "plugin/KORVO.h"
#include "windows.h"

namespace {

struct Road {
  const char* name;
  std::function<void(iplug::IPlugAAX*)> destroy;
};

// Create an instance and destroy it through one base: the live-object count and the timer count
// rise by one and fall back, and every block allocated by the creation is released by the teardown,
// none twice (the counts of allocations and releases are equal; a second teardown or release would
// make more releases, and AddressSanitizer reports it).
TEST(Teardown, EachBaseRunsOneTeardownAndReleasesOnce) {
  const iplug::CreationInfo info;
  // A first creation, so that one-time allocations (the factory lock, lazily grown tables) are
  // behind us.
  delete CreatePluginInstance(info);

  const Road roads[] = {
      {"primary base", [](iplug::IPlugAAX* p) { delete static_cast<iplug::IEditorDelegate*>(p); }},
      {"IPlugProcessor", [](iplug::IPlugAAX* p) { delete static_cast<iplug::IPlugProcessor*>(p); }},
      {"CACFUnknown", [](iplug::IPlugAAX* p) { delete static_cast<CACFUnknown*>(p); }},
      {"the host's last release",
       [](iplug::IPlugAAX* p) { static_cast<iplug::AAX_CIPlugParameters*>(p)->Release(); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    const int timersBefore = korvo_win::TimerCount();
    alloc_count::Scope count;
    iplug::IPlugAAX* instance = CreatePluginInstance(info);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 1);
    EXPECT_EQ(korvo_win::TimerCount(), timersBefore + 1);

    road.destroy(instance);
    EXPECT_EQ(count.Deallocations(), count.Allocations());
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
    EXPECT_EQ(korvo_win::TimerCount(), timersBefore);
  }
}

}  // namespace
