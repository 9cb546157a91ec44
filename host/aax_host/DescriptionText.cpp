/*
 * Renders a Description as multi-line text. FormatDescription writes the registration result, the
 * package fields, and each effect with its algorithms through FormatComponent, then the assertion
 * reports and traces. Quoted and Hex also format the log arguments that DescriptionHost records,
 * so the log and this text share one style.
 */
#include "DescriptionText.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "HostError.h"

namespace korvo_host {

namespace {

// "a, b, c", or "none".
template <class T, class F>
std::string List(const std::vector<T>& items, F format) {
  // An empty vector prints "none" rather than nothing.
  if (items.empty()) return "none";
  std::string text;
  // The separator precedes every item but the first: [a, b, c] gives "a, b, c".
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + format(items[i]);
  return text;
}

std::string MidiKindName(AAX_EMIDINodeType kind) {
  switch (kind) {
    case AAX_eMIDINodeType_LocalInput:
      return "input";
    case AAX_eMIDINodeType_LocalOutput:
      return "output";
    case AAX_eMIDINodeType_Global:
      return "global";
    case AAX_eMIDINodeType_Transport:
      return "transport";
  }
  // A value outside the four named kinds prints its number, as "kind 7".
  return "kind " + std::to_string(static_cast<int>(kind));
}

std::string FieldText(const FieldRecord& field) {
  switch (field.kind) {
    case FieldKind::kAudioIn:
      return "audio in";
    case FieldKind::kAudioOut:
      return "audio out";
    case FieldKind::kAudioBufferLength:
      return "audio buffer length";
    case FieldKind::kSampleRate:
      return "sample rate";
    case FieldKind::kMIDINode:
      return "MIDI node, " + MidiKindName(field.midiKind) + ", " + Quoted(field.name) + ", mask " +
             Hex(field.channelMask);
    case FieldKind::kPrivateData:
      return "private data, " + std::to_string(field.size) + " bytes";
    case FieldKind::kDataInPort:
      return "data-in port, " + std::to_string(field.size) + " bytes";
    case FieldKind::kMeters:
      return "meters, " + List(field.meterIds, [](AAX_CTypeID id) {
               return FormatPropertyValue(static_cast<AAX_CPropertyValue>(id));
             });
    case FieldKind::kReserved:
      return "reserved";
    case FieldKind::kSideChainIn:
      return "side-chain input";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

void FormatComponent(std::ostringstream& out, size_t index, const ComponentRecord& component) {
  out << "  algorithm " << index << (component.added ? "" : " (not added to the effect)") << ":\n";
  out << "    fields:\n";
  if (component.fields.empty()) out << "      none\n";
  // A run of reserved fields with consecutive numbers is one line, "8 to 22: reserved".
  const std::vector<FieldRecord>& fields = component.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    size_t last = i;
    // Only runs that start with a reserved field are merged: for reserved fields 8, 9 and 10
    // followed by an audio input 11, last moves from 0 to 2, the line "8 to 10: reserved" is
    // printed, and setting i = last lets the loop's ++i continue at field 11.
    while (fields[i].kind == FieldKind::kReserved && last + 1 < fields.size() &&
           fields[last + 1].kind == FieldKind::kReserved &&
           fields[last + 1].index == fields[last].index + 1)
      ++last;
    out << "      " << fields[i].index;
    if (last > i) out << " to " << fields[last].index;
    out << ": " << FieldText(fields[i]) << "\n";
    i = last;
  }
  out << "    auxiliary output stems: " << List(component.auxStems, [](const AuxStemRecord& stem) {
    return std::to_string(stem.field) + " " + Hex(stem.format) + " " + Quoted(stem.name);
  }) << "\n";
  if (component.processProcs.empty()) out << "    render procedure: none\n";
  for (const ProcessProcRecord& proc : component.processProcs) {
    out << "    render procedure: " << (proc.proc ? "native" : "null") << "\n";
    out << "      host properties:";
    // -1 covers both "no map" and "a map that is not this component's", and both print none.
    if (proc.propertyMap < 0) {
      out << " none\n";
      continue;
    }
    // The index is in range because AddProcessProc_Native stores only positions in mMaps, which
    // parallels maps.
    const PropertyMapRecord& map = component.maps[static_cast<size_t>(proc.propertyMap)];
    out << (map.properties.empty() ? " none" : "") << "\n";
    for (const PropertyMapRecord::Property& property : map.properties)
      out << "        " << property.number << " = " << FormatPropertyValue(property.value) << "\n";
  }
}

}  // namespace

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string Hex(uint32_t value) {
  char text[16];
  // Always "0x" plus eight upper-case digits: 255 gives 0x000000FF. That is ten characters and the
  // terminator, which fits in 16.
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string FormatPropertyValue(AAX_CPropertyValue value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  std::string code;
  // Reads the four bytes from the most significant down, and shows them as a quoted four-character
  // code only if each one is a letter, digit or space: 0x41424344 gives 'ABCD'.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned char c = static_cast<unsigned char>(bits >> shift);
    // The first byte that fails the test falls back to the decimal value plus hex, so 1 gives "1
    // (0x00000001)" because its top byte is zero; the cast to unsigned char keeps isalnum's
    // argument in its defined range.
    if (!std::isalnum(c) && c != ' ') return std::to_string(value) + " (" + Hex(bits) + ")";
    code += static_cast<char>(c);
  }
  return "'" + code + "'";
}

std::string FormatDescription(const Description& description) {
  std::ostringstream out;
  out << "registration: " << ResultText(description.registerResult)
      << (description.definitionReceived ? ", plug-in definition received"
                                         : ", no plug-in definition")
      << "\n";
  out << "package names: " << List(description.packageNames, Quoted) << "\n";
  out << "maker name: " << (description.makerName ? Quoted(*description.makerName) : "none")
      << "\n";
  out << "package version: "
      << (description.packageVersion ? Hex(*description.packageVersion) : "none") << "\n";
  for (size_t e = 0; e < description.effects.size(); ++e) {
    const EffectRecord& effect = description.effects[e];
    out << "effect " << e << ": "
        << (effect.registeredIds.empty() ? "not registered"
                                         : "registered as " + List(effect.registeredIds, Quoted))
        << "\n";
    out << "  names: " << List(effect.names, Quoted) << "\n";
    out << "  categories: " << List(effect.categories, [](uint32_t c) { return std::to_string(c); })
        << "\n";
    out << "  create procedures: " << List(effect.createProcs, [](const CreateProcRecord& p) {
      return std::to_string(p.id) + (p.proc ? "" : " (null)");
    }) << "\n";
    for (size_t c = 0; c < effect.components.size(); ++c)
      FormatComponent(out, c, effect.components[c]);
  }
  out << "assertion reports:" << (description.asserts.empty() ? " none" : "") << "\n";
  for (const AssertReport& report : description.asserts)
    out << "  " << report.file << ":" << report.line << ": " << Quoted(report.condition)
        << ", flags " << report.flags << "\n";
  out << "traces:" << (description.traces.empty() ? " none" : "") << "\n";
  for (const TraceRecord& trace : description.traces)
    out << "  "
        << (trace.priority == AAX_eTracePriorityHost_Critical
                ? "critical"
                : "priority " + std::to_string(trace.priority))
        << ": " << trace.message << "\n";
  return out.str();
}

}  // namespace korvo_host
