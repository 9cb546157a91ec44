/*
 * Turns the plug-in interface's result codes into message text, and turns any result other than
 * AAX_SUCCESS into a thrown HostError.
 */
#include "HostError.h"

namespace korvo_host {

std::string ResultText(int32_t result) {
  const char* name = nullptr;
  switch (result) {
    case AAX_SUCCESS:
      name = "AAX_SUCCESS";
      break;
    case AAX_ERROR_INVALID_PARAMETER_ID:
      name = "AAX_ERROR_INVALID_PARAMETER_ID";
      break;
    case AAX_ERROR_NULL_OBJECT:
      name = "AAX_ERROR_NULL_OBJECT";
      break;
    case AAX_ERROR_INVALID_CHUNK_INDEX:
      name = "AAX_ERROR_INVALID_CHUNK_INDEX";
      break;
    case AAX_ERROR_INVALID_CHUNK_ID:
      name = "AAX_ERROR_INVALID_CHUNK_ID";
      break;
    case AAX_ERROR_INCORRECT_CHUNK_SIZE:
      name = "AAX_ERROR_INCORRECT_CHUNK_SIZE";
      break;
    case AAX_ERROR_UNIMPLEMENTED:
      name = "AAX_ERROR_UNIMPLEMENTED";
      break;
    case AAX_ERROR_UNKNOWN_EXCEPTION:
      name = "AAX_ERROR_UNKNOWN_EXCEPTION";
      break;
    // A code with no case here gets no name, only its number: -1 gives "code -1".
    default:
      return "code " + std::to_string(result);
  }
  return std::string(name) + " (" + std::to_string(result) + ")";
}

void CheckResult(int32_t result, const std::string& call) {
  // The call text comes first, so a failed call reads as "SetChunk: code -1".
  if (result != AAX_SUCCESS) throw HostError(call + ": " + ResultText(result));
}

}  // namespace korvo_host
