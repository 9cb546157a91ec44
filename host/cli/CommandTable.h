#pragma once
// The table of korvo's commands, in the order the overview lists them: one entry per command
// holds all that the command line knows of it (Command.h).

#include <string>
#include <vector>

#include "Command.h"

namespace korvo_host {

const std::vector<Command>& Commands();

// The command that a word names in the command's place: its name or one of its aliases; null
// for any other word.
const Command* FindCommand(const std::string& word);

}  // namespace korvo_host
