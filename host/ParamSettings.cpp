/*
 * Turns each --set text into a parameter index and value by scanning an instance's parameters for
 * an exact name match. For MODEL, a label is tried first and mapped to its position. Other values
 * must parse as finite numbers within the parameter's range, and be whole for stepped ones. Each
 * refusal throws a usage error whose tail, built by Accepted, says what the parameter takes.
 */
#include "ParamSettings.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "CommandError.h"
#include "Options.h"

namespace korvo_host {

namespace {

// The labels of the model switch: label k stands for the value k.
constexpr const char* kModelParamName = "MODEL";
constexpr std::array<const char*, 4> kModelLabels = {"M-JTAMP", "F-VIBE", "F-BLACK", "CUSTOM"};

std::string FormatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What a parameter takes, for the error message.
std::string Accepted(const ParamInfo& param) {
  std::string text = param.name + " takes ";
  // An unstepped 0 to 10 parameter gives 'VOLUME 1 takes 0 to 10'; a stepped one spanning exactly
  // 1 gives '... takes 0 or 1'.
  if (!param.stepped) return text + FormatNumber(param.min) + " to " + FormatNumber(param.max);
  if (param.max - param.min == 1.0)
    return text + FormatNumber(param.min) + " or " + FormatNumber(param.max);
  text += "a whole number from " + FormatNumber(param.min) + " to " + FormatNumber(param.max);
  if (param.name == kModelParamName) {
    text += " or a model label (";
    for (size_t k = 0; k < kModelLabels.size(); ++k)
      text += std::string(k ? ", " : "") + kModelLabels[k];
    text += ")";
  }
  return text;
}

// The value of a label of the parameter; false when the text is none of its labels.
bool LabelValue(const ParamInfo& param, const std::string& text, double& value) {
  // Labels are compared exactly, case included, and only for the parameter named MODEL.
  if (param.name != kModelParamName) return false;
  for (size_t k = 0; k < kModelLabels.size(); ++k)
    if (text == kModelLabels[k]) {
      value = static_cast<double>(k);
      return true;
    }
  return false;
}

ParamSetting Resolve(const EffectInstance& instance, const std::string& text) {
  const std::string where = "--set '" + text + "': ";
  // The first '=' splits, so a name cannot contain '=' while a value may.
  const size_t equals = text.find('=');
  if (equals == std::string::npos) throw UsageError(where + "expected NAME=VALUE");
  const std::string name = text.substr(0, equals);
  const std::string valueText = text.substr(equals + 1);

  for (int index = 0; index < instance.NParams(); ++index) {
    const ParamInfo param = instance.Param(index);
    if (param.name != name) continue;
    double value = 0.0;
    // A label returns without the range and whole-number checks below.
    if (LabelValue(param, valueText, value)) return {index, value};
    if (!ParseFiniteNumber(valueText, value))
      throw UsageError(where + "'" + valueText + "' is not a number; " + Accepted(param));
    if (value < param.min || value > param.max)
      throw UsageError(where + "'" + valueText + "' is out of range; " + Accepted(param));
    // For a stepped 0 to 3 parameter, '2.5' passes the range check and fails here; '4' fails the
    // range check first.
    if (param.stepped && value != std::trunc(value))
      throw UsageError(where + "'" + valueText + "' is not a whole number; " + Accepted(param));
    return {index, value};
  }

  std::string known;
  for (int index = 0; index < instance.NParams(); ++index)
    known += std::string(index ? ", " : "") + "\"" + instance.Param(index).name + "\"";
  throw UsageError(where + "unknown parameter \"" + name + "\" (parameters: " + known + ")");
}

}  // namespace

std::vector<ParamSetting> ResolveSettings(const EffectInstance& instance,
                                          const std::vector<std::string>& texts) {
  std::vector<ParamSetting> settings;
  settings.reserve(texts.size());
  // Texts resolve in order and the first bad one throws, so no partial result is returned;
  // repeated settings are all kept.
  for (const std::string& text : texts) settings.push_back(Resolve(instance, text));
  return settings;
}

}  // namespace korvo_host
