// The lifetime of the library's objects as the host sees it: ACFCanUnloadNow counts the live
// component-framework objects of the library (effect instances and editor objects alike),
// an instance gives back every reference to the host's controller when it is released, and the
// framework timer each instance runs lives in the one timer table that the host pumps.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LoadedPlugin.h"
#include "windows.h"

namespace {

TEST(Lifetime, CanUnloadNowFollowsTheLiveObjects) {
  std::unique_ptr<korvo_host::PluginHost> host = korvo_test::LoadRegisteredPlugin();
  EXPECT_EQ(host->CanUnloadNow(), ACF_OK);

  std::vector<std::unique_ptr<korvo_host::EffectInstance>> instances;
  instances.push_back(host->CreateInstance(1, 44100.0f));
  EXPECT_EQ(host->CanUnloadNow(), 1);
  instances.push_back(host->CreateInstance(2, 44100.0f));
  IACFUnknown* editor = host->CreateObject(kAAX_ProcPtrID_Create_EffectGUI);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(host->CanUnloadNow(), 3);  // the live count: two instances and one editor object

  // Any one live object keeps the library from unloading.
  instances.erase(instances.begin());
  EXPECT_EQ(host->CanUnloadNow(), 2);
  instances.clear();
  EXPECT_EQ(host->CanUnloadNow(), 1);
  // A reference taken and given back leaves the object alive; the last release ends it.
  editor->AddRef();
  editor->Release();
  EXPECT_EQ(host->CanUnloadNow(), 1);
  editor->Release();
  EXPECT_EQ(host->CanUnloadNow(), ACF_OK);
}

TEST(Lifetime, AReleasedInstanceHoldsNothingOfTheHost) {
  std::unique_ptr<korvo_host::PluginHost> host = korvo_test::LoadRegisteredPlugin();
  std::unique_ptr<korvo_host::EffectInstance> instance = host->CreateInstance(2, 96000.0f);
  const korvo_host::Controller* controller = instance->HostController();
  EXPECT_GT(controller->References(), 0);
  EXPECT_EQ(instance->Interface().Uninitialize(), AAX_SUCCESS);
  EXPECT_EQ(controller->References(), 0);
  instance.reset();
  EXPECT_EQ(host->CanUnloadNow(), ACF_OK);
}

TEST(Lifetime, EachInstanceRunsItsTimerInTheHostsTimerTable) {
  std::unique_ptr<korvo_host::PluginHost> host = korvo_test::LoadRegisteredPlugin();
  const int before = korvo_win::TimerCount();
  auto first = host->CreateInstance(1, 48000.0f);
  auto second = host->CreateInstance(2, 48000.0f);
  EXPECT_EQ(korvo_win::TimerCount(), before + 2);
  // The host's pump runs them on this thread, the one that created the instances.
  korvo_host::PluginHost::PumpMessages(100);
  first.reset();
  EXPECT_EQ(korvo_win::TimerCount(), before + 1);
  second.reset();
  EXPECT_EQ(korvo_win::TimerCount(), before);
}

}  // namespace
