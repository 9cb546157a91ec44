/*
 * Counts each call per operation first, then answers the code of the first matching rule, so later
 * rules never override earlier ones.
 */
#include "FailurePlan.h"

namespace korvo_test {

AAX_Result FailurePlan::operator()(const std::string& operation) {
  const int call = ++mCalls[operation];
  for (const FailureRule& rule : mRules)
    if (rule.operation == operation && (rule.call == 0 || rule.call == call)) return rule.code;
  return AAX_SUCCESS;
}

}  // namespace korvo_test
