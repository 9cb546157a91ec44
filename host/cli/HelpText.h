#pragma once
// The help texts of the command line, each ending in a newline: the overview of the commands
// (`korvo help`, `korvo --help`), a command's full help (`korvo help COMMAND`, `korvo COMMAND
// --help`), the reminder a usage error shows after its message, and the part of each command's
// help that is its own, which its entry in the table of commands names.

#include <string>
#include <vector>

#include "Command.h"

namespace korvo_host {

// The commands' usage lines, what KORVO's host is, each command's summary, and what every
// command shares (the parameters' names, where the plug-in library is found, the exit status).
std::string Overview(const std::vector<Command>& commands);
// The usage line, the command's own text and the exit status.
std::string Usage(const Command& command);
// The command's usage line and where its help is; with no command, the usage of any command.
std::string UsageReminder(const Command* command);

// Each command's own text, between its usage line and the exit status.
std::string RenderHelp();
std::string DescribeHelp();
std::string ParamsHelp();
std::string EditorHelp();
std::string VersionHelp();
std::string HelpHelp();

}  // namespace korvo_host
