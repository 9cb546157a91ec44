// The korvo command line. Runs on the main thread only, which acts as the host's thread, as the
// thread whose message loop runs the plug-in's timers, and as its audio thread.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "CommandError.h"
#include "EditorCommand.h"
#include "HostError.h"
#include "InfoCommands.h"
#include "Options.h"
#include "PluginModule.h"
#include "RenderCommand.h"
#include "StandardStreams.h"

namespace {

using namespace korvo_host;

bool IsHelp(const std::string& arg) {
  return arg == "help" || arg == "--help" || arg == "-h";
}

// `korvo help [COMMAND]`: the overview, or the command's full help (help's own for "help").
void RunHelp(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(Overview().c_str(), stdout);
    return;
  }
  Command command = Command::kRender;
  const bool help = IsHelp(args[0]);
  if (!help && !ParseCommand(args[0], command))
    throw UsageError("unknown command '" + args[0] + "'");
  if (args.size() > 1) throw UsageError("unexpected argument '" + args[1] + "'");
  std::fputs((help ? HelpUsage() : Usage(command)).c_str(), stdout);
}

// Standard output holds all that was printed to it: a full disk or a closed descriptor fails the
// command.
void FlushStandardOutput() {
  const int flushed = std::fflush(stdout);
  if (flushed == 0 && !std::ferror(stdout)) return;
  throw Failure(std::string("cannot write standard output: ") +
                std::strerror(flushed != 0 ? errno : EIO));
}

// Whether the command writes to standard output: the information commands always, render and
// editor where an output is "-".
bool WritesStandardOutput(const CommandOptions& options) {
  switch (options.command) {
    case Command::kRender:
      return options.output == "-" || options.stateOut == "-";
    case Command::kEditor:
      return options.output == "-";
    case Command::kDescribe:
    case Command::kParams:
    case Command::kVersion:
      return true;
  }
  return true;
}

void RunCommand(const CommandOptions& options) {
  switch (options.command) {
    case Command::kRender:
      RunRender(options);
      break;
    case Command::kDescribe:
      RunDescribe(options, stdout);
      break;
    case Command::kParams:
      RunParams(options, stdout);
      break;
    case Command::kEditor:
      RunEditor(options);
      break;
    case Command::kVersion:
      RunVersion(options, stdout);
      break;
  }
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(UsageReminder("").c_str(), stderr);
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const bool help = IsHelp(args[0]);
  Command command = Command::kRender;
  if (!help && !ParseCommand(args[0] == "--version" ? "version" : args[0], command)) {
    std::fprintf(stderr, "korvo: unknown command '%s'\n%s", args[0].c_str(),
                 UsageReminder("").c_str());
    return kExitUsage;
  }
  const char* name = help ? "help" : CommandName(command);
  // Every failure ends in a message of the command's own; the text of an exception from the
  // standard library is shown only for one that nothing here expected.
  try {
    // A command that writes to standard output fails at once, having written nothing, when it is
    // closed.
    if (help) {
      RequireStandardOutput();
      RunHelp(rest);
    } else if (const CommandOptions options = ParseOptions(command, rest); options.help) {
      RequireStandardOutput();
      std::fputs(Usage(command).c_str(), stdout);
    } else {
      if (WritesStandardOutput(options)) RequireStandardOutput();
      RunCommand(options);
    }
    FlushStandardOutput();
    return 0;
  } catch (const CommandError& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
    if (error.ExitStatus() == kExitUsage) std::fputs(UsageReminder(name).c_str(), stderr);
    return error.ExitStatus();
  } catch (const HostError& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "korvo %s: out of memory\n", name);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvo %s: unexpected failure (%s)\n", name, error.what());
  } catch (...) {
    std::fprintf(stderr, "korvo %s: unexpected failure\n", name);
  }
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  NoteExecutablePath();
  if (!OpenClosedStandardDescriptors()) {
    std::fprintf(stderr, "korvo: cannot open /dev/null: %s\n", std::strerror(errno));
    return kExitFailure;
  }
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
