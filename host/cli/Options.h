#pragma once
// The argument grammar of korvo's commands: the options a command runs with, read from the
// arguments after its name by its entry in the table of commands (Command.h).

#include <string>
#include <vector>

#include "Command.h"

namespace korvo_host {

constexpr int kDefaultBlockSize = 512;
constexpr int kMaxBlockSize = 1 << 20;

// The editor's draw scales and screen scales that `korvo editor` takes.
constexpr double kMinEditorScale = 0.5;
constexpr double kMaxEditorScale = 2.0;
constexpr int kMaxScreenScale = 4;
// The largest picture `korvo editor` draws, in pixels each way: the editor's built-in size at the
// largest draw scale and screen scale. A saved state may ask for a larger editor.
constexpr int kMaxPicturePixels = 4800;

struct CommandOptions {
  std::vector<std::string> operands;  // in order; for help every argument after its name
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

// Whether an argument asks for the command's help, in an option's place: "--help" or "-h".
bool IsHelpOption(const std::string& argument);

// Reads the arguments after the command's name. For a command that takes options, the operands
// and the command's options anywhere among them, each as "--opt VALUE" or "--opt=VALUE"; "--" ends
// the options; then exactly the operands the command needs, checked by its own check. Throws a
// usage error naming the fault. The --set texts are only split and checked later, against the
// plug-in's parameters.
CommandOptions ParseOptions(const Command& command, const std::vector<std::string>& args);

// The checks of render's and editor's operands: IN and OUT, with --state-out beside both (not
// one of them, and not standard output twice); OUT.png, a name whose extension (if any) is .png.
void CheckRenderOperands(CommandOptions& options);
void CheckEditorOperands(CommandOptions& options);

}  // namespace korvo_host
