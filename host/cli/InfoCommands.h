#pragma once
// `korvo describe`, `korvo params` and `korvo version`: what the host learns from the loaded
// plug-in library.

#include <cstdint>
#include <cstdio>
#include <string>

#include "AAX.h"
#include "Options.h"

namespace korvo_host {

// Prints the description that the registration handed to the host (DescriptionText.h). Throws a
// HostError, having printed nothing, when the registration failed.
void RunDescribe(const CommandOptions& options, std::FILE* out);

// A package version number as major.minor.bugfix: 0xMMMMmmbb, 0x00010000 is "1.0.0".
std::string VersionText(uint32_t number);

// Prints the package's first name and its version as the registration described them
// ("KORVO 1.0.0"): the plug-in's own configuration is the one place that holds both. Throws a
// HostError when the registration failed or described neither.
void RunVersion(const CommandOptions& options, std::FILE* out);

// The rate of the instance whose parameters `korvo params` prints.
inline constexpr AAX_CSampleRate kParamsSampleRate = 48000.0f;

// Prints one line per host parameter of an instance (the mono algorithm's, at kParamsSampleRate)
// after --state-in and --set: identifier, name, range (the display texts of the normalized values 0
// and 1), default and current value, each normalized and followed by the plug-in's display text of
// it. The current value is the host's: the last value the plug-in reported for the parameter, or
// else the value the parameter answers. The whole list is made before any of it is printed.
void RunParams(const CommandOptions& options, std::FILE* out);

}  // namespace korvo_host
