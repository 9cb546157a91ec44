// The korvo command line. Runs on the main thread only, which acts as the host's thread and as
// its audio thread.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandError.h"
#include "Options.h"
#include "RenderCommand.h"

namespace {

int Run(const std::vector<std::string>& args) {
  using namespace korvo_host;
  if (args.empty()) {
    std::fputs(ShortUsage(), stderr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(RenderUsage(), stdout);
    return 0;
  }
  if (args[0] != "render") {
    std::fprintf(stderr, "korvo: unknown command '%s'\n%s", args[0].c_str(), ShortUsage());
    return kExitUsage;
  }
  try {
    const RenderOptions options =
        ParseRenderOptions(std::vector<std::string>(args.begin() + 1, args.end()));
    if (options.help) {
      std::fputs(RenderUsage(), stdout);
      return 0;
    }
    RunRender(options);
    return 0;
  } catch (const CommandError& error) {
    std::fprintf(stderr, "korvo render: %s\n", error.what());
    if (error.ExitStatus() == kExitUsage) std::fputs(ShortUsage(), stderr);
    return error.ExitStatus();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvo render: %s\n", error.what());
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
