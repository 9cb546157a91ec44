#pragma once
// The failure of a command: a message that names the file, option or value at fault, and the exit
// status it ends the command with (kExitUsage for a usage error, kExitFailure for any other).

#include <stdexcept>
#include <string>

namespace korvo_host {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

class CommandError : public std::runtime_error {
 public:
  CommandError(int exitStatus, const std::string& message)
      : std::runtime_error(message), mExitStatus(exitStatus) {}
  int ExitStatus() const { return mExitStatus; }

 private:
  int mExitStatus;
};

// A fault in the command line itself: unknown option, missing or malformed argument or value.
inline CommandError UsageError(const std::string& message) {
  return CommandError(kExitUsage, message);
}

// Any other fault: an unreadable or unsupported file, a failed write.
inline CommandError Failure(const std::string& message) {
  return CommandError(kExitFailure, message);
}

}  // namespace korvo_host
