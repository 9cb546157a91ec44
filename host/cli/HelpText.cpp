/*
 * Builds every help text of the command line as a string for the caller to print. Overview joins
 * each command's usage line, then its summary in a fixed column, then the notes all commands
 * share. Usage puts one command's own text, which its entry in the table of commands returns
 * through help(), between its usage line and the exit status. UsageReminder chooses among three
 * short forms. The per-command texts splice in the same constants the option parser checks
 * against, so the ranges they print follow those constants.
 */
#include "HelpText.h"

#include "Numbers.h"
#include "Options.h"
#include "OutputType.h"
#include "ParamSettings.h"

namespace korvo_host {

namespace {

// The usage lines follow "usage: ", or blanks of its width in the overview.
constexpr const char* kUsage = "usage: ";
// Seven blanks, the width of kUsage, so the usage lines after the first line up under the first
// one.
constexpr const char* kIndent = "       ";
// The overview's list of commands: each name in a column of this width after two blanks.
constexpr size_t kNameColumn = 11;

// Every command's own text except help's ends with this, just before the exit status.
constexpr const char* kPluginHelp =
    "  --plugin PATH     the plug-in library to load; without it the command loads the path\n"
    "                    in the environment variable KORVO_PLUGIN when that is set, else\n"
    "                    libKORVO.so beside the korvo executable, or in ../lib from it (an\n"
    "                    installed tree)\n"
    "  --help            shows this text\n";
// Overview and Usage both append this, after a blank line.
constexpr const char* kExitHelp =
    "\nExit status: 0 on success, 2 on a usage error, 1 on any other failure.\n";

// The model labels, as MODEL takes them: "M-JTAMP, F-VIBE, ...".
std::string LabelList() {
  std::string list;
  // The separator goes before every label but the first, so labels A, B and C give "A, B, C"; with
  // no labels the list is empty.
  for (const char* label : kModelLabels) list += std::string(list.empty() ? "" : ", ") + label;
  return list;
}

// The parameters' names and ranges are the plug-in's: `korvo params` lists them.
std::string SetHelp() {
  // Render's, params' and editor's own texts all include this; the model parameter's name comes
  // from kModelParamName and the labels from LabelList.
  return "  --set NAME=VALUE  sets a parameter: NAME as `korvo params` lists the parameters,\n"
         "                    VALUE in the parameter's own units, within the range listed\n"
         "                    there; " +
         std::string(kModelParamName) +
         " also takes a model's label:\n"
         "                    " +
         LabelList() +
         ".\n"
         "                    Names and labels match whatever their case.\n"
         "  --state-in FILE   restores the saved state in FILE (a raw chunk payload, as a host\n"
         "                    stores it, of the size the plug-in saves) before the --set\n"
         "                    values are applied\n";
}

// A command's summary in the overview's column, its continuation lines indented to it.
std::string SummaryLines(const Command& command) {
  std::string name = command.name;
  // resize pads a shorter name with blanks up to the column and would cut a longer one: "render"
  // becomes "render" plus five blanks, so its summary starts after 13 characters.
  name.resize(kNameColumn, ' ');
  std::string lines = "  " + name;
  // Each newline in the summary is followed by 13 blanks, the margin's two plus the column's 11,
  // so continuation lines start under the first line of the summary.
  for (const char c : command.summary)
    lines += c == '\n' ? "\n" + std::string(2 + kNameColumn, ' ') : std::string(1, c);
  return lines + "\n";
}

}  // namespace

std::string Overview(const std::vector<Command>& commands) {
  std::string text;
  // Nothing is put between the usage lines, so each command's usage supplies its own line end; the
  // first follows "usage: " and every later one follows kIndent.
  for (const Command& command : commands) text += (text.empty() ? kUsage : kIndent) + command.usage;
  text +=
      "\n"
      "KORVO's command-line host: loads the plug-in library, registers it and drives one\n"
      "instance of its effect as an AAX host does.\n"
      "\n";
  // One summary block per command, in the table's order.
  for (const Command& command : commands) text += SummaryLines(command);
  return text +
         "\n"
         "Parameter names and model labels match whatever their case (--set \"volume 1=7.5\",\n"
         "--set model=f-black). Every command loads the library given by --plugin PATH, else the\n"
         "path in the environment variable KORVO_PLUGIN, else libKORVO.so beside the korvo\n"
         "executable, or in ../lib from it (an installed tree).\n" +
         kExitHelp;
}

std::string Usage(const Command& command) {
  // Each of the own texts below begins with a newline, which leaves a blank line after the usage
  // line.
  return kUsage + command.usage + command.help() + kExitHelp;
}

std::string UsageReminder(const Command* command) {
  // Without a known command, the reminder gives the general form. A command with no options points
  // only to the overview; any other command also points to its own help.
  if (!command)
    return std::string(kUsage) +
           "korvo COMMAND [ARGUMENT]...\nRun 'korvo help' for the commands.\n";
  if (command->options.empty())
    return kUsage + command->usage + "Run 'korvo help' for the commands.\n";
  return kUsage + command->usage + "Run 'korvo help " + command->name +
         "' for its options, 'korvo help' for the commands.\n";
}

std::string RenderHelp() {
  // The block size range prints from the constants: 1 to 1048576 with default 512, for
  // kMaxBlockSize 1 << 20 and kDefaultBlockSize 512.
  return "\n"
         "Renders the mono or stereo audio file IN through one KORVO instance of the plug-in\n"
         "library (its mono algorithm for a mono file, its stereo one for a stereo file) into\n"
         "OUT, with the sample rate and channel count of IN. OUT's extension names its type,\n"
         "one of " +
         OutputExtensions() +
         " in any case (a name without one is WAV); OUT \"-\"\n"
         "writes WAV to standard output. OUT and the --state-out file are written only when\n"
         "the whole render succeeds; a device or FIFO is written in place, the target of a\n"
         "symbolic link receives the file. Samples beyond full scale are reported on\n"
         "standard error; integer samples hold them at full scale.\n"
         "\n" +
         SetHelp() +
         "  --state-out FILE  saves the state after the render into FILE (a raw chunk\n"
         "                    payload), or with FILE \"-\" to standard output (not with\n"
         "                    OUT \"-\" as well)\n"
         "  --block N         host block size in frames, 1 to " +
         std::to_string(kMaxBlockSize) + " (default " + std::to_string(kDefaultBlockSize) +
         ")\n"
         "  --bits B          16 or 24 for integer samples, 32 for float (default: 32 where\n"
         "                    the type holds float samples, else 24)\n" +
         kPluginHelp;
}

std::string DescribeHelp() {
  // Wrapping the first literal in std::string lets + join it to kPluginHelp, which is a plain
  // const char*.
  return std::string(
             "\n"
             "Loads and registers the plug-in library and prints everything the host received:\n"
             "the effect's names, category, algorithms with their render-context fields and host\n"
             "properties, create procedures, identifier, maker, version, and the assertion\n"
             "reports and traces the library sent.\n"
             "\n") +
         kPluginHelp;
}

std::string ParamsHelp() {
  // Params shares render's --set and --state-in text through SetHelp.
  return "\n"
         "Prints the host parameters of one instance: identifier, name, range, default and\n"
         "current value, each value normalized and with the plug-in's display text.\n"
         "\n" +
         SetHelp() + kPluginHelp;
}

std::string EditorHelp() {
  // FormatNumber prints the scale limits as %g does, so kMinEditorScale and kMaxEditorScale read
  // "0.5 to 2"; the pixel limit prints as 4800.
  return "\n"
         "Opens the editor of one instance in a view of the host, headless, lets its timers\n"
         "run and writes what the editor's window shows into OUT.png as a PNG file (a name\n"
         "with an extension other than .png, in any case, is refused): the editor's width\n"
         "and height (600 by 600 unless a --state-in file says otherwise) times the draw\n"
         "scale times the screen scale, at most " +
         std::to_string(kMaxPicturePixels) +
         " pixels each way. OUT.png \"-\" writes\n"
         "the PNG to standard output (\"./-\" names a file); nothing is written unless the\n"
         "command succeeds.\n"
         "\n"
         "  --scale S         the editor's draw scale, " +
         FormatNumber(kMinEditorScale) + " to " + FormatNumber(kMaxEditorScale) +
         " (default: the one in the\n"
         "                    --state-in file, else 1)\n"
         "  --screen-scale N  the screen's scale, 1 to " +
         std::to_string(kMaxScreenScale) +
         ": the view is on a screen of 96 times\n"
         "                    N dots per inch (default 1)\n" +
         SetHelp() + kPluginHelp;
}

std::string VersionHelp() {
  // Wrapped in std::string for the same reason as in DescribeHelp.
  return std::string(
             "\n"
             "Loads and registers the plug-in library and prints the name and version it\n"
             "describes to the host (its package name and package version number), as in\n"
             "\"KORVO 1.0.0\". `korvo --version` is the same command.\n"
             "\n") +
         kPluginHelp;
}

std::string HelpHelp() {
  // This is the only command text without kPluginHelp.
  return "\n"
         "Prints the overview of the commands, or with a COMMAND that command's full help (the\n"
         "same text as korvo COMMAND --help).\n";
}

}  // namespace korvo_host
