#pragma once
// What the command line knows of one of korvo's commands: its entry in the table of commands
// (CommandTable.h). The argument grammar (Options.h) reads a command line by its entry, the help
// texts (HelpText.h) are made from it, and main runs the command through it.

#include <string>
#include <vector>

namespace korvo_host {

struct CommandOptions;

struct Command {
  std::string name;
  // Other words that name the command in its place on the command line ("--version").
  std::vector<std::string> aliases;
  // The usage line that follows "usage: ", with its continuation lines indented under the
  // command's first argument.
  std::string usage;
  // Its line in the overview of the commands; a continuation line is indented there.
  std::string summary;
  // Whether the arguments after the name are options among operands; false: every one is an
  // operand, for the command itself to check.
  bool takesOptions = true;
  // The options the command takes, and the operands it needs, in order.
  std::vector<std::string> options;
  std::vector<std::string> operands;
  // The usage error for fewer operands than it needs.
  std::string missingOperands;
  // Checks what the grammar cannot (what the operands name) and takes the operands into the
  // options; null for none. Throws a usage error.
  void (*check)(CommandOptions& options) = nullptr;
  // The text of its help between the usage line and the exit status.
  std::string (*help)() = nullptr;
  // Whether it writes to standard output with these options.
  bool (*writesStandardOutput)(const CommandOptions& options) = nullptr;
  void (*run)(const CommandOptions& options) = nullptr;
};

}  // namespace korvo_host
