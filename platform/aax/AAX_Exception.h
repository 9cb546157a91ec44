#pragma once
// The library's exceptions and AAX_CheckedResult, which turns a failing AAX result into an
// exception. AAXRegisterPlugin catches them all and answers the host with a result code.

#include <string>
#include <utility>

#include "AAX.h"

namespace AAX {

// "AAX_ERROR_NULL_OBJECT (-20004)" for a known code, "AAX_Result (n)" for any other.
std::string AsStringResult(AAX_Result result);

namespace Exception {

// Base of the library's exceptions: carries a text.
class Any {
 public:
  explicit Any(std::string what) : mWhat(std::move(what)) {}
  virtual ~Any() = default;
  const std::string& What() const noexcept { return mWhat; }

 private:
  std::string mWhat;
};

// A failing AAX result; its text is AsStringResult of the code.
class ResultError : public Any {
 public:
  explicit ResultError(AAX_Result result) : Any(AsStringResult(result)), mResult(result) {}
  AAX_Result Result() const noexcept { return mResult; }

 private:
  AAX_Result mResult;
};

}  // namespace Exception
}  // namespace AAX

// Holds the result of an AAX call; constructing or assigning it from any result other than
// AAX_SUCCESS traces "AAX_CheckedResult - throwing %s" with the error's text and throws
// AAX::Exception::ResultError with that code. Not for the audio thread.
class AAX_CheckedResult {
 public:
  AAX_CheckedResult() noexcept = default;
  AAX_CheckedResult(AAX_Result result) { Check(result); }
  AAX_CheckedResult& operator=(AAX_Result result) {
    Check(result);
    return *this;
  }
  // Always AAX_SUCCESS: any other value has thrown.
  operator AAX_Result() const noexcept { return AAX_SUCCESS; }

 private:
  static void Check(AAX_Result result);
};
