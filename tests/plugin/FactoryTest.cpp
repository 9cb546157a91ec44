// The instance factory: concurrent creations get complete, distinct instances and share one lock.

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

#include "CACFUnknown.h"
#include "plugin/Factory.h"
#include "plugin/KORVO.h"

namespace {

// Built completely: every parameter configured and at its default, the cached control values those
// defaults' images, the processor at its initial rate.
void ExpectComplete(iplug::IPlugAAX* instance) {
  const KORVO* plug = dynamic_cast<const KORVO*>(instance);
  ASSERT_NE(plug, nullptr);
  ASSERT_EQ(plug->NParams(), kParamCount);
  for (int i = 0; i < kParamCount; ++i) {
    const iplug::IParam& p = *plug->ParamAt(i);
    EXPECT_NE(p.Type(), iplug::IParam::kTypeNone) << i;
    EXPECT_EQ(p.CurrentValue(), p.Default()) << i;
  }
  EXPECT_EQ(plug->mVolume1, 0.2);
  EXPECT_EQ(plug->mTreble, 0.5);
  EXPECT_EQ(plug->mEngaged, 1);
  EXPECT_EQ(plug->CurrentSampleRate(), 48000.0);
}

// Two threads released at the same moment call the factory, round after round. When this test runs
// in a process of its own (as ctest runs each test), its first round makes the very first calls of
// the process, so the lock's one-time creation itself is raced; in every case the lock exists once.
TEST(Factory, TwoThreadsCreatingAtOnceGetTwoCompleteInstancesAndOneLock) {
  const int createdBefore = FactoryLockCreations();
  EXPECT_LE(createdBefore, 1);
  const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
  const iplug::CreationInfo info;

  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    std::array<iplug::IPlugAAX*, 2> made{};
    std::latch start(2);
    auto create = [&](int k) {
      start.arrive_and_wait();
      made[k] = CreatePluginInstance(info);
    };
    std::thread a(create, 0);
    std::thread b(create, 1);
    a.join();
    b.join();

    EXPECT_EQ(FactoryLockCreations(), 1);
    ASSERT_NE(made[0], nullptr);
    ASSERT_NE(made[1], nullptr);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 2);
    ExpectComplete(made[0]);
    ExpectComplete(made[1]);
    // The host's last release of each (the instances are owned by no one else).
    for (iplug::IPlugAAX* instance : made)
      EXPECT_EQ(static_cast<iplug::AAX_CIPlugParameters*>(instance)->Release(), 0u);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
  }
}

// The create procedure's road: the new instance's effect-parameters part with one reference.
TEST(Factory, CreateProcedureHandsTheHostTheEffectParameters) {
  const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
  IACFUnknown* object = iplug::IPlugAAX::CreateEffectObject();
  ASSERT_NE(object, nullptr);
  auto* parameters = dynamic_cast<iplug::AAX_CIPlugParameters*>(object);
  ASSERT_NE(parameters, nullptr);
  ExpectComplete(dynamic_cast<iplug::IPlugAAX*>(parameters));
  EXPECT_EQ(FactoryLockCreations(), 1);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 1);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
}

}  // namespace
