#pragma once
// The command lines of `korvo render`, `korvo describe`, `korvo params`, `korvo editor` and
// `korvo version`, and the help texts of all of them.

#include <string>
#include <vector>

namespace korvo_host {

constexpr int kDefaultBlockSize = 512;
constexpr int kMaxBlockSize = 1 << 20;

enum class Command { kRender, kDescribe, kParams, kEditor, kVersion };

// The editor's draw scales and screen scales that `korvo editor` takes.
constexpr double kMinEditorScale = 0.5;
constexpr double kMaxEditorScale = 2.0;
constexpr int kMaxScreenScale = 4;
// The largest picture `korvo editor` draws, in pixels each way: the editor's built-in size at the
// largest draw scale and screen scale. A saved state may ask for a larger editor.
constexpr int kMaxPicturePixels = 4800;

struct CommandOptions {
  Command command = Command::kRender;
  std::string input;                  // render: IN
  std::string output;                 // render: OUT; editor: OUT.png ("-": standard output)
  std::vector<std::string> settings;  // render, params, editor: the --set texts, in order
  std::string stateIn;                // render, params, editor: --state-in FILE, or empty
  std::string stateOut;               // render: --state-out FILE ("-" likewise), or empty
  int blockSize = kDefaultBlockSize;  // render
  int bits = 0;                       // render: --bits 16, 24 or 32; 0 for the type's default
  double scale = 0.0;                 // editor: --scale S, 0 when not given
  int screenScale = 1;                // editor: --screen-scale N
  std::string plugin;                 // --plugin PATH, empty when not given
  bool help = false;                  // --help given: nothing else is checked
};

// The command of a name ("render", "describe", "params", "editor", "version"); false for any
// other text.
bool ParseCommand(const std::string& name, Command& command);
const char* CommandName(Command command);

// What a usage error shows after its message: the usage line of the command named (a command's
// name, "help", or any other text for none) and where its full help is. The overview of the
// commands that `korvo help` and `korvo --help` show; the help of `korvo help` itself; the full
// text of a command's help (`korvo help COMMAND`, `korvo COMMAND --help`). All end in a newline.
std::string UsageReminder(const std::string& name);
std::string Overview();
std::string HelpUsage();
std::string Usage(Command command);

// Parses the arguments after the command name: the positional arguments (IN and OUT for render,
// OUT.png for editor, none for the others) and the command's options anywhere among them, each as
// "--opt VALUE" or
// "--opt=VALUE"; "--" ends the options. Throws a usage error naming the fault. The --set texts are
// only split and checked later, against the plug-in's parameters.
CommandOptions ParseOptions(Command command, const std::vector<std::string>& args);

// Strict number parsing: the whole text is one decimal number (an optional sign, digits, point,
// exponent; no blanks, no hexadecimal, no "inf" or "nan"), rounded to the nearest double: a
// magnitude below half the smallest subnormal (5e-400) is the zero of its sign, one that a double
// cannot hold (1e400) is out of range. value changes only for kNumber.
enum class NumberText { kNumber, kNotANumber, kOutOfRange };
NumberText ParseNumber(const std::string& text, double& value);
// ParseNumber(text, value) == NumberText::kNumber.
bool ParseFiniteNumber(const std::string& text, double& value);

// A number as messages show it (printf's %g: "0.5", "10").
std::string FormatNumber(double value);

}  // namespace korvo_host
