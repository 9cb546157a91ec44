// Registration behind ACFRegisterPlugin: AAXRegisterPlugin's road (description, checked result,
// plug-in definition), its catches and traces, the escape answer of the export, AAX_CheckedResult,
// and the host services that ACFStartup keeps for assertion reports and traces.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AAX_Exception.h"
#include "AAX_Exports.h"
#include "AAX_HostServices.h"
#include "AAX_Init.h"
#include "FakeAAXHost.h"

namespace {

using Strings = std::vector<std::string>;

// A host whose services the library keeps for the test's duration.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ACFStartup(&mHost), ACF_OK); }
  void TearDown() override {
    EXPECT_EQ(ACFShutdown(&mHost), ACF_OK);
    EXPECT_EQ(mHost.mServices.Refs(), 0);
  }
  const Strings& Traces() const { return mHost.mServices.mTraces; }

  fakeaax::Host mHost;
};

struct RegisterCase {
  const char* what;
  AAX_DescribeEffectProc describe;
  AAX_Result expected;
  Strings traces;
};

// The routes out of AAXRegisterPlugin. The texts are the registration's contract with the host's
// trace log.
const RegisterCase kRegisterCases[] = {
    {"description succeeds",
     [](AAX_ICollection* c) { return c->AppendPackageName("KORVO"); },
     AAX_SUCCESS,
     {}},
    {"description answers a failure",
     [](AAX_ICollection*) -> AAX_Result { return -20007; },
     AAX_ERROR_INVALID_CHUNK_ID,
     {"AAX_CheckedResult - throwing AAX_ERROR_INVALID_CHUNK_ID (-20007)",
      "AAXRegisterPlugin exception caught: AAX_ERROR_INVALID_CHUNK_ID (-20007)"}},
    {"description answers an unnamed code",
     [](AAX_ICollection*) -> AAX_Result { return -1; },
     -1,
     {"AAX_CheckedResult - throwing AAX_Result (-1)",
      "AAXRegisterPlugin exception caught: AAX_Result (-1)"}},
    {"description throws a result error",
     [](AAX_ICollection*) -> AAX_Result { throw AAX::Exception::ResultError(-20008); },
     AAX_ERROR_INCORRECT_CHUNK_SIZE,
     {"AAXRegisterPlugin exception caught: AAX_ERROR_INCORRECT_CHUNK_SIZE (-20008)"}},
    {"description throws another AAX exception",
     [](AAX_ICollection*) -> AAX_Result { throw AAX::Exception::Any("bad field"); },
     AAX_ERROR_UNKNOWN_EXCEPTION,
     {"AAXRegisterPlugin exception caught: bad field"}},
    {"description throws a standard exception",
     [](AAX_ICollection*) -> AAX_Result { throw std::length_error("too long"); },
     AAX_ERROR_UNKNOWN_EXCEPTION,
     {"AAXRegisterPlugin exception caught: too long"}},
    {"description throws something else",
     [](AAX_ICollection*) -> AAX_Result { throw 7; },
     AAX_ERROR_UNKNOWN_EXCEPTION,
     {"AAXRegisterPlugin exception caught: unknown"}},
};

TEST_F(Registration, EveryRouteOutAnswersItsCodeAndTrace) {
  for (const RegisterCase& c : kRegisterCases) {
    SCOPED_TRACE(c.what);
    mHost.mServices.mTraces.clear();
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ(AAXRegisterPluginWith(c.describe, &mHost, &definition), c.expected);
    EXPECT_EQ(Traces(), c.traces);
    // The definition is handed over only when the description succeeded.
    EXPECT_EQ(definition, c.expected == AAX_SUCCESS ? &mHost.mCollection.mDefinition : nullptr);
    if (definition) definition->Release();
    // On every route the wrapper is gone and has released what it took.
    EXPECT_EQ(mHost.mCollection.HeldReferences(), 0);
    EXPECT_EQ(mHost.mCollection.mDefinition.Refs(), 0);
  }
}

TEST_F(Registration, TheDescriptionWorksOnTheHostsCollection) {
  IACFPluginDefinition* definition = nullptr;
  ASSERT_EQ(AAXRegisterPluginWith(kRegisterCases[0].describe, &mHost, &definition), AAX_SUCCESS);
  EXPECT_EQ(mHost.mLog.calls,
            (Strings{"collection.AppendPackageName KORVO", "collection.QueryPluginDefinition"}));
  definition->Release();
}

TEST_F(Registration, ARefusedPluginDefinitionThrowsNullObject) {
  mHost.mCollection.mOffersDefinition = false;
  auto* stale = reinterpret_cast<IACFPluginDefinition*>(&mHost);
  IACFPluginDefinition* definition = stale;
  EXPECT_EQ(AAXRegisterPluginWith(kRegisterCases[0].describe, &mHost, &definition),
            AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(definition, nullptr);  // cleared before the question
  EXPECT_EQ(Traces(),
            (Strings{"AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)",
                     "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"}));

  // A host without a collection cannot hand out a definition either.
  mHost.mOffersCollection = false;
  mHost.mServices.mTraces.clear();
  definition = stale;
  EXPECT_EQ(AAXRegisterPluginWith([](AAX_ICollection*) -> AAX_Result { return AAX_SUCCESS; },
                                  &mHost, &definition),
            AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(definition, nullptr);
  EXPECT_EQ(Traces().size(), 2u);
}

TEST_F(Registration, AnExceptionThatEscapesTheRegistrationAnswersUnexpected) {
  // A trace that throws inside AAXRegisterPlugin's handler is the one exception that escapes it.
  // Without a collection the description fails, whichever description the library holds.
  mHost.mOffersCollection = false;
  mHost.mServices.mThrowOnTrace = true;
  IACFPluginDefinition* definition = nullptr;
  EXPECT_EQ(static_cast<uint32_t>(ACFRegisterPlugin(&mHost, &definition)), 0x8000FFFFu);
  EXPECT_EQ(definition, nullptr);
}

TEST_F(Registration, CheckedResultThrowsEveryFailureWithItsCode) {
  EXPECT_NO_THROW(AAX_CheckedResult ok = AAX_SUCCESS; ok = AAX_SUCCESS;);
  EXPECT_TRUE(Traces().empty());

  AAX_CheckedResult checked;
  try {
    checked = AAX_ERROR_NULL_OBJECT;
    FAIL() << "no exception";
  } catch (const AAX::Exception::ResultError& error) {
    EXPECT_EQ(error.Result(), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(error.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
  }
  EXPECT_EQ(Traces(), (Strings{"AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)"}));
  EXPECT_THROW(AAX_CheckedResult{AAX_ERROR_UNIMPLEMENTED}, AAX::Exception::Any);
}

TEST_F(Registration, AssertionReportsReachTheHostOnlyWhileItsServicesAreKept) {
  mHost.mServices.mAssertAnswer = 5;
  EXPECT_EQ(ReportHostAssert("IPlugAAX_Describe.cpp", 236, "err == AAX_SUCCESS", 1), 5);
  using Assert = fakeaax::HostServices::Assert;
  EXPECT_EQ(mHost.mServices.mAsserts,
            (std::vector<Assert>{{"IPlugAAX_Describe.cpp", 236, "err == AAX_SUCCESS", 1}}));
  EXPECT_EQ(mHost.mServices.Refs(), 1);

  ACFShutdown(&mHost);
  EXPECT_EQ(mHost.mServices.Refs(), 0);
  EXPECT_EQ(ReportHostAssert("f", 1, "c", 1), 0);
  AAX_Trace(AAX_eTracePriorityHost_Normal, "lost %d", 1);
  EXPECT_EQ(mHost.mServices.mAsserts.size(), 1u);
  EXPECT_TRUE(Traces().empty());

  // A host that offers no services: reports go nowhere.
  mHost.mOffersServices = false;
  ACFStartup(&mHost);
  EXPECT_EQ(ReportHostAssert("f", 1, "c", 1), 0);
  EXPECT_EQ(mHost.mServices.mAsserts.size(), 1u);

  // A second start-up replaces the services, releasing the first reference.
  mHost.mOffersServices = true;
  ACFStartup(&mHost);
  ACFStartup(&mHost);
  EXPECT_EQ(mHost.mServices.Refs(), 1);
}

TEST_F(Registration, TracesAreFormattedForTheHost) {
  AAX_Trace(AAX_eTracePriorityHost_Normal, "%s at %d", "KRV1", 56);
  EXPECT_EQ(Traces(), (Strings{"KRV1 at 56"}));
}

}  // namespace
