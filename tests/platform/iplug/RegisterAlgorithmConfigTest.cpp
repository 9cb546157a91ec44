// RegisterAlgorithmConfig: the context fields, auxiliary stems and host properties that each
// SetupInfo field turns into, the order of the registration, the assertion reports for
// inconsistent records, and checked host results.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AAX_Exception.h"
#include "AAX_VCollection.h"
#include "IPlugAAX_Parameters.h"
#include "platform/aax/FakeAAXHost.h"
#include "support/DescriptionLog.h"

namespace {

using korvo_test::AlgorithmLog;
using korvo_test::Code;
using korvo_test::Format;
using korvo_test::StartedHost;
using Fields = std::vector<std::pair<int, std::string>>;
using Properties = std::map<int32_t, int64_t>;

// Registers one algorithm on a new effect description of the host.
AAX_Result Register(fakeaax::Host& host, const SetupInfo& setupInfo) {
  // A new collection for each call gives the registration a fresh effect description on the fake
  // host, whose calls land in the host's log.
  AAX_VCollection collection(&host);
  return RegisterAlgorithmConfig(collection.CreateDescriptor(), setupInfo);
}

// The conditions reported for each line, and the reporting source.
void ExpectReportsOfThisUnit(const fakeaax::HostServices& services) {
  // Each assertion report must match one of these entries, keyed by report.line, with exactly this
  // condition text.
  const std::map<int32_t, std::string> conditions = {
      {148, "setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes"},
      {178, "setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems"},
      {200,
       "(AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) == "
       "(AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat)"}};
  for (const auto& report : services.mAsserts) {
    SCOPED_TRACE(report.line);
    EXPECT_TRUE(report.file.ends_with("platform/iplug/IPlugAAX_Parameters.cpp")) << report.file;
    EXPECT_EQ(report.flags, 1);
    // ASSERT stops before conditions.at, which would throw for a line not in the map.
    ASSERT_TRUE(conditions.contains(report.line));
    EXPECT_EQ(report.condition, conditions.at(report.line));
  }
}

// The registration's phases must come in this order: component, fields, auxiliary stems,
// property map, properties, process procedure, component added.
void ExpectPhasesInOrder(const fakeaax::Log& log) {
  // Call prefixes by phase; the first that matches counts.
  const std::pair<const char*, int> kPhases[] = {{"effect0.NewComponentDescriptor", 0},
                                                 {"component0.map0.", 4},
                                                 {"component0.AddAuxOutputStem", 2},
                                                 {"component0.NewPropertyMap", 3},
                                                 {"component0.AddProcessProc_Native", 5},
                                                 {"effect0.AddComponent", 6},
                                                 {"component0.", 1}};
  // The phase may only stay the same or rise. The generic "component0." prefix is listed last, so
  // component calls that match it fall into phase 1 only after the more specific prefixes have
  // failed to match; calls that match no prefix are skipped.
  int phase = 0;
  for (const std::string& call : log.calls) {
    const auto match = std::find_if(std::begin(kPhases), std::end(kPhases),
                                    [&](const auto& p) { return call.starts_with(p.first); });
    if (match == std::end(kPhases)) continue;
    EXPECT_GE(match->second, phase) << call;
    phase = match->second;
  }
  // The last phase reached must be 6, the AddComponent call.
  EXPECT_EQ(phase, 6) << "the component never reached the effect";
}

// What the defaults register besides the bare fields.
const Properties kDefaultProperties = {
    {51, 1}, {52, 1}, {60, 1}, {11, Code("none")}, {12, Code("none")}, {13, Code("none")},
    {56, 0}, {300, 1}};

// The meters case expects field 24 to name only the first id, together with the count 2.
const AAX_CTypeID kMeterIds[] = {AAX_FourCC("MtrA"), AAX_FourCC("MtrB")};
// The overflow case fills every name slot with these entries.
const char* const kManyNames[kMaxAuxOutputStems] = {
    "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x",
    "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x", "x"};

// change is applied to a default SetupInfo; the expected fields are the bare fields with
// fieldChanges replaced, then extraFields appended; the expected properties are the defaults
// overlaid with propertyChanges.
struct Case {
  const char* what;
  std::function<void(SetupInfo&)> change;
  Fields fieldChanges;  // replaced entries of the bare fields
  Fields extraFields;   // fields after 25
  std::vector<std::string> auxStems;
  Properties propertyChanges;  // added or replaced properties
  std::vector<int32_t> assertLines;
};

std::vector<Case> Cases() {
  // Each expected stem is logged like "Output 3" in the two-stem case, differing only in its name.
  std::vector<std::string> thirtyTwoStems(kMaxAuxOutputStems, "1 1 x");
  Fields sixteenNodes;
  // Fields 8 through 22 are 15 entries, the number actually added when 16 are asked for.
  for (int f = 8; f <= 22; ++f) sixteenNodes.emplace_back(f, "AddMIDINode 0 InputMIDI 65535");
  return {
      {"defaults", [](SetupInfo&) {}, {}, {}, {}, {}, {}},
      {"every MIDI node wanted, default names and masks",
       [](SetupInfo& s) {
         // With the default names, each node is logged with the name of its kind and the mask
         // 65535; property 306 appears in both cases that want transport.
         s.mInputMidiWanted = s.mOutputMidiWanted = s.mGlobalMidiWanted = true;
         s.mTransportWanted = true;
       },
       {{4, "AddMIDINode 0 InputMIDI 65535"},
        {5, "AddMIDINode 1 OutputMIDI 65535"},
        {6, "AddMIDINode 2 GlobalMIDI 65535"},
        {7, "AddMIDINode 3 Transport 65535"}},
       {},
       {},
       {{306, 1}},
       {}},
      {"transport keeps its own name and mask",
       [](SetupInfo& s) {
         s.mTransportWanted = true;
         // The input name and mask change, but the transport node in field 7 still logs its own
         // name and 65535.
         s.mInputMidiName = "KORVO Midi";
         s.mInputMidiMask = 1;
       },
       {{7, "AddMIDINode 3 Transport 65535"}},
       {},
       {},
       {{306, 1}},
       {}},
      {"additional input nodes take the input node's name and mask",
       [](SetupInfo& s) {
         s.mInputMidiName = "In";
         s.mInputMidiMask = 3;
         // The two additional nodes fill fields 8 and 9 with the input name and mask.
         s.mNumAdditionalInputMIDINodes = 2;
       },
       {{8, "AddMIDINode 0 In 3"}, {9, "AddMIDINode 0 In 3"}},
       {},
       {},
       {},
       {}},
      {"16 additional input nodes: reported, 15 added",
       [](SetupInfo& s) { s.mNumAdditionalInputMIDINodes = 16; },
       sixteenNodes,
       {},
       {},
       {},
       {148}},
      {"meters",
       [](SetupInfo& s) {
         s.mMeterCount = 2;
         s.mMeterIds = kMeterIds;
       },
       {{24, "AddMeters " + std::to_string(kMeterIds[0]) + " 2"}},
       {},
       {},
       {},
       {}},
      {"second input",
       [](SetupInfo& s) { s.mSecondInputWanted = true; },
       {},
       {{26, "AddSideChainIn"}},
       {},
       {{116, 1}},
       {}},
      {"auxiliary stems in entry order",
       [](SetupInfo& s) {
         // Only the first format is set; the second keeps the Mono default that
         // DefaultsThatOnlyTheRecordShows checks, and the stems must appear in entry order.
         s.mNumAuxOutputStems = 2;
         s.mAuxStemFormats[0] = AAX_eStemFormat_Stereo;
         s.mAuxStemNames[0] = "Output 2";
         s.mAuxStemNames[1] = "Output 3";
       },
       {},
       {},
       {"1 65538 Output 2", "1 1 Output 3"},
       {},
       {}},
      {"33 auxiliary stems: reported, 32 added",
       [](SetupInfo& s) {
         // One more than the maximum: the report for 178 is expected, and only kMaxAuxOutputStems
         // stems are added.
         s.mNumAuxOutputStems = kMaxAuxOutputStems + 1;
         for (int i = 0; i < kMaxAuxOutputStems; ++i) s.mAuxStemNames[i] = kManyNames[i];
       },
       {},
       {},
       thirtyTwoStems,
       {},
       {178}},
      {"both hybrid formats",
       [](SetupInfo& s) {
         // Property 91 carries the input format and property 90 the output format.
         s.mHybridInputStemFormat = AAX_eStemFormat_Stereo;
         s.mHybridOutputStemFormat = AAX_eStemFormat_Mono;
       },
       {},
       {},
       {},
       {{91, Format(AAX_eStemFormat_Stereo)}, {90, Format(AAX_eStemFormat_Mono)}},
       {}},
      {"hybrid input format only: reported, neither property",
       [](SetupInfo& s) { s.mHybridInputStemFormat = AAX_eStemFormat_Stereo; },
       {},
       {},
       {},
       {},
       {200}},
      {"hybrid output format only: reported, neither property",
       [](SetupInfo& s) { s.mHybridOutputStemFormat = AAX_eStemFormat_Stereo; },
       {},
       {},
       {},
       {},
       {200}},
      {"tags, formats, flags and values",
       [](SetupInfo& s) {
         s.mMakerTag = AAX_FourCC("Qmsh");
         s.mProductTag = AAX_FourCC("KRV1");
         s.mNativeTypeTag = AAX_FourCC("IEF2");
         s.mAudioSuiteTypeTag = AAX_FourCC("IEA2");
         s.mMainInputStemFormat = AAX_eStemFormat_Stereo;
         // A raw value that is not an enumerator must still pass to property 52 unchanged through
         // Format.
         s.mMainOutputStemFormat = static_cast<AAX_EStemFormat>(0x00130010u);
         s.mProperty151Wanted = true;
         s.mProperty60Value = false;
         s.mProperty304Kept = false;
         s.mProperty56Value = -3;
       },
       {},
       {},
       {},
       {{11, Code("Qmsh")},
        {12, Code("KRV1")},
        {13, Code("IEF2")},
        {14, Code("IEA2")},
        {51, Format(AAX_eStemFormat_Stereo)},
        {52, Format(0x00130010u)},
        {151, 1},
        {60, 0},
        {304, 0},
        {56, -3}},
       {}},
  };
}

TEST(RegisterAlgorithmConfig, EachRecordFieldBecomesItsContextFieldsAndProperties) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // A new host for each case keeps logs and assertion reports from piling up across cases.
    StartedHost started;
    SetupInfo setupInfo;
    c.change(setupInfo);
    EXPECT_EQ(Register(started.host, setupInfo), AAX_SUCCESS);

    const AlgorithmLog algorithm = korvo_test::ReadAlgorithm(started.host.mLog, 0);
    Fields fields = korvo_test::BareFields();
    for (const auto& [number, what] : c.fieldChanges) korvo_test::SetField(fields, number, what);
    fields.insert(fields.end(), c.extraFields.begin(), c.extraFields.end());
    EXPECT_EQ(algorithm.fields, fields);
    EXPECT_EQ(algorithm.auxStems, c.auxStems);

    Properties properties = kDefaultProperties;
    for (const auto& [number, value] : c.propertyChanges) properties[number] = value;
    EXPECT_EQ(algorithm.properties, properties);
    // propertyCalls must equal the number of distinct properties, so each property is added only
    // once.
    EXPECT_EQ(algorithm.propertyCalls, static_cast<int>(properties.size()));

    // The process procedure is registered with the component's property map, map0.
    EXPECT_EQ(algorithm.process, "proc component0.map0");
    EXPECT_TRUE(algorithm.added);
    ExpectPhasesInOrder(started.host.mLog);
    EXPECT_EQ(started.AssertLines(), c.assertLines);
    ExpectReportsOfThisUnit(started.host.mServices);
  }
}

TEST(RegisterAlgorithmConfig, DefaultsThatOnlyTheRecordShows) {
  const SetupInfo setupInfo;
  EXPECT_EQ(setupInfo.mMeterIds, nullptr);
  for (int i = 0; i < kMaxAuxOutputStems; ++i) {
    EXPECT_EQ(setupInfo.mAuxStemNames[i], nullptr);
    EXPECT_EQ(setupInfo.mAuxStemFormats[i], AAX_eStemFormat_Mono);
  }
}

// Each row fails one host operation; the registration must throw, make no further calls and leave
// no references held.
TEST(RegisterAlgorithmConfig, AFailingHostCallThrowsItsCodeAndEndsTheRegistration) {
  struct Failure {
    const char* operation;
    AAX_Result thrown;     // the host answers -20009; a missing object is -20004
    const char* lastCall;  // the start of the last call the host saw
  };
  const Failure failures[] = {
      {"NewComponentDescriptor", AAX_ERROR_NULL_OBJECT, "effect0.NewComponentDescriptor"},
      {"AddAudioIn", AAX_ERROR_UNIMPLEMENTED, "component0.AddAudioIn 0"},
      {"AddReservedField", AAX_ERROR_UNIMPLEMENTED, "component0.AddReservedField"},
      {"AddPrivateData", AAX_ERROR_UNIMPLEMENTED, "component0.AddPrivateData 23 8"},
      {"AddDataInPort", AAX_ERROR_UNIMPLEMENTED, "component0.AddDataInPort 25 8"},
      {"NewPropertyMap", AAX_ERROR_NULL_OBJECT, "component0.NewPropertyMap"},
      {"AddProperty", AAX_ERROR_UNIMPLEMENTED, "component0.map0.AddProperty"},
      {"AddProcessProc_Native", AAX_ERROR_UNIMPLEMENTED,
       "component0.AddProcessProc_Native proc component0.map0"},
      {"AddComponent", AAX_ERROR_UNIMPLEMENTED, "effect0.AddComponent component0"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.operation);
    StartedHost started;
    // Every row makes the host answer unimplemented, yet the two creating operations are expected
    // to surface as a null object.
    started.host.mLog.failures = {{f.operation, AAX_ERROR_UNIMPLEMENTED}};
    try {
      Register(started.host, SetupInfo{});
      ADD_FAILURE() << "no exception";
    } catch (const AAX::Exception::ResultError& error) {
      EXPECT_EQ(error.Result(), f.thrown);
    }
    // The failing call must be the last one logged, so nothing is registered after the failure.
    EXPECT_TRUE(started.host.mLog.calls.back().starts_with(f.lastCall))
        << started.host.mLog.calls.back();
    // No references may stay held after the throw.
    EXPECT_EQ(started.host.mCollection.HeldReferences(), 0);
  }
}

TEST(RegisterAlgorithmConfig, NoEffectDescriptorThrowsNullObject) {
  try {
    // With no effect descriptor, the call must throw before it reaches any host.
    RegisterAlgorithmConfig(nullptr, SetupInfo{});
    ADD_FAILURE() << "no exception";
  } catch (const AAX::Exception::ResultError& error) {
    EXPECT_EQ(error.Result(), AAX_ERROR_NULL_OBJECT);
  }
}

}  // namespace
