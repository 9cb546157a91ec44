/*
 * Runs the commands that only report what the plug-in library gives the host. Describe and version
 * load and register the library, then print the registration's description, either whole or as
 * package name and version. Params also makes an instance and applies --state-in and --set through
 * ApplyState. It then prints each host parameter with its range, its default and its current
 * value.
 */
#include "InfoCommands.h"

#include <map>
#include <memory>
#include <string>

#include "DescriptionText.h"
#include "HostError.h"
#include "InstanceState.h"
#include "ParamSettings.h"
#include "PluginHost.h"
#include "PluginLoading.h"

namespace korvo_host {

namespace {

// A normalized value exactly, and the plug-in's display text of it.
std::string ValueWithText(const EffectInstance& instance, const std::string& id, double value) {
  // %.17g prints enough digits to give back the same double, so 0.1 shows as 0.10000000000000001;
  // 32 bytes hold any such text.
  char number[32];
  std::snprintf(number, sizeof number, "%.17g", value);
  return std::string(number) + " \"" + instance.ValueText(id, value) + "\"";
}

}  // namespace

void RunDescribe(const CommandOptions& options, std::FILE* out) {
  const std::unique_ptr<PluginHost> host = LoadPlugin(options);
  std::fputs(FormatDescription(RegisterPlugin(*host)).c_str(), out);
}

// The top 16 bits are the major number, and the next two bytes are minor and bugfix: 0x00010203
// gives "1.2.3".
std::string VersionText(uint32_t number) {
  return std::to_string(number >> 16) + "." + std::to_string((number >> 8) & 0xFF) + "." +
         std::to_string(number & 0xFF);
}

void RunVersion(const CommandOptions& options, std::FILE* out) {
  const std::unique_ptr<PluginHost> host = LoadPlugin(options);
  const Description& description = RegisterPlugin(*host);
  // Both are checked before anything is printed, so a failure writes no partial line.
  if (description.packageNames.empty() || !description.packageVersion)
    throw HostError("plug-in library '" + host->Module().Path() +
                    "' described no package name or no package version");
  std::fprintf(out, "%s %s\n", description.packageNames.front().c_str(),
               VersionText(*description.packageVersion).c_str());
}

void RunParams(const CommandOptions& options, std::FILE* out) {
  const std::unique_ptr<PluginHost> host = OpenPlugin(options);
  const std::unique_ptr<EffectInstance> instance = host->CreateInstance(1, kParamsSampleRate);
  ApplyState(*instance, options, ResolveSettings(SettableParams(*instance), options.settings));

  // Filled from the requests the plug-in queued at the host controller while its state was
  // applied. A later request for the same id overwrites an earlier one, so the last reported value
  // wins.
  std::map<std::string, double> reported;
  for (const ParameterRequest& request : instance->HostController()->TakeRequests())
    if (request.kind == ParameterRequest::kSetValue) reported[request.id] = request.normalizedValue;

  // The whole list is made before any of it is printed: a parameter the plug-in fails to answer
  // for ends the command with nothing written.
  std::string text;
  for (const HostParameter& parameter : instance->Parameters()) {
    const auto found = reported.find(parameter.id);
    // A parameter that was never reported falls back to the value the instance answers now.
    const double value =
        found != reported.end() ? found->second : instance->NormalizedValue(parameter.id);
    text += "\"" + parameter.id + "\" \"" + parameter.name + "\": range \"" +
            instance->ValueText(parameter.id, 0.0) + "\" to \"" +
            instance->ValueText(parameter.id, 1.0) + "\", default " +
            ValueWithText(*instance, parameter.id, parameter.defaultValue) + ", value " +
            ValueWithText(*instance, parameter.id, value) + "\n";
  }
  std::fputs(text.c_str(), out);
}

}  // namespace korvo_host
