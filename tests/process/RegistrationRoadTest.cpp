// Registration of the loaded library through the host's own description side: the whole
// description the host receives, and the failure handling of the description when the host fails
// chosen calls. Every case registers afresh on the same loaded library (the description keeps
// nothing between registrations) and checks that the library gave back every reference it took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailurePlan.h"
#include "HostError.h"
#include "LoadedPlugin.h"

namespace {

using korvo_host::ComponentRecord;
using korvo_host::Description;
using korvo_host::FieldKind;
using korvo_host::FieldRecord;
using korvo_test::FailurePlan;
using korvo_test::FailureRule;
using Strings = std::vector<std::string>;

constexpr uint32_t kCategory = 64;
constexpr uint32_t kPackageVersion = 0x00010000;

// "object.Operation" of every call, in order.
Strings Calls(const Description& description) {
  Strings calls;
  for (const korvo_host::CallRecord& call : description.calls)
    calls.push_back(call.object + "." + call.operation);
  return calls;
}

int CountCalls(const Description& description, const std::string& operation) {
  int count = 0;
  for (const korvo_host::CallRecord& call : description.calls) count += call.operation == operation;
  return count;
}

// The assertion lines reported, with the source named.
std::vector<int32_t> AssertLines(const Description& description) {
  std::vector<int32_t> lines;
  for (const korvo_host::AssertReport& report : description.asserts) {
    EXPECT_NE(report.file.find("IPlugAAX_Describe"), std::string::npos) << report.file;
    EXPECT_EQ(report.condition, "err == AAX_SUCCESS");
    EXPECT_EQ(report.flags, 1);
    lines.push_back(report.line);
  }
  return lines;
}

Strings Traces(const Description& description) {
  Strings traces;
  for (const korvo_host::TraceRecord& trace : description.traces) traces.push_back(trace.message);
  return traces;
}

// The traces of a registration that AAX_CheckedResult ended with the code's text.
Strings ThrownTraces(const std::string& codeText) {
  return {"AAX_CheckedResult - throwing " + codeText,
          "AAXRegisterPlugin exception caught: " + codeText};
}

// The fields every algorithm of the effect has, in the order the framework adds them: audio in
// and out, buffer length, sample rate, three placeholders for the unrequested MIDI nodes, the
// transport node, fifteen placeholders for additional MIDI nodes, the 8-byte private data, a
// placeholder for the meters and the 8-byte data-in port.
void ExpectFields(const ComponentRecord& algorithm) {
  std::vector<std::pair<int, FieldKind>> expected = {
      {0, FieldKind::kAudioIn},    {1, FieldKind::kAudioOut}, {2, FieldKind::kAudioBufferLength},
      {3, FieldKind::kSampleRate}, {4, FieldKind::kReserved}, {5, FieldKind::kReserved},
      {6, FieldKind::kReserved},   {7, FieldKind::kMIDINode}};
  for (int field = 8; field <= 22; ++field) expected.emplace_back(field, FieldKind::kReserved);
  expected.insert(
      expected.end(),
      {{23, FieldKind::kPrivateData}, {24, FieldKind::kReserved}, {25, FieldKind::kDataInPort}});
  std::vector<std::pair<int, FieldKind>> actual;
  for (const FieldRecord& field : algorithm.fields) actual.emplace_back(field.index, field.kind);
  EXPECT_EQ(actual, expected);

  const FieldRecord* transport = algorithm.Field(7);
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->midiKind, AAX_eMIDINodeType_Transport);
  EXPECT_EQ(transport->name, "Transport");
  EXPECT_EQ(transport->channelMask, 0xFFFFu);
  EXPECT_EQ(algorithm.Field(23)->size, 8);
  EXPECT_EQ(algorithm.Field(25)->size, 8);
}

class RegistrationRoad : public ::testing::Test {
 protected:
  void SetUp() override { mHost = std::make_unique<korvo_host::PluginHost>(KORVO_PLUGIN_PATH); }
  void TearDown() override { EXPECT_EQ(mHost->HeldRegistrationReferences(), 0); }

  std::unique_ptr<korvo_host::PluginHost> mHost;
};

TEST_F(RegistrationRoad, TheHostReceivesTheWholeDescriptionAndNoAssertionReport) {
  const Description& d = mHost->Register();
  EXPECT_EQ(d.registerResult, ACF_OK);
  EXPECT_TRUE(d.definitionReceived);
  EXPECT_EQ(d.packageNames, Strings{"KORVO"});
  EXPECT_EQ(d.makerName, "Quillmarsh");
  EXPECT_EQ(d.packageVersion, kPackageVersion);
  EXPECT_TRUE(d.asserts.empty());
  EXPECT_TRUE(d.traces.empty());

  ASSERT_EQ(d.effects.size(), 1u);
  const korvo_host::EffectRecord& effect = d.effects[0];
  EXPECT_EQ(effect.names, Strings{"KORVO"});
  EXPECT_EQ(effect.categories, std::vector<uint32_t>{kCategory});
  ASSERT_EQ(effect.registeredIds.size(), 1u);
  const std::string& id = effect.registeredIds[0];
  EXPECT_TRUE(id.size() > 10 && id.compare(id.size() - 10, 10, ".aax.KORVO") == 0) << id;
  ASSERT_EQ(effect.createProcs.size(), 2u);
  EXPECT_EQ(effect.createProcs[0].id, 0);
  EXPECT_EQ(effect.createProcs[1].id, 1);
  EXPECT_NE(effect.createProcs[0].proc, nullptr);
  EXPECT_NE(effect.createProcs[1].proc, nullptr);

  // Two algorithms, mono first, each with the framework's render procedure and its properties.
  struct AlgorithmCase {
    uint32_t stemFormat;
    const char (&nativeId)[5];
    const char (&audioSuiteId)[5];
  };
  const AlgorithmCase algorithms[] = {{AAX_eStemFormat_Mono, "IEF1", "IEA1"},
                                      {AAX_eStemFormat_Stereo, "IEF2", "IEA2"}};
  ASSERT_EQ(effect.components.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("algorithm " + std::to_string(i));
    const ComponentRecord& algorithm = effect.components[i];
    EXPECT_TRUE(algorithm.added);
    ExpectFields(algorithm);
    EXPECT_TRUE(algorithm.auxStems.empty());
    ASSERT_EQ(algorithm.processProcs.size(), 1u);
    EXPECT_NE(algorithm.processProcs[0].proc, nullptr);
    const korvo_host::PropertyMapRecord* properties = algorithm.ProcessProperties();
    ASSERT_NE(properties, nullptr);
    const std::vector<std::pair<AAX_EProperty, uint32_t>> expected = {
        {306, 1},
        {51, algorithms[i].stemFormat},
        {52, algorithms[i].stemFormat},
        {60, 1},
        {11, AAX_FourCC("Qmsh")},
        {12, AAX_FourCC("KRV1")},
        {13, AAX_FourCC(algorithms[i].nativeId)},
        {14, AAX_FourCC(algorithms[i].audioSuiteId)},
        {56, 0},
        {300, 1}};
    std::vector<std::pair<AAX_EProperty, uint32_t>> actual;
    for (const auto& property : properties->properties)
      actual.emplace_back(property.number, static_cast<uint32_t>(property.value));
    EXPECT_EQ(actual, expected);
  }
  // Both procedures are the framework's one render procedure.
  EXPECT_EQ(effect.components[0].processProcs[0].proc, effect.components[1].processProcs[0].proc);
}

// The failure handling of the description, each case through a host that fails chosen calls.
struct FailureCase {
  const char* what;
  std::vector<FailureRule> rules;
  AAX_Result result;
  std::vector<int32_t> assertLines;
  int algorithmsAdded;
  bool effectRegistered;
  bool makerAndVersionCalled;
  int createProcs;
};

const AAX_Result kFail = -20001;  // any failure code; -20001 has a name in the traces
const AAX_Result kOther = -20006;

// Columns: the case, the failing calls (operation, n-th call or 0 for every call, code), the
// registration's result, the assertion lines reported, algorithms added, whether the effect was
// registered, whether maker name and version were set, create procedures attached.
// clang-format off
const FailureCase kFailureCases[] = {
    // Nothing is described without a descriptor.
    {"descriptor creation fails", {{"CreateDescriptor", 0, kFail}}, AAX_ERROR_NULL_OBJECT, {}, 0, false, false, 0},
    // Folded steps: the description goes on to the end, every later algorithm reports line 236,
    // the effect is not registered (line 251), the maker and the version are still set.
    {"AppendName fails", {{"AppendName", 0, kFail}}, kFail, {236, 236, 251}, 2, false, true, 2},
    {"AppendCategory fails", {{"AppendCategory", 0, kFail}}, kFail, {236, 236, 251}, 2, false, true, 2},
    {"the second AttachCreateProc fails", {{"AttachCreateProc", 2, kFail}}, kFail, {251}, 2, false, true, 1},
    {"two folded failures OR their codes", {{"AppendName", 0, kFail}, {"AttachCreateProc", 1, kOther}},
     kFail | kOther, {236, 236, 251}, 2, false, true, 1},
    // Steps whose results are not folded.
    {"AppendPackageName fails", {{"AppendPackageName", 0, kFail}}, AAX_SUCCESS, {}, 2, true, true, 2},
    {"SetMakerName fails", {{"SetMakerName", 0, kFail}}, AAX_SUCCESS, {}, 2, true, true, 2},
    {"RegisterEffect fails", {{"RegisterEffect", 0, kFail}}, kFail, {251}, 2, false, true, 2},
    // A failing call inside RegisterAlgorithmConfig leaves the description at once.
    {"the first algorithm's second field fails", {{"AddAudioOut", 1, kFail}}, kFail, {}, 0, false, false, 0},
    {"the second algorithm's render procedure fails", {{"AddProcessProc_Native", 2, kFail}}, kFail, {}, 1, false, false, 0},
    {"a property fails", {{"AddProperty", 3, kFail}}, kFail, {}, 0, false, false, 0},
    {"the second AddComponent fails", {{"AddComponent", 2, kFail}}, kFail, {}, 1, false, false, 0},
    // A component descriptor or property map that the host does not make is a null object.
    {"no component descriptor", {{"NewComponentDescriptor", 0, kFail}}, AAX_ERROR_NULL_OBJECT, {}, 0, false, false, 0},
    {"no property map", {{"NewPropertyMap", 2, kFail}}, AAX_ERROR_NULL_OBJECT, {}, 1, false, false, 0},
};
// clang-format on

TEST_F(RegistrationRoad, FailuresOfTheHostAreHandledAsTheDescriptionPromises) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.what);
    const Description& d = mHost->Register(FailurePlan(c.rules));
    EXPECT_EQ(d.registerResult, c.result);
    EXPECT_EQ(d.definitionReceived, c.result == AAX_SUCCESS);
    EXPECT_EQ(AssertLines(d), c.assertLines);
    EXPECT_EQ(Traces(d),
              c.result == AAX_SUCCESS ? Strings{} : ThrownTraces(korvo_host::ResultText(c.result)));
    int added = 0;
    for (const korvo_host::EffectRecord& effect : d.effects)
      for (const ComponentRecord& component : effect.components) added += component.added;
    EXPECT_EQ(added, c.algorithmsAdded);
    EXPECT_EQ(d.RegisteredEffect() != nullptr, c.effectRegistered);
    EXPECT_EQ(CountCalls(d, "SetMakerName"), c.makerAndVersionCalled ? 1 : 0);
    EXPECT_EQ(CountCalls(d, "SetPackageVersionNumber"), c.makerAndVersionCalled ? 1 : 0);
    int attached = 0;
    for (const korvo_host::EffectRecord& effect : d.effects)
      attached += static_cast<int>(effect.createProcs.size());
    EXPECT_EQ(attached, c.createProcs);
    EXPECT_EQ(mHost->HeldRegistrationReferences(), 0);
  }
}

TEST_F(RegistrationRoad, WithoutADescriptorNothingElseIsCalled) {
  const Description& d = mHost->Register(FailurePlan({{"CreateDescriptor", 1, kFail}}));
  EXPECT_EQ(d.registerResult, AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(Calls(d), Strings{"collection.CreateDescriptor"});
  EXPECT_TRUE(d.effects.empty());
}

TEST_F(RegistrationRoad, AFailureInsideAnAlgorithmKeepsWhatWasAlreadyDescribed) {
  // The second algorithm's sample-rate field fails: the first algorithm is complete, the second
  // has its first three fields and was never added, and nothing after it was called.
  const Description& d = mHost->Register(FailurePlan({{"AddSampleRate", 2, kFail}}));
  EXPECT_EQ(d.registerResult, kFail);
  ASSERT_EQ(d.effects.size(), 1u);
  const korvo_host::EffectRecord& effect = d.effects[0];
  EXPECT_EQ(effect.names, Strings{"KORVO"});
  ASSERT_EQ(effect.components.size(), 2u);
  EXPECT_TRUE(effect.components[0].added);
  EXPECT_FALSE(effect.components[1].added);
  EXPECT_EQ(effect.components[1].fields.size(), 3u);
  EXPECT_EQ(Calls(d).back(), "effect0.component1.AddSampleRate");
}

TEST_F(RegistrationRoad, TheLibraryKeepsTheHostServicesUntilShutdown) {
  mHost->Register();
  // The services, kept by ACFStartup, and nothing of the registration.
  EXPECT_EQ(mHost->HeldHostReferences(), 1);
  EXPECT_EQ(mHost->HeldRegistrationReferences(), 0);
}

}  // namespace
