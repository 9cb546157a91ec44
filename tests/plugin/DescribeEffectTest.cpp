// The effect description as the host receives it through ACFRegisterPlugin: the full description,
// the folding of failing steps into the result with their assertion reports, exceptions from an
// algorithm's registration, the name lines, other channel texts and the stem-format table.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "AAX_Exception.h"
#include "AAX_Exports.h"
#include "AAX_VCollection.h"
#include "IPlugAAX.h"
#include "platform/aax/FakeAAXHost.h"
#include "plugin/IPlugAAX_Describe.h"
#include "support/DescriptionLog.h"

namespace {

using korvo_test::AlgorithmLog;
using korvo_test::Code;
using korvo_test::Format;
using korvo_test::StartedHost;
using Strings = std::vector<std::string>;

// The calls on the collection and the effect descriptor, without the algorithms' own.
Strings TopLevelCalls(const fakeaax::Log& log) {
  // Drops every logged call whose text begins with "component", which are the algorithms' own
  // calls. What remains are the calls on the collection and on effect0, in logged order.
  Strings calls;
  for (const std::string& call : log.calls)
    if (!call.starts_with("component")) calls.push_back(call);
  return calls;
}

// Takes the list by value and erases every occurrence of each listed call. The failure tables are
// built from kFullDescription this way, by removing the steps a failure skips.
Strings Without(Strings calls, const Strings& left_out) {
  for (const std::string& call : left_out) std::erase(calls, call);
  return calls;
}

// Every report of the description names its own source, the condition and flag 1.
void ExpectReportsOfThisUnit(const fakeaax::HostServices& services) {
  // With no reports the loop checks nothing, so successful runs pass it trivially.
  for (const auto& report : services.mAsserts) {
    SCOPED_TRACE(report.line);
    // The file is matched by its ending, so the directory part of the reported path does not
    // matter.
    EXPECT_TRUE(report.file.ends_with("plugin/IPlugAAX_Describe.cpp")) << report.file;
    EXPECT_EQ(report.condition, "err == AAX_SUCCESS");
    EXPECT_EQ(report.flags, 1);
  }
}

// What the host sees of a whole, successful registration.
const Strings kFullDescription = {
    "collection.CreateDescriptor",
    "effect0.AppendName KORVO",
    "collection.AppendPackageName KORVO",
    "effect0.AppendCategory 64",
    "effect0.NewComponentDescriptor",
    "effect0.AddComponent component0",
    "effect0.NewComponentDescriptor",
    "effect0.AddComponent component1",
    "effect0.AttachCreateProc proc 0",
    "effect0.AttachCreateProc proc 1",
    "collection.RegisterEffect com.quillmarsh.aax.KORVO effect0",
    "collection.SetMakerName Quillmarsh",
    "collection.SetPackageVersionNumber 65536",
    "collection.QueryPluginDefinition",
};

TEST(DescribeEffect, DescribesTheWholeEffect) {
  StartedHost started;
  fakeaax::Host& host = started.host;
  IACFPluginDefinition* definition = nullptr;
  // On success ACFRegisterPlugin fills the definition pointer. Releasing it is what lets
  // HeldReferences reach zero at the end of the test.
  EXPECT_EQ(ACFRegisterPlugin(&host, &definition), AAX_SUCCESS);
  ASSERT_NE(definition, nullptr);
  definition->Release();

  EXPECT_EQ(TopLevelCalls(host.mLog), kFullDescription);
  // The create procedures are stored in attach order: the effect object's first, then the GUI's,
  // matching the two AttachCreateProc calls in kFullDescription.
  const auto& procs = host.mCollection.Effects().at(0)->mProcs;
  EXPECT_EQ(procs.at(0), &iplug::IPlugAAX::CreateEffectObject);
  EXPECT_EQ(procs.at(1), &iplug::AAX_CEffectGUI_IPLUG::CreateGuiObject);

  // Mono first, then stereo: no MIDI node, the transport node, no auxiliary stem.
  struct Expected {
    const char* nativeId;
    const char* audioSuiteId;
    uint32_t stemFormat;
  };
  // There is one entry per configuration of "1-1 2-2", in order. Each entry gives the algorithm's
  // pair of type ids and the stem format expected for both its input and its output.
  const Expected algorithms[] = {{"IEF1", "IEA1", 0x00000001u}, {"IEF2", "IEA2", 0x00010002u}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const AlgorithmLog algorithm = korvo_test::ReadAlgorithm(host.mLog, i);
    // BareFields is an algorithm's field list with nothing requested. The only change expected
    // here is field 7, the transport node request.
    auto fields = korvo_test::BareFields();
    korvo_test::SetField(fields, 7, "AddMIDINode 3 Transport 65535");
    EXPECT_EQ(algorithm.fields, fields);
    EXPECT_TRUE(algorithm.auxStems.empty());
    // Only the entries for ids 51, 52, 13 and 14 come from the table above, so the mono and stereo
    // algorithms differ in those four alone.
    const std::map<int32_t, int64_t> properties = {{306, 1},
                                                   {51, Format(algorithms[i].stemFormat)},
                                                   {52, Format(algorithms[i].stemFormat)},
                                                   {60, 1},
                                                   {11, Code("Qmsh")},
                                                   {12, Code("KRV1")},
                                                   {13, Code(algorithms[i].nativeId)},
                                                   {14, Code(algorithms[i].audioSuiteId)},
                                                   {56, 0},
                                                   {300, 1}};
    EXPECT_EQ(algorithm.properties, properties);
    // Each algorithm's process procedure is recorded against its own component's first map, named
    // by the algorithm's index.
    EXPECT_EQ(algorithm.process, "proc component" + std::to_string(i) + ".map0");
    EXPECT_TRUE(algorithm.added);
  }

  // A clean registration leaves no assertion report and no reference still held by the collection.
  EXPECT_TRUE(host.mServices.mAsserts.empty());
  EXPECT_EQ(host.mCollection.HeldReferences(), 0);
}

// failures maps a host call name to the result the fake host returns for it. result is what
// ACFRegisterPlugin must return, and topLevel is the expected TopLevelCalls list. assertLines
// lists, in order, the source positions the reports name.
struct FailureCase {
  const char* what;
  std::map<std::string, AAX_Result> failures;
  AAX_Result result;
  Strings topLevel;
  std::vector<int32_t> assertLines;
};

// A result other than 0 makes AAXRegisterPlugin throw it before it asks for the definition.
const Strings kFailed = Without(kFullDescription, {"collection.QueryPluginDefinition"});
const Strings kNotRegistered =
    Without(kFailed, {"collection.RegisterEffect com.quillmarsh.aax.KORVO effect0"});

// The injected code is not always returned. A missing descriptor gives -20004 and stops right
// after CreateDescriptor. Failures in the package name, maker name or version leave the result at
// 0 with no report. Two failing steps give their codes ORed together. A failure inside an
// algorithm stops the top-level calls after the first NewComponentDescriptor and makes no report.
const FailureCase kFailureCases[] = {
    {"no descriptor", {{"CreateDescriptor", -20009}}, -20004, {"collection.CreateDescriptor"}, {}},
    {"AppendName fails", {{"AppendName", -20009}}, -20009, kNotRegistered, {236, 236, 251}},
    {"only AppendPackageName fails", {{"AppendPackageName", -20009}}, 0, kFullDescription, {}},
    {"maker name and version fail",
     {{"SetMakerName", -20009}, {"SetPackageVersionNumber", -20001}},
     0,
     kFullDescription,
     {}},
    {"AppendCategory and AttachCreateProc fail: codes ORed",
     {{"AppendCategory", -20001}, {"AttachCreateProc", -20008}},
     -20001 | -20008,
     kNotRegistered,
     {236, 236, 251}},
    {"AttachCreateProc fails after the algorithms",
     {{"AttachCreateProc", -20008}},
     -20008,
     kNotRegistered,
     {251}},
    {"RegisterEffect fails", {{"RegisterEffect", -20007}}, -20007, kFailed, {251}},
    {"a host call inside an algorithm's registration fails",
     {{"AddDataInPort", -20008}},
     -20008,
     {"collection.CreateDescriptor", "effect0.AppendName KORVO",
      "collection.AppendPackageName KORVO", "effect0.AppendCategory 64",
      "effect0.NewComponentDescriptor"},
     {}},
};

// Each case gets a fresh started host, so logs, injected failures and report lists do not carry
// over between cases.
TEST(DescribeEffect, FailingStepsFoldIntoTheResultAndReport) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.what);
    StartedHost started;
    started.host.mLog.failures = c.failures;
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ(ACFRegisterPlugin(&started.host, &definition), c.result);
    // A definition must come back exactly when the result is success; on any failure the pointer
    // has to stay null.
    EXPECT_EQ(definition != nullptr, c.result == AAX_SUCCESS);
    if (definition) definition->Release();
    EXPECT_EQ(TopLevelCalls(started.host.mLog), c.topLevel);
    EXPECT_EQ(started.AssertLines(), c.assertLines);
    ExpectReportsOfThisUnit(started.host.mServices);
    // References must also be released on every failure path, not only after a successful
    // registration.
    EXPECT_EQ(started.host.mCollection.HeldReferences(), 0);
  }
}

// DescribeEffect is called directly, so the ResultError thrown inside the algorithm's registration
// reaches the test as an exception. In the failure table above, the same kind of failure arrives
// as a returned code.
TEST(DescribeEffect, AFailureInsideAnAlgorithmLeavesAsAnExceptionAndKeepsWhatWasAdded) {
  StartedHost started;
  started.host.mLog.failures = {{"AddProperty", -20008}};
  AAX_VCollection collection(&started.host);
  try {
    DescribeEffect(&collection);
    ADD_FAILURE() << "no exception";
  } catch (const AAX::Exception::ResultError& error) {
    EXPECT_EQ(error.Result(), -20008);
  }
  // Nothing the description added is taken back; it just stops at the failing call.
  const AlgorithmLog first = korvo_test::ReadAlgorithm(started.host.mLog, 0);
  // The first algorithm logged all its bare fields but was never added, and the last call is its
  // failing AddProperty. So the description stopped partway through that algorithm.
  EXPECT_EQ(first.fields.size(), korvo_test::BareFields().size());
  EXPECT_FALSE(first.added);
  EXPECT_TRUE(started.host.mLog.calls.back().starts_with("component0.map0.AddProperty"));
  // The exception path makes no assertion report, unlike the folded failures.
  EXPECT_TRUE(started.host.mServices.mAsserts.empty());
}

TEST(DescribeEffect, TheLeadingNonEmptyLinesOfTheProductNameAreTheNames) {
  struct Case {
    const char* productName;
    Strings names;
  };
  // A blank line ends the list, so "KORVO\n\nAmp" gives only "KORVO" and a leading newline gives
  // no names at all. The same list must reach both AppendName and AppendPackageName.
  const Case cases[] = {{"KORVO\nAmp", {"KORVO", "Amp"}},
                        {"KORVO\n\nAmp", {"KORVO"}},
                        {"KORVO\n", {"KORVO"}},
                        {"\nKORVO", {}},
                        {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productName);
    fakeaax::Host host;
    AAX_VCollection collection(&host);
    EXPECT_EQ(DescribeEffectWith(&collection, c.productName, "1-1 2-2"), AAX_SUCCESS);
    Strings names;
    Strings packageNames;
    for (const std::string& call : host.mLog.calls) {
      // 19 and 29 are the lengths of "effect0.AppendName " and "collection.AppendPackageName ", so
      // each substr leaves just the name.
      if (call.starts_with("effect0.AppendName ")) names.push_back(call.substr(19));
      if (call.starts_with("collection.AppendPackageName "))
        packageNames.push_back(call.substr(29));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(packageNames, c.names);
    // Even with no names the effect is registered. Without ACFRegisterPlugin there is no
    // QueryPluginDefinition, so RegisterEffect is third from last, before SetMakerName and
    // SetPackageVersionNumber.
    EXPECT_EQ(host.mLog.calls.at(host.mLog.calls.size() - 3),
              "collection.RegisterEffect com.quillmarsh.aax.KORVO effect0");
  }
}

TEST(DescribeEffect, OtherChannelTexts) {
  struct Algorithm {
    const char* nativeId;
    uint32_t inputFormat;
    uint32_t outputFormat;
    Strings auxStems;
  };
  struct Case {
    const char* channelIOText;
    bool secondInput;  // the rule for more than one input bus
    std::vector<Algorithm> algorithms;
  };
  // These are the stem formats the whole-description test expects for the "1-1" and "2-2"
  // configurations.
  const uint32_t kMono = 0x00000001u;
  const uint32_t kStereo = 0x00010002u;
  // secondInput is true exactly when some configuration in the text has a second input bus. When
  // it is true, the rule applies to every algorithm described, not only to that configuration.
  const Case cases[] = {
      // Only the single-input-bus configurations, each with the next pair of type ids.
      {"1-1 1.1-1 2-2", true, {{"IEF1", kMono, kMono, {}}, {"IEF2", kStereo, kStereo, {}}}},
      {"1.1-2 2-2", true, {{"IEF1", kStereo, kStereo, {}}}},
      // Output buses after the first are auxiliary stems named from "Output 2".
      {"2-2.1.16", false, {{"IEF1", kStereo, kStereo, {"1 1 Output 2", "1 1245200 Output 3"}}}},
      // Only two pairs of type ids exist.
      {"1-1 2-2 1-2", false, {{"IEF1", kMono, kMono, {}}, {"IEF2", kStereo, kStereo, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channelIOText);
    StartedHost started;
    AAX_VCollection collection(&started.host);
    EXPECT_EQ(DescribeEffectWith(&collection, "KORVO", c.channelIOText), AAX_SUCCESS);
    const auto& components = started.host.mCollection.Effects().at(0)->Components();
    ASSERT_EQ(components.size(), c.algorithms.size());
    for (size_t i = 0; i < c.algorithms.size(); ++i) {
      SCOPED_TRACE(i);
      const Algorithm& expected = c.algorithms[i];
      const AlgorithmLog algorithm = korvo_test::ReadAlgorithm(started.host.mLog, int(i));
      // As in the whole-description test, id 13 carries the native type id, and ids 51 and 52 the
      // input and output stem formats.
      EXPECT_EQ(algorithm.properties.at(13), Code(expected.nativeId));
      EXPECT_EQ(algorithm.properties.at(51), Format(expected.inputFormat));
      EXPECT_EQ(algorithm.properties.at(52), Format(expected.outputFormat));
      EXPECT_EQ(algorithm.auxStems, expected.auxStems);
      // When the rule applies, property 116 is present and the last field added is the side-chain
      // input.
      EXPECT_EQ(algorithm.properties.contains(116), c.secondInput);
      EXPECT_EQ(algorithm.fields.back() == std::make_pair(26, std::string("AddSideChainIn")),
                c.secondInput);
      EXPECT_TRUE(algorithm.added);
    }
    EXPECT_TRUE(started.host.mServices.mAsserts.empty());
  }
}

TEST(DescribeEffect, TheRuleForMoreThanOneInputBusReportsLine198) {
  StartedHost started;
  // Failing AppendName forces reports. With a two-input configuration in the text, the two reports
  // of the failing steps name another source position than in the failure table, while the final
  // report is unchanged.
  started.host.mLog.failures = {{"AppendName", -20009}};
  AAX_VCollection collection(&started.host);
  EXPECT_EQ(DescribeEffectWith(&collection, "KORVO", "1-1 1.1-1 2-2"), -20009);
  EXPECT_EQ(started.AssertLines(), (std::vector<int32_t>{198, 198, 251}));
  ExpectReportsOfThisUnit(started.host.mServices);
}

TEST(DescribeEffect, FillSetupInfoNamesTheUnrequestedMidiNodes) {
  iplug::IOConfig mono;
  mono.mBuses[iplug::kInput] = {{iplug::kInput, 1}};
  mono.mBuses[iplug::kOutput] = {{iplug::kOutput, 1}};
  SetupInfo setupInfo;
  AuxStemNameTexts names{};
  // Neither MIDI node is requested, yet FillSetupInfo still fills both nodes' names and masks.
  // Fields it does not touch keep the SetupInfo defaults.
  FillSetupInfo(mono, AAX_FourCC("IEF1"), AAX_FourCC("IEA1"), setupInfo, names);
  EXPECT_FALSE(setupInfo.mInputMidiWanted);
  EXPECT_STREQ(setupInfo.mInputMidiName, "KORVO Midi");
  EXPECT_EQ(setupInfo.mInputMidiMask, 1u);
  EXPECT_FALSE(setupInfo.mOutputMidiWanted);
  EXPECT_STREQ(setupInfo.mOutputMidiName, "KORVO Midi");
  EXPECT_EQ(setupInfo.mOutputMidiMask, 1u);
  // Untouched: still the defaults.
  EXPECT_FALSE(setupInfo.mGlobalMidiWanted);
  EXPECT_STREQ(setupInfo.mGlobalMidiName, "GlobalMIDI");
  EXPECT_EQ(setupInfo.mNumAdditionalInputMIDINodes, 0);
  EXPECT_EQ(setupInfo.mNumAuxOutputStems, 0);
  EXPECT_EQ(setupInfo.mHybridInputStemFormat, AAX_eStemFormat_None);
  EXPECT_FALSE(setupInfo.mSecondInputWanted);
  EXPECT_TRUE(setupInfo.mProperty304Kept);
}

TEST(StemFormatForBus, MapsChannelCountsAndMissingBuses) {
  // The stem formats by channel count; every other count has none.
  const std::map<int, uint32_t> formats = {{1, 0x00000001u},  {2, 0x00010002u}, {3, 0x00020003u},
                                           {4, 0x000E0004u},  {5, 0x00050005u}, {6, 0x00060006u},
                                           {7, 0x000B0007u},  {8, 0x000C0008u}, {9, 0x00120009u},
                                           {10, 0x000D000Au}, {16, 0x00130010u}};
  iplug::IOConfig config;
  std::vector<int> counts;
  // Bus i gets count i - 1, so counts run from -1 to 18. Negatives, zero and every count missing
  // from formats must all map to the fallback value 0xFF9C0000.
  for (int n = -1; n <= 18; ++n) counts.push_back(n);
  for (int n : counts) config.mBuses[iplug::kInput].push_back({iplug::kInput, n});
  config.mBuses[iplug::kOutput] = {{iplug::kOutput, 2}};

  for (size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(counts[i]);
    const auto found = formats.find(counts[i]);
    const uint32_t expected = found == formats.end() ? 0xFF9C0000u : found->second;
    EXPECT_EQ(static_cast<uint32_t>(StemFormatForBus(config, iplug::kInput, int(i))), expected);
  }
  EXPECT_EQ(StemFormatForBus(config, iplug::kOutput, 0), AAX_eStemFormat_Stereo);
  EXPECT_EQ(StemFormatForBus(config, iplug::kOutput, 1), AAX_eStemFormat_None);
  // Bus indexes out of range give AAX_eStemFormat_None, whether negative or one past the end.
  EXPECT_EQ(StemFormatForBus(config, iplug::kOutput, -1), AAX_eStemFormat_None);
  EXPECT_EQ(StemFormatForBus(config, iplug::kInput, int(counts.size())), AAX_eStemFormat_None);
}

}  // namespace
