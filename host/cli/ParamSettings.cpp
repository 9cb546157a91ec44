/*
 * Turns the command's NAME=VALUE texts into payload slots and values. SettableParams reads the
 * instance's parameters, keeps those with a slot in the saved state, and learns each range from
 * the display texts of the normalized values 0 and 1. ResolveSettings then checks each text
 * against that list, so its input must come from SettableParams. The first bad text ends the whole
 * call with a UsageError that quotes the text and tells what the parameter takes.
 */
#include "ParamSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "CommandError.h"
#include "HostError.h"
#include "Numbers.h"
#include "StateFile.h"

namespace korvo_host {

namespace {

// Names and labels match whatever their case (ASCII letters).
bool SameLetters(const std::string& a, const std::string& b) {
  // Comparing the sizes first keeps std::equal from reading past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// What a parameter takes, for the error message.
std::string Accepted(const ParamInfo& param) {
  std::string text = param.name + " takes ";
  if (!param.stepped) return text + FormatNumber(param.min) + " to " + FormatNumber(param.max);
  // A stepped range of width 1, such as 0 to 1, reads as a choice: "NAME takes 0 or 1".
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
  // Only MODEL has labels, and a match gives the label's index: "f-vibe" gives 1.
  if (param.name != kModelParamName) return false;
  for (size_t k = 0; k < kModelLabels.size(); ++k)
    if (SameLetters(text, kModelLabels[k])) {
      value = static_cast<double>(k);
      return true;
    }
  return false;
}

ParamSetting Resolve(const std::vector<ParamInfo>& params, const std::string& text) {
  const std::string where = "--set '" + text + "': ";
  // The first '=' splits the text, so "A=B=C" names A with the value "B=C", which parses as no
  // number.
  const size_t equals = text.find('=');
  if (equals == std::string::npos) throw UsageError(where + "expected NAME=VALUE");
  const std::string name = text.substr(0, equals);
  const std::string valueText = text.substr(equals + 1);

  for (const ParamInfo& param : params) {
    // Names match whatever their case, so "volume 1=5" reaches "VOLUME 1"; the first matching
    // parameter in params wins.
    if (!SameLetters(param.name, name)) continue;
    double value = 0.0;
    // A label is tried before any number and is returned without the range checks below.
    if (LabelValue(param, valueText, value)) return {param.slot, value};
    const NumberText parsed = ParseNumber(valueText, value);
    if (parsed == NumberText::kNotANumber)
      throw UsageError(where + "'" + valueText + "' is not a number" +
                       (param.name == kModelParamName ? " or a model label; " : "; ") +
                       Accepted(param));
    if (parsed == NumberText::kOutOfRange || value < param.min || value > param.max)
      throw UsageError(where + "'" + valueText + "' is out of range; " + Accepted(param));
    // For a stepped parameter of 0 to 3, the value 2.5 is within range but is rejected here.
    if (param.stepped && value != std::trunc(value))
      throw UsageError(where + "'" + valueText + "' is not a whole number; " + Accepted(param));
    return {param.slot, value};
  }

  // No parameter matched, so the message lists every settable name, quoted and separated by
  // commas.
  std::string known;
  for (const ParamInfo& param : params)
    known += std::string(known.empty() ? "" : ", ") + "\"" + param.name + "\"";
  throw UsageError(where + "unknown parameter \"" + name + "\" (parameters: " + known + ")");
}

}  // namespace

std::vector<ParamInfo> SettableParams(const EffectInstance& instance) {
  std::vector<ParamInfo> params;
  for (const HostParameter& parameter : instance.Parameters()) {
    ParamInfo param{parameter.id, parameter.name, PayloadSlot(parameter.id)};
    // A parameter with no payload slot cannot be set and is left out.
    if (param.slot < 0) continue;
    const std::string minText = instance.ValueText(parameter.id, 0.0);
    const std::string maxText = instance.ValueText(parameter.id, 1.0);
    if (!ParseFiniteNumber(minText, param.min) || !ParseFiniteNumber(maxText, param.max))
      throw HostError("parameter \"" + param.name + "\" shows its range as '" + minText + "' to '" +
                      maxText + "', not as numbers");
    // The parameter is stepped when there is one step per whole number: 4 steps over 0 to 3 gives
    // 3 == 3. A fractional minimum, as in 0.5 to 3.5, is not stepped.
    param.stepped = parameter.steps > 1 && parameter.steps - 1 == param.max - param.min &&
                    param.min == std::trunc(param.min);
    params.push_back(std::move(param));
  }
  return params;
}

std::vector<ParamSetting> ResolveSettings(const std::vector<ParamInfo>& params,
                                          const std::vector<std::string>& texts) {
  std::vector<ParamSetting> settings;
  settings.reserve(texts.size());
  for (const std::string& text : texts) settings.push_back(Resolve(params, text));
  return settings;
}

}  // namespace korvo_host
