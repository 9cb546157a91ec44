/*
 * Turns the arguments after a command's name into a CommandOptions. ParseOptions walks them once,
 * keeping operands in order and passing each option the command's table entry lists to Store,
 * which converts and range-checks its value. It then checks the operand count and runs the
 * command's own check, such as CheckRenderOperands, which copies operands into the named fields.
 * Every fault is thrown as a UsageError naming the argument.
 */
#include "Options.h"

#include <algorithm>
#include <cmath>

#include "CommandError.h"
#include "FilePaths.h"
#include "Numbers.h"

namespace korvo_host {

namespace {

// Parses a whole number from min to max for the option `name`, or throws a usage error saying
// what it takes (`what`, e.g. "a whole number of frames").
int ParseWholeNumber(const std::string& name, const std::string& text, const char* what, int min,
                     int max) {
  double value = 0.0;
  // Any text ParseFiniteNumber accepts may give the number, so "1e3" gives 1000 and "+4" gives 4,
  // but "2.5" fails the floor test; the bounds make the cast below exact.
  if (!ParseFiniteNumber(text, value) || value != std::floor(value) || value < min || value > max)
    throw UsageError(name + " '" + text + "': expected " + what + " from " + std::to_string(min) +
                     " to " + std::to_string(max));
  return static_cast<int>(value);
}

// Parses --scale: a number from kMinEditorScale to kMaxEditorScale.
double ParseEditorScale(const std::string& text) {
  double value = 0.0;
  if (!ParseFiniteNumber(text, value) || value < kMinEditorScale || value > kMaxEditorScale)
    throw UsageError("--scale '" + text + "': expected a draw scale from " +
                     FormatNumber(kMinEditorScale) + " to " + FormatNumber(kMaxEditorScale));
  return value;
}

// Parses --bits: 16, 24 or 32.
int ParseBits(const std::string& text) {
  // Only these exact texts pass, so "+16" or "16.0" are refused even though --block reads such
  // forms.
  if (text != "16" && text != "24" && text != "32")
    throw UsageError("--bits '" + text + "': expected 16 or 24 (integer samples) or 32 (float)");
  return std::stoi(text);
}

// The path of an output argument: "-" is standard output, which /dev/stdout names.
std::string OutputPath(const std::string& argument) {
  // Mapping "-" lets SameFile compare standard output with a named path.
  return argument == "-" ? "/dev/stdout" : argument;
}

void Store(CommandOptions& options, const std::string& name, const std::string& value) {
  // An empty value is refused for every option but --set, whose texts are split and checked later.
  // Every other option keeps its last value, while --set values accumulate in order.
  if (value.empty() && name != "--set") throw UsageError(name + " needs a value");
  if (name == "--set") options.settings.push_back(value);
  if (name == "--state-in") options.stateIn = value;
  if (name == "--state-out") options.stateOut = value;
  if (name == "--block")
    options.blockSize = ParseWholeNumber(name, value, "a whole number of frames", 1, kMaxBlockSize);
  if (name == "--bits") options.bits = ParseBits(value);
  if (name == "--plugin") options.plugin = value;
  if (name == "--scale") options.scale = ParseEditorScale(value);
  if (name == "--screen-scale")
    options.screenScale = ParseWholeNumber(name, value, "a whole number", 1, kMaxScreenScale);
}

}  // namespace

bool IsHelpOption(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

CommandOptions ParseOptions(const Command& command, const std::vector<std::string>& args) {
  CommandOptions options;
  if (!command.takesOptions) {
    options.operands = args;
    return options;
  }
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument is an operand if it does not start with '-', if it is the bare "-" for standard
    // output, or if it comes after "--".
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 1, "-") != 0) {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (IsHelpOption(arg)) {
      options.help = true;
      // Help returns at once: arguments after it are not checked, and the operand count is not
      // checked.
      return options;
    }
    const size_t equals = arg.find('=');
    // The name stops at the first '=', so "--block=256" is looked up as "--block" with the value
    // "256".
    const std::string name = arg.substr(0, equals);
    if (std::find(command.options.begin(), command.options.end(), name) == command.options.end())
      throw UsageError("unknown option '" + arg + "'");
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      // Otherwise the next argument is the value even if it starts with '-', so "--scale -1"
      // reaches the range check.
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    Store(options, name, value);
  }
  const size_t wanted = command.operands.size();
  if (options.operands.size() < wanted) throw UsageError(command.missingOperands);
  if (options.operands.size() > wanted)
    throw UsageError("unexpected argument '" + options.operands[wanted] + "'");
  if (command.check) command.check(options);
  return options;
}

void CheckRenderOperands(CommandOptions& options) {
  // Reads operands 0 and 1 unchecked, relying on ParseOptions having checked the count before it
  // calls a command's check.
  options.input = options.operands[0];
  options.output = options.operands[1];
  if (options.stateOut.empty()) return;
  const std::string stateOut = OutputPath(options.stateOut);
  // Both sides go through OutputPath, so --state-out - together with OUT - is refused as standard
  // output twice; IN is compared as given.
  if (SameFile(stateOut, OutputPath(options.output)))
    throw UsageError("--state-out '" + options.stateOut + "' is the same file as OUT");
  if (SameFile(stateOut, options.input))
    throw UsageError("--state-out '" + options.stateOut + "' is the same file as IN");
}

void CheckEditorOperands(CommandOptions& options) {
  options.output = options.operands[0];
  // A name without an extension passes; any extension other than png is a usage error.
  if (const std::string extension = ExtensionOf(options.output);
      !extension.empty() && extension != "png")
    throw UsageError("OUT.png '" + options.output + "': korvo editor writes PNG files, not '." +
                     extension + "'");
}

}  // namespace korvo_host
