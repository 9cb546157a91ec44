#pragma once
// An output that a command-line argument names, prepared before the command writes it.

#include <memory>
#include <string>

#include "PendingFile.h"

namespace korvo_host {

// The pending file of an output argument (PendingFile::ForArgument): standard output for "-",
// else the path. Standard output on a terminal, which takes no binary file, is a usage error of
// the message given.
std::unique_ptr<PendingFile> PrepareOutput(const std::string& argument, const std::string& what,
                                           const std::string& onTerminal);

}  // namespace korvo_host
