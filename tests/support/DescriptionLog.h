#pragma once
// Reads the algorithms of an effect description back out of the fake host's call log
// (tests/platform/aax/FakeAAXHost.h): per component, its context fields in call order, its
// auxiliary output stems, its host properties and whether its process procedure and the
// component itself reached the host. Component n is "component<n>" of the first effect.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AAX.h"
#include "AAX_Exports.h"
#include "platform/aax/FakeAAXHost.h"

namespace korvo_test {

// A fake host whose services (assertion reports, traces) the library keeps while the object lives.
struct StartedHost {
  StartedHost() { EXPECT_EQ(ACFStartup(&host), ACF_OK); }
  ~StartedHost() { EXPECT_EQ(ACFShutdown(&host), ACF_OK); }
  StartedHost(const StartedHost&) = delete;
  StartedHost& operator=(const StartedHost&) = delete;

  std::vector<int32_t> AssertLines() const {
    std::vector<int32_t> lines;
    for (const auto& report : host.mServices.mAsserts) lines.push_back(report.line);
    return lines;
  }

  fakeaax::Host host;
};

struct AlgorithmLog {
  // (field number, "Operation args after the field"), in call order.
  std::vector<std::pair<int, std::string>> fields;
  // "field format name" of each AddAuxOutputStem, in call order.
  std::vector<std::string> auxStems;
  // Host properties as set, and how many AddProperty calls set them.
  std::map<int32_t, int64_t> properties;
  int propertyCalls = 0;
  // "proc <map>" of AddProcessProc_Native, empty when none.
  std::string process;
  bool added = false;  // the effect's AddComponent named this component
};

inline AlgorithmLog ReadAlgorithm(const fakeaax::Log& log, int n) {
  const std::string component = "component" + std::to_string(n);
  const std::string prefix = component + ".";
  const std::string mapPrefix = component + ".map";
  AlgorithmLog result;
  for (const std::string& call : log.calls) {
    if (call == "effect0.AddComponent " + component) result.added = true;
    if (call.rfind(prefix, 0) != 0) continue;
    std::istringstream in(call.substr(prefix.size()));
    std::string operation;
    in >> operation;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (call.rfind(mapPrefix, 0) == 0) {
      std::istringstream property(rest);
      int32_t number = 0;
      int64_t value = 0;
      property >> number >> value;
      result.properties[number] = value;
      ++result.propertyCalls;
    } else if (operation == "AddProcessProc_Native") {
      result.process = rest;
    } else if (operation == "AddAuxOutputStem") {
      result.auxStems.push_back(rest);
    } else if (operation != "NewPropertyMap") {
      std::istringstream field(rest);
      int number = -1;
      field >> number;
      std::string args;
      std::getline(field >> std::ws, args);
      result.fields.emplace_back(number, args.empty() ? operation : operation + " " + args);
    }
  }
  return result;
}

// The context fields of an algorithm that requests nothing optional: 0..3, placeholders 4..22,
// private data 23 (8 bytes), placeholder 24, data-in port 25 (8 bytes).
inline std::vector<std::pair<int, std::string>> BareFields() {
  std::vector<std::pair<int, std::string>> fields = {
      {0, "AddAudioIn"}, {1, "AddAudioOut"}, {2, "AddAudioBufferLength"}, {3, "AddSampleRate"}};
  for (int f = 4; f <= 22; ++f) fields.emplace_back(f, "AddReservedField");
  fields.emplace_back(23, "AddPrivateData 8");
  fields.emplace_back(24, "AddReservedField");
  fields.emplace_back(25, "AddDataInPort 8");
  return fields;
}

// Replaces field `number` of `fields` by `what`.
inline void SetField(std::vector<std::pair<int, std::string>>& fields, int number,
                     const std::string& what) {
  for (auto& field : fields)
    if (field.first == number) field.second = what;
}

// The property value of a four-character code as the log prints it.
inline int64_t Code(const char* code) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(code[i]);
  return static_cast<int32_t>(value);
}

// The property value of a stem format as the log prints it.
inline int64_t Format(uint32_t stemFormat) {
  return static_cast<int32_t>(stemFormat);
}

}  // namespace korvo_test
