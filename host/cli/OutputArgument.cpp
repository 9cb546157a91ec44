#include "OutputArgument.h"

#include <unistd.h>

#include "CommandError.h"

namespace korvo_host {

std::unique_ptr<PendingFile> PrepareOutput(const std::string& argument, const std::string& what,
                                           const std::string& onTerminal) {
  // A closed standard output is /dev/null since the command started, no terminal: the pending
  // file refuses it.
  if (argument == "-" && isatty(STDOUT_FILENO)) throw UsageError(onTerminal);
  return PendingFile::ForArgument(argument, what);
}

}  // namespace korvo_host
