/*
 * Holds the table of commands and the lookups over it. FindCommand matches a word against names
 * and aliases for the command line, while the help command matches its topic by name. Each entry
 * bundles a command's usage, summary, options, operand check, help text, standard-output test and
 * run function. The table is built once on first use and kept for the process.
 */
#include "CommandTable.h"

#include <cstdio>

#include "CommandError.h"
#include "EditorCommand.h"
#include "HelpText.h"
#include "InfoCommands.h"
#include "Options.h"
#include "RenderCommand.h"

namespace korvo_host {

namespace {

// Scans in table order and ignores aliases.
const Command* CommandNamed(const std::string& name) {
  for (const Command& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

// `korvo help [COMMAND]`: the overview, or the command's full help. A topic is a command's name;
// the help options ask for help's own help, as they do after any command.
void RunHelp(const CommandOptions& options) {
  const std::vector<std::string>& words = options.operands;
  // With no topic, the overview of every command is printed.
  if (words.empty()) {
    std::fputs(Overview(Commands()).c_str(), stdout);
    return;
  }
  // A word that IsHelpOption accepts goes through FindCommand, which also matches aliases. Any
  // other word must be a command's exact name, with aliases not counting.
  const Command* topic = IsHelpOption(words[0]) ? FindCommand(words[0]) : CommandNamed(words[0]);
  if (!topic) throw UsageError("unknown command '" + words[0] + "'");
  // Only one topic is taken, so "korvo help render params" fails on params.
  if (words.size() > 1) throw UsageError("unexpected argument '" + words[1] + "'");
  std::fputs(Usage(*topic).c_str(), stdout);
}

// Serves as the standard-output test of the commands that print their answer whatever the options.
bool Always(const CommandOptions&) {
  return true;
}

}  // namespace

// The function-local static is built once, on the first call, and every later call returns the
// same vector, so pointers into it, such as those FindCommand hands out, stay valid.
const std::vector<Command>& Commands() {
  // The entries, in the order of the overview.
  static const std::vector<Command> commands = {
      {
          .name = "render",
          .usage =
              "korvo render IN OUT [--set NAME=VALUE]... [--state-in FILE] [--state-out FILE]\n"
              "                    [--block N] [--bits 16|24|32] [--plugin PATH]\n",
          .summary = "renders a mono or stereo audio file through the effect",
          .options = {"--set", "--state-in", "--state-out", "--block", "--bits", "--plugin"},
          .operands = {"IN", "OUT"},
          .missingOperands = "expected IN and OUT files",
          .check = CheckRenderOperands,
          .help = RenderHelp,
          .writesStandardOutput =
              [](const CommandOptions& options) {
                // A dash given as the output file or as the --state-out file means standard
                // output, so either one makes render write there.
                return options.output == "-" || options.stateOut == "-";
              },
          .run = RunRender,
      },
      {
          .name = "describe",
          .usage = "korvo describe [--plugin PATH]\n",
          .summary = "prints everything the plug-in described to the host",
          .options = {"--plugin"},
          .help = DescribeHelp,
          .writesStandardOutput = Always,
          .run = [](const CommandOptions& options) { RunDescribe(options, stdout); },
      },
      {
          .name = "params",
          .usage = "korvo params [--set NAME=VALUE]... [--state-in FILE] [--plugin PATH]\n",
          .summary = "prints the host parameters with their values and display texts",
          .options = {"--set", "--state-in", "--plugin"},
          .help = ParamsHelp,
          .writesStandardOutput = Always,
          .run = [](const CommandOptions& options) { RunParams(options, stdout); },
      },
      {
          .name = "editor",
          .usage = "korvo editor OUT.png [--scale S] [--screen-scale N] [--set NAME=VALUE]...\n"
                   "                    [--state-in FILE] [--plugin PATH]\n",
          .summary = "writes a picture of the effect's editor as a PNG file",
          .options = {"--scale", "--screen-scale", "--set", "--state-in", "--plugin"},
          .operands = {"OUT.png"},
          .missingOperands = "expected the OUT.png file",
          .check = CheckEditorOperands,
          .help = EditorHelp,
          .writesStandardOutput =
              [](const CommandOptions& options) { return options.output == "-"; },
          .run = RunEditor,
      },
      {
          .name = "version",
          .aliases = {"--version"},
          .usage = "korvo version [--plugin PATH]\n",
          .summary = "prints the plug-in's name and version (also korvo --version)",
          .options = {"--plugin"},
          .help = VersionHelp,
          .writesStandardOutput = Always,
          .run = [](const CommandOptions& options) { RunVersion(options, stdout); },
      },
      {
          .name = "help",
          .aliases = {"--help", "-h"},
          .usage = "korvo help [COMMAND]\n",
          .summary = "prints this overview (also korvo --help), or with a COMMAND its full\n"
                     "help (also korvo COMMAND --help)",
          .takesOptions = false,
          .help = HelpHelp,
          .writesStandardOutput = Always,
          .run = RunHelp,
      },
  };
  return commands;
}

const Command* FindCommand(const std::string& word) {
  // Entries are tried in table order, name before aliases, and the first match wins; a word that
  // matches nothing gives null.
  for (const Command& command : Commands()) {
    if (command.name == word) return &command;
    for (const std::string& alias : command.aliases)
      if (alias == word) return &command;
  }
  return nullptr;
}

}  // namespace korvo_host
