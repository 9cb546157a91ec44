// The korvo command line. Runs on the main thread only, which acts as the host's thread, as the
// thread whose message loop runs the plug-in's timers, and as its audio thread.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandError.h"
#include "EditorCommand.h"
#include "InfoCommands.h"
#include "Options.h"
#include "RenderCommand.h"

namespace {

int Run(const std::vector<std::string>& args) {
  using namespace korvo_host;
  if (args.empty()) {
    std::fputs(ShortUsage().c_str(), stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(Usage(Command::kRender).c_str(), stdout);
    return 0;
  }
  Command command = Command::kRender;
  if (!ParseCommand(args[0], command)) {
    std::fprintf(stderr, "korvo: unknown command '%s'\n%s", args[0].c_str(), ShortUsage().c_str());
    return kExitUsage;
  }
  const char* name = CommandName(command);
  try {
    const CommandOptions options =
        ParseOptions(command, std::vector<std::string>(args.begin() + 1, args.end()));
    if (options.help) {
      std::fputs(Usage(command).c_str(), stdout);
      return 0;
    }
    switch (command) {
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
    }
    return 0;
  } catch (const CommandError& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
    if (error.ExitStatus() == kExitUsage) std::fputs(ShortUsage().c_str(), stderr);
    return error.ExitStatus();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
