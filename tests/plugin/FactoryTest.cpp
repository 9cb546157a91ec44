// The instance factory: concurrent creations get complete, distinct instances and share one lock.

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

#include "CACFUnknown.h"
#include "plugin/KORVO.h"
#include "support/SectionCalls.h"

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
// the process, so the lock's one-time creation itself is raced; in every case the lock exists once
// and each creation enters it once.
TEST(Factory, TwoThreadsCreatingAtOnceGetTwoCompleteInstancesAndOneLock) {
  const CRITICAL_SECTION* factoryLock = nullptr;
  int enteredBefore = 0;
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

    const CRITICAL_SECTION* lock = korvo_test::LastEnteredSection();
    ASSERT_NE(lock, nullptr);
    if (round == 0) {
      factoryLock = lock;
      enteredBefore = korvo_test::CallsOn(lock).entered - 2;
    }
    EXPECT_EQ(lock, factoryLock);
    EXPECT_EQ(korvo_test::CallsOn(lock).initialized, 1);
    EXPECT_EQ(korvo_test::CallsOn(lock).entered, enteredBefore + 2 * (round + 1));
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
  EXPECT_EQ(korvo_test::CallsOn(korvo_test::LastEnteredSection()).initialized, 1);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 1);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
}

}  // namespace
