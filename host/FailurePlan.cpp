/*
 * Counts calls per operation and returns the first matching rule's code, a rule with call 0
 * matching every call.
 */
#include "FailurePlan.h"

namespace korvo_host {

AAX_Result FailurePlan::Check(const std::string& operation) {
  const int call = ++mCalls[operation];
  for (const FailureRule& rule : mRules)
    if (rule.operation == operation && (rule.call == 0 || rule.call == call)) return rule.code;
  return AAX_SUCCESS;
}

}  // namespace korvo_host
