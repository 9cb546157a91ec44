// Reference counting of the component-framework objects, the library's live-object count behind
// ACFCanUnloadNow, the effect-parameters interface versions, and the exports that make nothing.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "AAX_CEffectParameters.h"
#include "AAX_Exports.h"
#include "CACFUnknown.h"

namespace {

// A counted object whose destructor bumps an int the test owns, so a test sees exactly when the
// last release deletes it; that int must outlive the Probe.
struct Probe final : CACFUnknown {
  explicit Probe(int& destroyed) : mDestroyed(destroyed) {}
  ~Probe() override { ++mDestroyed; }
  int& mDestroyed;
};

// The live count must start at zero, so an earlier test that leaked an object fails here first.
// ACFCanUnloadNow answers ACF_OK only at zero, and otherwise the live count (2, then 1 below).
TEST(ComponentFramework, LastReleaseDeletesOnceAndTheLiveCountFollows) {
  ASSERT_EQ(CACFUnknown::GetActiveObjectCount(), 0) << "a test left an object alive";
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);

  int destroyedA = 0, destroyedB = 0;
  auto* a = new Probe(destroyedA);  // one reference, the creator's
  auto* b = new Probe(destroyedB);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), 2);
  EXPECT_EQ(ACFCanUnloadNow(nullptr), 2);

  // AddRef and Release answer the new count: 1 to 2 to 1, and only the step to 0 destroys.
  EXPECT_EQ(a->InternalAddRef(), 2u);
  EXPECT_EQ(a->InternalRelease(), 1u);
  EXPECT_EQ(destroyedA, 0);
  EXPECT_EQ(a->InternalRelease(), 0u);  // deleted through the base's virtual destructor
  EXPECT_EQ(destroyedA, 1);
  EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), 1);
  EXPECT_EQ(ACFCanUnloadNow(nullptr), 1);

  b->InternalRelease();
  EXPECT_EQ(destroyedB, 1);
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);
}

// Four threads each make 20000 add-and-release pairs on one object; a count that lost an update
// would delete early or end above 1. After the joins exactly the creator's reference must remain,
// so one more release deletes.
TEST(ComponentFramework, ConcurrentReferencesAreCountedExactly) {
  int destroyed = 0;
  auto* object = new Probe(destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([object] {
      for (int i = 0; i < 20000; ++i) {
        object->InternalAddRef();
        object->InternalRelease();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->InternalRelease(), 0u);
  EXPECT_EQ(destroyed, 1);
}

// IACFUnknown and every version's ID must give back the same pointer, the V4 view, and each
// successful query adds a reference.
TEST(ComponentFramework, EveryEffectParametersVersionIsTheSameCountedObject) {
  auto* params = new AAX_CEffectParameters;
  const void* self = static_cast<AAX_IACFEffectParameters_V4*>(params);
  for (const acfIID& iid : {IID_IACFUnknown, IID_IAAXEffectParametersV1, IID_IAAXEffectParametersV2,
                            IID_IAAXEffectParametersV3, IID_IAAXEffectParametersV4}) {
    void* out = nullptr;
    ASSERT_EQ(params->QueryInterface(iid, &out), ACF_OK);
    EXPECT_EQ(out, self);
  }
  // Seeded with its own address, so a null afterwards shows the failed query cleared it.
  void* other = &other;
  EXPECT_EQ(params->QueryInterface(IID_IAAXCollectionV1, &other), ACF_E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  // The creator's reference and the five from QueryInterface.
  for (int i = 0; i < 5; ++i) params->Release();
  // After five of the six releases the object is still alive and counted.
  EXPECT_EQ(ACFCanUnloadNow(nullptr), 1);
  EXPECT_EQ(params->Release(), 0u);
  EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OK);
}

// The class-factory and component exports make nothing: they answer not-implemented and null an
// out-parameter seeded non-null first. ACFGetSDKVersion reports kACF_SDKVersion and rejects a null
// out-pointer.
TEST(ComponentFramework, InstancesComeOnlyFromTheCreateProcedures) {
  void* object = &object;
  EXPECT_EQ(ACFGetClassFactory(nullptr, IID_IACFUnknown, IID_IACFUnknown, &object), ACF_E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
  IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*>(&object);
  EXPECT_EQ(ACFRegisterComponent(nullptr, 0, &component), ACF_E_NOTIMPL);
  EXPECT_EQ(component, nullptr);

  acfUInt64 version = 0;
  EXPECT_EQ(ACFGetSDKVersion(&version), ACF_OK);
  EXPECT_EQ(version, kACF_SDKVersion);
  EXPECT_EQ(ACFGetSDKVersion(nullptr), ACF_E_POINTER);
}

}  // namespace
