#pragma once
// Which calls of the host's description side fail, for the tests of the library's failure
// handling: each rule names an operation (as the call log names it, e.g. "AppendName",
// "CreateDescriptor", "AddProperty"), optionally the n-th call of it (counted from 1 over the whole
// registration, whichever object receives it; 0 means every call), and the code it answers instead
// of doing its work. A failing Create…/New… operation hands out no object. A plan is the host's
// CallAnswers for one registration: PluginHost::Register(FailurePlan(rules)).

#include <map>
#include <string>
#include <vector>

#include "AAX.h"

namespace korvo_test {

struct FailureRule {
  std::string operation;
  int call = 0;  // 1 = the first call of the operation; 0 = every call
  AAX_Result code = AAX_ERROR_NULL_OBJECT;
};

class FailurePlan {
 public:
  explicit FailurePlan(std::vector<FailureRule> rules) : mRules(std::move(rules)) {}

  // Counts one call of the operation and answers the code of the first rule that matches it, or
  // AAX_SUCCESS.
  AAX_Result operator()(const std::string& operation);

 private:
  std::vector<FailureRule> mRules;
  std::map<std::string, int> mCalls;
};

}  // namespace korvo_test
