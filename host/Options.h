#pragma once
// The command line of `korvo render`.

#include <string>
#include <vector>

namespace korvo_host {

constexpr int kDefaultBlockSize = 512;
constexpr int kMaxBlockSize = 1 << 20;

struct RenderOptions {
  std::string input;
  std::string output;
  std::vector<std::string> settings;  // the NAME=VALUE texts of --set, in command-line order
  int blockSize = kDefaultBlockSize;
  bool help = false;  // --help given: nothing else is checked
};

// The usage lines of the command, and the full text that --help shows; both end in a newline.
const char* ShortUsage();
const char* RenderUsage();

// Parses the arguments after "render": IN and OUT, and the options anywhere among them, each as
// "--opt VALUE" or "--opt=VALUE"; "--" ends the options. Throws a usage error naming the fault.
// The --set texts are only split and checked later, against the instance's parameters.
RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

// Strict number parsing: the whole text is one decimal number (an optional sign, digits, point,
// exponent; no blanks, no hexadecimal), and it is finite. Returns false otherwise.
bool ParseFiniteNumber(const std::string& text, double& value);

}  // namespace korvo_host
