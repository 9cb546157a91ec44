/*
 * Turns result codes into readable text, and turns a failing result into a traced exception.
 */
#include "AAX_Exception.h"

#include "AAX_HostServices.h"

namespace AAX {

std::string AsStringResult(AAX_Result result) {
  struct Named {
    AAX_Result code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {AAX_SUCCESS, "AAX_SUCCESS"},
      {AAX_ERROR_INVALID_PARAMETER_ID, "AAX_ERROR_INVALID_PARAMETER_ID"},
      {AAX_ERROR_NULL_OBJECT, "AAX_ERROR_NULL_OBJECT"},
      {AAX_ERROR_INVALID_CHUNK_INDEX, "AAX_ERROR_INVALID_CHUNK_INDEX"},
      {AAX_ERROR_INVALID_CHUNK_ID, "AAX_ERROR_INVALID_CHUNK_ID"},
      {AAX_ERROR_INCORRECT_CHUNK_SIZE, "AAX_ERROR_INCORRECT_CHUNK_SIZE"},
      {AAX_ERROR_UNIMPLEMENTED, "AAX_ERROR_UNIMPLEMENTED"},
      {AAX_ERROR_UNKNOWN_EXCEPTION, "AAX_ERROR_UNKNOWN_EXCEPTION"},
  };
  // A code not in the table keeps this name, so 5 reads "AAX_Result (5)".
  const char* name = "AAX_Result";
  for (const Named& named : kNames)
    if (named.code == result) name = named.name;
  return std::string(name) + " (" + std::to_string(result) + ")";
}

}  // namespace AAX

void AAX_CheckedResult::Check(AAX_Result result) {
  if (result == AAX_SUCCESS) return;
  // The error is built before the trace so that the traced text is the same as the exception's
  // What().
  const AAX::Exception::ResultError error(result);
  AAX_Trace(AAX_eTracePriorityHost_Normal, "AAX_CheckedResult - throwing %s", error.What().c_str());
  throw error;
}
