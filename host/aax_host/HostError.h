#pragma once
// A failure on the host's side of the plug-in: a library that cannot be loaded or lacks an entry
// point, a registration or instance that cannot be made, a call the plug-in answers with an error.
// The message names the library, the call and the code.

#include <stdexcept>
#include <string>

#include "AAX.h"

namespace korvo_host {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "AAX_ERROR_INVALID_CHUNK_ID (-20007)" for the codes the interface names, "code -1" otherwise.
std::string ResultText(int32_t result);

// Throws a HostError "<call>: <ResultText(result)>" unless result is AAX_SUCCESS.
void CheckResult(int32_t result, const std::string& call);

}  // namespace korvo_host
