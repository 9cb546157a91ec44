#pragma once
// The --set texts of the command: NAME=VALUE, resolved against an instance's parameters.

#include <string>
#include <vector>

#include "EffectInstance.h"

namespace korvo_host {

struct ParamSetting {
  int index;
  double value;  // in the parameter's own units, within its range
};

// Resolves each text to a parameter index and value. NAME is the parameter's text, matched
// exactly; VALUE is a finite number within [min, max], a whole number for a stepped parameter,
// and for MODEL also one of the model labels. Throws a usage error that names the setting, the
// parameter and what it takes.
std::vector<ParamSetting> ResolveSettings(const EffectInstance& instance,
                                          const std::vector<std::string>& texts);

}  // namespace korvo_host
