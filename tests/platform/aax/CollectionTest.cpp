// The description wrappers: every operation reaches the host's object with its arguments and
// brings the host's answer back, the host objects are released with the collection, and a missing
// host side answers AAX_ERROR_NULL_OBJECT.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AAX_VCollection.h"
#include "FakeAAXHost.h"

namespace {

using Strings = std::vector<std::string>;

// Does nothing; only its address matters, which the host log records as "proc" when it is passed
// as a process procedure.
void Render(void* const[], const void*) {}
// Returns null; the test compares the address the host stored against &Create, so only the
// function's identity is checked.
IACFUnknown* Create() {
  return nullptr;
}

// Each wrapper call must reach the fake host once, in the order made, with its arguments; the host
// names the objects it makes effect0, component0 and component0.map0, and the log uses those names
// where an object is passed.
TEST(Collection, ForwardsEveryOperationWithItsArguments) {
  fakeaax::Host host;
  {
    AAX_VCollection collection(&host);
    AAX_IEffectDescriptor* effect = collection.CreateDescriptor();
    ASSERT_NE(effect, nullptr);
    effect->AppendName("KORVO");
    effect->AppendCategory(64);
    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    ASSERT_NE(component, nullptr);
    component->AddAudioIn(0);
    component->AddAudioOut(1);
    component->AddAudioBufferLength(2);
    component->AddSampleRate(3);
    component->AddReservedField(4);
    // The log prints the MIDI node type and the channel mask as decimal integers, so they appear
    // as 3 and 65535.
    component->AddMIDINode(7, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);
    component->AddPrivateData(23, 8);
    const AAX_CTypeID meters[] = {AAX_FourCC("mtr1")};
    // The meter's four-character code is logged as its integer value, followed by the count of 1.
    component->AddMeters(24, meters, 1);
    component->AddDataInPort(25, 8);
    component->AddSideChainIn(26);
    // The stereo stem format is logged as the integer 65538.
    component->AddAuxOutputStem(1, AAX_eStemFormat_Stereo, "Output 2");
    AAX_IPropertyMap* properties = component->NewPropertyMap();
    ASSERT_NE(properties, nullptr);
    properties->AddProperty(60, 1);
    // The log shows component0.map0 here, so the wrapper hands the host its own property map
    // rather than the wrapper object.
    component->AddProcessProc_Native(&Render, properties);
    effect->AddComponent(component);
    // Logged as "proc 0": the function pointer is printed as proc and the create procedure's id as
    // 0.
    effect->AttachCreateProc(&Create, kAAX_ProcPtrID_Create_EffectParameters);
    collection.RegisterEffect("com.quillmarsh.aax.KORVO", effect);
    collection.AppendPackageName("KORVO");
    collection.SetMakerName("Quillmarsh");
    collection.SetPackageVersionNumber(0x00010000);

    EXPECT_EQ(host.mLog.calls, (Strings{
                                   "collection.CreateDescriptor",
                                   "effect0.AppendName KORVO",
                                   "effect0.AppendCategory 64",
                                   "effect0.NewComponentDescriptor",
                                   "component0.AddAudioIn 0",
                                   "component0.AddAudioOut 1",
                                   "component0.AddAudioBufferLength 2",
                                   "component0.AddSampleRate 3",
                                   "component0.AddReservedField 4",
                                   "component0.AddMIDINode 7 3 Transport 65535",
                                   "component0.AddPrivateData 23 8",
                                   "component0.AddMeters 24 1836347953 1",
                                   "component0.AddDataInPort 25 8",
                                   "component0.AddSideChainIn 26",
                                   "component0.AddAuxOutputStem 1 65538 Output 2",
                                   "component0.NewPropertyMap",
                                   "component0.map0.AddProperty 60 1",
                                   "component0.AddProcessProc_Native proc component0.map0",
                                   "effect0.AddComponent component0",
                                   "effect0.AttachCreateProc proc 0",
                                   "collection.RegisterEffect com.quillmarsh.aax.KORVO effect0",
                                   "collection.AppendPackageName KORVO",
                                   "collection.SetMakerName Quillmarsh",
                                   "collection.SetPackageVersionNumber 65536",
                               }));
    // The pointer stored by the host at procedure slot 0 must equal &Create, so it passes through
    // the wrapper unchanged.
    EXPECT_EQ(host.mCollection.Effects()[0]->mProcs.at(0), &Create);
    // One reference is held per host object made, with all four wrappers still alive.
    EXPECT_EQ(host.mCollection.HeldReferences(), 4);  // collection, effect, component, map
  }
  // Destroying the collection at the end of the scope must release every host object it made.
  EXPECT_EQ(host.mCollection.HeldReferences(), 0);
}

// Each listed failure makes the fake host answer that code for the named operation, and the
// wrapper must return it unchanged; an unlisted operation such as AppendCategory answers
// AAX_SUCCESS.
TEST(Collection, BringsTheHostsAnswersBack) {
  fakeaax::Host host;
  host.mLog.failures = {{"AppendName", -1},
                        {"AddPrivateData", -2},
                        {"AddProperty", -3},
                        {"RegisterEffect", -4},
                        {"SetMakerName", -5}};
  AAX_VCollection collection(&host);
  AAX_IEffectDescriptor* effect = collection.CreateDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  EXPECT_EQ(effect->AppendName("KORVO"), -1);
  EXPECT_EQ(effect->AppendCategory(64), AAX_SUCCESS);
  EXPECT_EQ(component->AddPrivateData(23, 8), -2);
  // NewPropertyMap is not refused, so a map is made; only its AddProperty answers -3.
  EXPECT_EQ(component->NewPropertyMap()->AddProperty(60, 1), -3);
  EXPECT_EQ(collection.RegisterEffect("id", effect), -4);
  EXPECT_EQ(collection.SetMakerName("Quillmarsh"), -5);
}

// When the host refuses one creation, that wrapper returns null and the later creations are
// skipped by the conditionals.
TEST(Collection, ObjectsTheHostDoesNotMakeAreNull) {
  struct Case {
    const char* refused;
    bool effect, component, map;  // which objects are then made
  };
  for (const Case& c : {Case{"CreateDescriptor", false, false, false},
                        Case{"NewComponentDescriptor", true, false, false},
                        Case{"NewPropertyMap", true, true, false}}) {
    SCOPED_TRACE(c.refused);
    fakeaax::Host host;
    // AAX_ERROR_UNIMPLEMENTED serves as the refusal code for the single operation named by the
    // case.
    host.mLog.failures = {{c.refused, AAX_ERROR_UNIMPLEMENTED}};
    {
      AAX_VCollection collection(&host);
      AAX_IEffectDescriptor* effect = collection.CreateDescriptor();
      AAX_IComponentDescriptor* component = effect ? effect->NewComponentDescriptor() : nullptr;
      AAX_IPropertyMap* properties = component ? component->NewPropertyMap() : nullptr;
      EXPECT_EQ(effect != nullptr, c.effect);
      EXPECT_EQ(component != nullptr, c.component);
      EXPECT_EQ(properties != nullptr, c.map);
    }
    // Even when creation stops partway, no host reference may outlive the collection.
    EXPECT_EQ(host.mCollection.HeldReferences(), 0);
  }
}

// Covers both a host that does not offer the collection and no host at all; neither may crash, and
// every operation answers null or AAX_ERROR_NULL_OBJECT.
TEST(Collection, WithoutTheHostSideEveryOperationAnswersNullObject) {
  fakeaax::Host withoutCollection;
  withoutCollection.mOffersCollection = false;
  for (IACFUnknown* host :
       {static_cast<IACFUnknown*>(&withoutCollection), static_cast<IACFUnknown*>(nullptr)}) {
    SCOPED_TRACE(host ? "host without a collection" : "no host");
    AAX_VCollection collection(host);
    EXPECT_EQ(collection.GetIUnknown(), nullptr);
    EXPECT_EQ(collection.CreateDescriptor(), nullptr);
    EXPECT_EQ(collection.AppendPackageName("KORVO"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.SetMakerName("Quillmarsh"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.SetPackageVersionNumber(1), AAX_ERROR_NULL_OBJECT);
  }
  // An empty log shows that no operation reached the host that lacks a collection.
  EXPECT_TRUE(withoutCollection.mLog.calls.empty());
}

// A description object of another implementation than the library's.
struct ForeignMap final : AAX_IPropertyMap {
  // Exists only to satisfy the interface; its answer is never checked.
  AAX_Result AddProperty(AAX_EProperty, AAX_CPropertyValue) override { return AAX_SUCCESS; }
};

// Null effects and components, and a property map of another implementation, are refused by the
// wrapper before the host is reached.
TEST(Collection, ObjectsNotMadeByTheLibraryAnswerNullObject) {
  fakeaax::Host host;
  AAX_VCollection collection(&host);
  AAX_IEffectDescriptor* effect = collection.CreateDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  ForeignMap foreign;
  EXPECT_EQ(collection.RegisterEffect("id", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->AddComponent(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(component->AddProcessProc_Native(&Render, &foreign), AAX_ERROR_NULL_OBJECT);
  // No property map at all is the host's to judge.
  EXPECT_EQ(component->AddProcessProc_Native(&Render, nullptr), AAX_SUCCESS);
  // A null map is passed on to the host and logged as "null", unlike the foreign map, which is
  // refused earlier.
  EXPECT_EQ(host.mLog.calls.back(), "component0.AddProcessProc_Native proc null");
}

}  // namespace
