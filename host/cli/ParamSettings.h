#pragma once
// The --set texts of the command: NAME=VALUE, resolved against the plug-in's parameters as the
// host sees them.

#include <array>
#include <string>
#include <vector>

#include "EffectInstance.h"

namespace korvo_host {

// The parameter whose values have labels, and the labels of the model switch as --set takes them:
// label k stands for the value k.
inline constexpr const char* kModelParamName = "MODEL";
inline constexpr auto kModelLabels =
    std::to_array<const char*>({"M-JTAMP", "F-VIBE", "F-BLACK", "CUSTOM"});

// A plug-in parameter that --set can reach: a host parameter with a slot in the saved state, its
// range read from the display texts of the normalized values 0 and 1, stepped when its number of
// steps is one per whole number of that range.
struct ParamInfo {
  std::string id;
  std::string name;  // the parameter's text, e.g. "VOLUME 1"
  int slot = -1;     // in the state payload
  double min = 0.0;
  double max = 0.0;
  bool stepped = false;  // holds whole numbers only
};

// The settable parameters of the instance, in host index order. Throws a HostError for a
// parameter whose range texts are not numbers.
std::vector<ParamInfo> SettableParams(const EffectInstance& instance);

struct ParamSetting {
  int slot;
  double value;  // in the parameter's own units, within its range
};

// Resolves each text to a parameter slot and value. NAME is the parameter's text, matched
// whatever the case; VALUE is a finite number within [min, max] (a magnitude that a double cannot
// hold is out of range), a whole number for a stepped parameter, and for MODEL also one of the
// model labels, whatever their case. Throws a usage error that names the setting, the
// parameter and what it takes.
std::vector<ParamSetting> ResolveSettings(const std::vector<ParamInfo>& params,
                                          const std::vector<std::string>& texts);

}  // namespace korvo_host
