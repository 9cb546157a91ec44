#include "Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "CommandError.h"

namespace korvo_host {

namespace {

// Parses --block: a whole number from 1 to kMaxBlockSize.
int ParseBlockSize(const std::string& text) {
  double value = 0.0;
  if (!ParseFiniteNumber(text, value) || value != std::floor(value) || value < 1.0 ||
      value > kMaxBlockSize)
    throw UsageError("--block '" + text + "': expected a whole number of frames from 1 to " +
                     std::to_string(kMaxBlockSize));
  return static_cast<int>(value);
}

}  // namespace

const char* ShortUsage() {
  return "usage: korvo render IN OUT [--set NAME=VALUE]... [--block N]\n"
         "       korvo render --help\n";
}

const char* RenderUsage() {
  return "usage: korvo render IN OUT [--set NAME=VALUE]... [--block N]\n"
         "\n"
         "Renders the mono or stereo audio file IN through one KORVO instance into OUT, a 32-bit\n"
         "float WAV file with the sample rate and channel count of IN. OUT is written only when\n"
         "the whole render succeeds.\n"
         "\n"
         "  --set NAME=VALUE  sets a parameter before rendering, VALUE in the parameter's units:\n"
         "                    \"VOLUME 1\", \"VOLUME 2\", MASTER, BASS, MID, TREBLE: 0 to 10;\n"
         "                    MODEL: 0 to 3 or M-JTAMP, F-VIBE, F-BLACK, CUSTOM;\n"
         "                    BYPASS: 1 (processed) or 0 (input passed through)\n"
         "  --block N         host block size in frames, 1 to 1048576 (default 512)\n"
         "  --help            shows this text\n"
         "\n"
         "Exit status: 0 on success, 2 on a usage error, 1 on any other failure.\n";
}

bool ParseFiniteNumber(const std::string& text, double& value) {
  std::string_view digits(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return false;
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

RenderOptions ParseRenderOptions(const std::vector<std::string>& args) {
  RenderOptions options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 1, "-") != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name != "--set" && name != "--block") throw UsageError("unknown option '" + arg + "'");
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    }
    if (name == "--set")
      options.settings.push_back(value);
    else
      options.blockSize = ParseBlockSize(value);
  }
  if (positional.size() != 2)
    throw UsageError(positional.size() < 2 ? "expected IN and OUT files"
                                           : "unexpected argument '" + positional[2] + "'");
  options.input = positional[0];
  options.output = positional[1];
  return options;
}

}  // namespace korvo_host
