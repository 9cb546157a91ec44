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
#include "CommandTable.h"
#include "FileError.h"
#include "HelpText.h"
#include "HostError.h"
#include "Options.h"
#include "PluginLoading.h"
#include "StandardStreams.h"

namespace {

using namespace korvo_host;

// Standard output holds all that was printed to it: a full disk or a closed descriptor fails the
// command.
void FlushStandardOutput() {
  const int flushed = std::fflush(stdout);
  if (flushed == 0 && !std::ferror(stdout)) return;
  throw Failure(std::string("cannot write standard output: ") +
                std::strerror(flushed != 0 ? errno : EIO));
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(UsageReminder(nullptr).c_str(), stderr);
    return kExitUsage;
  }
  const Command* command = FindCommand(args[0]);
  if (!command) {
    std::fprintf(stderr, "korvo: unknown command '%s'\n%s", args[0].c_str(),
                 UsageReminder(nullptr).c_str());
    return kExitUsage;
  }
  const char* name = command->name.c_str();
  // Every failure ends in a message of the command's own; the text of an exception from the
  // standard library is shown only for one that nothing here expected.
  try {
    // A command that writes to standard output fails at once, having written nothing, when it is
    // closed.
    const CommandOptions options =
        ParseOptions(*command, std::vector<std::string>(args.begin() + 1, args.end()));
    if (options.help) {
      RequireStandardOutput();
      std::fputs(Usage(*command).c_str(), stdout);
    } else {
      if (command->writesStandardOutput(options)) RequireStandardOutput();
      command->run(options);
    }
    FlushStandardOutput();
    return 0;
  } catch (const CommandError& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
    if (error.ExitStatus() == kExitUsage) std::fputs(UsageReminder(command).c_str(), stderr);
    return error.ExitStatus();
  } catch (const HostError& error) {
    std::fprintf(stderr, "korvo %s: %s\n", name, error.what());
  } catch (const FileError& error) {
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
