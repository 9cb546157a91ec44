/*
 * Turns the words after a command name into a CommandOptions and produces every help and usage
 * text. ParseOptions walks the arguments once. Words without a leading dash become positional,
 * option names are checked against OptionsOf for the command, and Store converts each value, with
 * numbers going through ParseNumber. After the walk the positional count is enforced per command,
 * the editor's extension is checked, and render's state file is compared with its audio paths. The
 * help texts are built from one usage line per command, so the overview, reminders and full help
 * repeat the same lines.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "AudioFile.h"
#include "CommandError.h"
#include "FilePaths.h"
#include "ParamSettings.h"

namespace korvo_host {

namespace {

// Parses a whole number from min to max for the option `name`, or throws a usage error saying
// what it takes (`what`, e.g. "a whole number of frames").
int ParseWholeNumber(const std::string& name, const std::string& text, const char* what, int min,
                     int max) {
  // The range check runs on the double before the cast, so a value beyond int never reaches it.
  // Exponents count, so 1e3 gives 1000, while 1.5 fails the floor test and 0 fails a minimum of 1.
  double value = 0.0;
  if (!ParseFiniteNumber(text, value) || value != std::floor(value) || value < min || value > max)
    throw UsageError(name + " '" + text + "': expected " + what + " from " + std::to_string(min) +
                     " to " + std::to_string(max));
  return static_cast<int>(value);
}

// Parses --scale: a number from kMinEditorScale to kMaxEditorScale.
double ParseEditorScale(const std::string& text) {
  double value = 0.0;
  // Both ends are inclusive: 0.5 and 2 pass, while 0.25 and 2.01 do not.
  if (!ParseFiniteNumber(text, value) || value < kMinEditorScale || value > kMaxEditorScale)
    throw UsageError("--scale '" + text + "': expected a draw scale from " +
                     FormatNumber(kMinEditorScale) + " to " + FormatNumber(kMaxEditorScale));
  return value;
}

// Parses --bits: 16, 24 or 32.
int ParseBits(const std::string& text) {
  // Only these exact texts pass, so '+16', '016' and '16.0' are refused, and stoi always gets one
  // of the three.
  if (text != "16" && text != "24" && text != "32")
    throw UsageError("--bits '" + text + "': expected 16 or 24 (integer samples) or 32 (float)");
  return std::stoi(text);
}

// The path of an output argument: "-" is standard output, which /dev/stdout names.
std::string OutputPath(const std::string& argument) {
  // CheckRenderPaths passes both render outputs through this, so a '-' is compared as the path
  // /dev/stdout rather than as the text '-'.
  return argument == "-" ? "/dev/stdout" : argument;
}

// The state file goes beside the audio, never over it: not even both on standard output.
void CheckRenderPaths(const CommandOptions& options) {
  // Without --state-out no state file is written, so there is nothing to collide.
  if (options.stateOut.empty()) return;
  const std::string stateOut = OutputPath(options.stateOut);
  if (SameFile(stateOut, OutputPath(options.output)))
    throw UsageError("--state-out '" + options.stateOut + "' is the same file as OUT");
  if (SameFile(stateOut, options.input))
    throw UsageError("--state-out '" + options.stateOut + "' is the same file as IN");
}

// The options each command takes.
std::vector<std::string> OptionsOf(Command command) {
  // ParseOptions refuses any option name missing from the list for its command. It handles --help
  // and -h before consulting the list, so they work for all five commands.
  switch (command) {
    case Command::kRender:
      return {"--set", "--state-in", "--state-out", "--block", "--bits", "--plugin"};
    case Command::kParams:
      return {"--set", "--state-in", "--plugin"};
    case Command::kDescribe:
      return {"--plugin"};
    case Command::kEditor:
      return {"--scale", "--screen-scale", "--set", "--state-in", "--plugin"};
    case Command::kVersion:
      return {"--plugin"};
  }
  return {};
}

void Store(CommandOptions& options, const std::string& name, const std::string& value) {
  // An empty value is refused for every option but --set. An empty --set text is kept and later
  // fails in ResolveSettings as lacking '='.
  if (value.empty() && name != "--set") throw UsageError(name + " needs a value");
  // --set accumulates in order. Every other option overwrites its field, so a repeated --block
  // keeps its last value.
  if (name == "--set") options.settings.push_back(value);
  if (name == "--state-in") options.stateIn = value;
  if (name == "--state-out") options.stateOut = value;
  // For example, --block=0 throws "--block '0': expected a whole number of frames from 1 to
  // 1048576".
  if (name == "--block")
    options.blockSize = ParseWholeNumber(name, value, "a whole number of frames", 1, kMaxBlockSize);
  if (name == "--bits") options.bits = ParseBits(value);
  if (name == "--plugin") options.plugin = value;
  if (name == "--scale") options.scale = ParseEditorScale(value);
  if (name == "--screen-scale")
    options.screenScale = ParseWholeNumber(name, value, "a whole number", 1, kMaxScreenScale);
}

// The usage line of each command, shown after "usage: " (or its width of blanks): continuation
// lines line up under the command's first argument.
constexpr const char* kRenderLine =
    "korvo render IN OUT [--set NAME=VALUE]... [--state-in FILE] [--state-out FILE]\n"
    "                    [--block N] [--bits 16|24|32] [--plugin PATH]\n";
constexpr const char* kDescribeLine = "korvo describe [--plugin PATH]\n";
constexpr const char* kParamsLine =
    "korvo params [--set NAME=VALUE]... [--state-in FILE] [--plugin PATH]\n";
constexpr const char* kEditorLine =
    "korvo editor OUT.png [--scale S] [--screen-scale N] [--set NAME=VALUE]...\n"
    "                    [--state-in FILE] [--plugin PATH]\n";
constexpr const char* kVersionLine = "korvo version [--plugin PATH]\n";
constexpr const char* kHelpLine = "korvo help [COMMAND]\n";
constexpr const char* kUsage = "usage: ";
// Seven blanks, the width of kUsage. The overview puts it before each usage line after the first.
// The twenty blanks that open the render and editor continuation lines are this width plus the
// width of 'korvo render ' or 'korvo editor '.
constexpr const char* kIndent = "       ";

// Appended to every command's full help, since all five take --plugin and each accepts --help.
constexpr const char* kPluginHelp =
    "  --plugin PATH     the plug-in library to load; without it the command loads the path\n"
    "                    in the environment variable KORVO_PLUGIN when that is set, else\n"
    "                    libKORVO.so beside the korvo executable, or in ../lib from it (an\n"
    "                    installed tree)\n"
    "  --help            shows this text\n";
constexpr const char* kExitHelp =
    "\nExit status: 0 on success, 2 on a usage error, 1 on any other failure.\n";

// One usage line per command; the fallback after the switch serves only values outside the
// enumeration.
const char* LineOf(Command command) {
  switch (command) {
    case Command::kRender:
      return kRenderLine;
    case Command::kDescribe:
      return kDescribeLine;
    case Command::kParams:
      return kParamsLine;
    case Command::kEditor:
      return kEditorLine;
    case Command::kVersion:
      return kVersionLine;
  }
  return kHelpLine;
}

// The model labels, as MODEL takes them: "M-JTAMP, F-VIBE, ...".
std::string LabelList() {
  std::string list;
  // The separator goes in only once the list is non-empty, so the labels come out as 'M-JTAMP,
  // F-VIBE, ...' with nothing before the first.
  for (const char* label : kModelLabels) list += std::string(list.empty() ? "" : ", ") + label;
  return list;
}

// The parameters' names and ranges are the plug-in's: `korvo params` lists them.
std::string SetHelp() {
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

}  // namespace

bool ParseCommand(const std::string& name, Command& command) {
  // Only the five commands are tried; 'help' is not among them, so UsageReminder checks it
  // separately.
  for (const Command candidate : {Command::kRender, Command::kDescribe, Command::kParams,
                                  Command::kEditor, Command::kVersion})
    if (name == CommandName(candidate)) {
      command = candidate;
      return true;
    }
  return false;
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::kRender:
      return "render";
    case Command::kDescribe:
      return "describe";
    case Command::kParams:
      return "params";
    case Command::kEditor:
      return "editor";
    case Command::kVersion:
      return "version";
  }
  // Returned only for a value outside the enumeration.
  return "?";
}

std::string UsageReminder(const std::string& name) {
  // A placeholder: ParseCommand overwrites it on success, and the failing path never reads it.
  Command command = Command::kRender;
  if (name == "help")
    return std::string(kUsage) + kHelpLine + "Run 'korvo help' for the commands.\n";
  if (!ParseCommand(name, command))
    return std::string(kUsage) +
           "korvo COMMAND [ARGUMENT]...\nRun 'korvo help' for the commands.\n";
  // For 'params' this gives its usage line and then a pointer to 'korvo help params'.
  return kUsage + std::string(LineOf(command)) + "Run 'korvo help " + name +
         "' for its options, 'korvo help' for the commands.\n";
}

std::string Overview() {
  std::string usage = kUsage;
  // usage equals kUsage only before the first line is appended, so the first line follows 'usage:
  // ' and the other four start with kIndent.
  for (const Command command : {Command::kRender, Command::kDescribe, Command::kParams,
                                Command::kEditor, Command::kVersion})
    usage += std::string(usage == kUsage ? "" : kIndent) + LineOf(command);
  return usage + kIndent + kHelpLine +
         "\n"
         "KORVO's command-line host: loads the plug-in library, registers it and drives one\n"
         "instance of its effect as an AAX host does.\n"
         "\n"
         "  render     renders a mono or stereo audio file through the effect\n"
         "  describe   prints everything the plug-in described to the host\n"
         "  params     prints the host parameters with their values and display texts\n"
         "  editor     writes a picture of the effect's editor as a PNG file\n"
         "  version    prints the plug-in's name and version (also korvo --version)\n"
         "  help       prints this overview (also korvo --help), or with a COMMAND its full\n"
         "             help (also korvo COMMAND --help)\n"
         "\n"
         "Parameter names and model labels match whatever their case (--set \"volume 1=7.5\",\n"
         "--set model=f-black). Every command loads the library given by --plugin PATH, else the\n"
         "path in the environment variable KORVO_PLUGIN, else libKORVO.so beside the korvo\n"
         "executable, or in ../lib from it (an installed tree).\n" +
         kExitHelp;
}

std::string HelpUsage() {
  return std::string(kUsage) + kHelpLine +
         "\n"
         "Prints the overview of the commands, or with a COMMAND that command's full help (the\n"
         "same text as korvo COMMAND --help).\n" +
         kExitHelp;
}

std::string Usage(Command command) {
  // Each full help starts with the same usage line from LineOf that UsageReminder shows.
  std::string usage = kUsage + std::string(LineOf(command));
  switch (command) {
    case Command::kRender:
      // The block limits are formatted with to_string, so the text reads '1 to 1048576 (default
      // 512)'.
      return usage +
             "\n"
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
             kPluginHelp + kExitHelp;
    case Command::kDescribe:
      return usage +
             "\n"
             "Loads and registers the plug-in library and prints everything the host received:\n"
             "the effect's names, category, algorithms with their render-context fields and host\n"
             "properties, create procedures, identifier, maker, version, and the assertion\n"
             "reports and traces the library sent.\n"
             "\n" +
             kPluginHelp + kExitHelp;
    case Command::kParams:
      return usage +
             "\n"
             "Prints the host parameters of one instance: identifier, name, range, default and\n"
             "current value, each value normalized and with the plug-in's display text.\n"
             "\n" +
             SetHelp() + kPluginHelp + kExitHelp;
    case Command::kEditor:
      // kMaxPicturePixels is 4800: the 600-pixel editor at draw scale 2 and screen scale 4. The
      // scale limits go through FormatNumber, giving '0.5 to 2'.
      return usage +
             "\n"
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
             SetHelp() + kPluginHelp + kExitHelp;
    case Command::kVersion:
      return usage +
             "\n"
             "Loads and registers the plug-in library and prints the name and version it\n"
             "describes to the host (its package name and package version number), as in\n"
             "\"KORVO 1.0.0\". `korvo --version` is the same command.\n"
             "\n" +
             kPluginHelp + kExitHelp;
  }
  return usage;
}

std::string FormatNumber(double value) {
  char text[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 gives '0.5', 2.0 gives '2', and
  // 1048576 gives '1.04858e+06'. Thirty-two bytes hold any %g text of a double.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

NumberText ParseNumber(const std::string& text, double& value) {
  // from_chars takes a '-' but no '+': one '+' is stripped, and no other sign may follow it.
  const bool plus = !text.empty() && text.front() == '+';
  std::string_view digits(text);
  if (plus) digits.remove_prefix(1);
  // The character filter refuses blanks, any letter but e or E (so 'inf', 'nan' and '0x10'), and
  // an empty text, including a lone '+'.
  if (digits.empty() || (plus && digits.front() == '-') ||
      digits.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return NumberText::kNotANumber;
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // Texts made only of allowed characters can still be malformed, such as '1e', '1.2.3', '1-2' or
  // '-'. from_chars then stops early or fails without advancing, and this end test turns either
  // into kNotANumber.
  if (end != digits.data() + digits.size()) return NumberText::kNotANumber;
  if (error == std::errc::result_out_of_range) {
    // Too large for a double, or so small that it rounds to zero (5e-400): the one is out of
    // range, the other is the zero of its sign, as the nearest double.
    const double rounded = std::strtod(std::string(digits).c_str(), nullptr);
    if (std::fabs(rounded) >= 1.0) return NumberText::kOutOfRange;
    parsed = rounded;
  } else if (error != std::errc()) {
    return NumberText::kNotANumber;
  }
  if (!std::isfinite(parsed)) return NumberText::kOutOfRange;
  // value is assigned only here, so every failure return leaves the caller's value untouched.
  value = parsed;
  return NumberText::kNumber;
}

bool ParseFiniteNumber(const std::string& text, double& value) {
  return ParseNumber(text, value) == NumberText::kNumber;
}

CommandOptions ParseOptions(Command command, const std::vector<std::string>& args) {
  CommandOptions options;
  options.command = command;
  const std::vector<std::string> known = OptionsOf(command);
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A one-character word, '-' included, or a word without a leading dash is positional, as is
    // everything after '--'. So '-' stays usable as OUT, while a negative number before '--' is
    // read as an option and refused.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 1, "-") != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Returns at once, so later arguments, the positional count and the path checks go unchecked.
    // Options before it have already been stored and may have thrown.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    // Only the first '=' splits, so '--set=GAIN=3' gives the name '--set' and the value 'GAIN=3'.
    // The name is checked before any value is taken.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw UsageError("unknown option '" + arg + "'");
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      // The next word is taken as the value whatever it looks like, so '--block --bits' gives
      // --block the text '--bits', which then fails as a number.
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    Store(options, name, value);
  }
  // Render takes IN and OUT, editor takes OUT.png, and the others take nothing. The shortfall
  // error below can therefore only fire for render or editor.
  const size_t wanted = command == Command::kRender ? 2 : command == Command::kEditor ? 1 : 0;
  if (positional.size() < wanted)
    throw UsageError(command == Command::kRender ? "expected IN and OUT files"
                                                 : "expected the OUT.png file");
  if (positional.size() > wanted)
    throw UsageError("unexpected argument '" + positional[wanted] + "'");
  if (command == Command::kRender) {
    options.input = positional[0];
    options.output = positional[1];
  }
  if (command == Command::kEditor) {
    options.output = positional[0];
    // An OUT.png without an extension passes; any other extension than 'png', as ExtensionOf gives
    // it, is refused.
    if (const std::string extension = ExtensionOf(options.output);
        !extension.empty() && extension != "png")
      throw UsageError("OUT.png '" + options.output + "': korvo editor writes PNG files, not '." +
                       extension + "'");
  }
  // Runs last because it reads input and output, which are filled in just above.
  if (command == Command::kRender) CheckRenderPaths(options);
  return options;
}

}  // namespace korvo_host
