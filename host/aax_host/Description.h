#pragma once
// What the host received from one registration (ACFRegisterPlugin): every effect description with
// its names, categories, algorithms and create procedures, the package's names, maker name and
// version, the registration's result, and the assertion reports and traces the library sent
// meanwhile. Plain values; the procedure pointers point into the loaded library and are valid only
// while it stays loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AAX.h"
#include "AAX_IACFDescription.h"

namespace korvo_host {

enum class FieldKind {
  kAudioIn,
  kAudioOut,
  kAudioBufferLength,
  kSampleRate,
  kMIDINode,
  kPrivateData,
  kDataInPort,
  kMeters,
  kReserved,
  kSideChainIn,
};

// One render-context field as its Add… operation declared it.
struct FieldRecord {
  AAX_CFieldIndex index = 0;
  FieldKind kind = FieldKind::kReserved;
  // MIDI node: its kind, name and channel mask.
  AAX_EMIDINodeType midiKind = AAX_eMIDINodeType_LocalInput;
  std::string name;
  uint32_t channelMask = 0;
  // Private data, data-in port: bytes.
  int64_t size = 0;
  // Meters: their identifiers.
  std::vector<AAX_CTypeID> meterIds;
};

struct AuxStemRecord {
  AAX_CFieldIndex field = 0;
  AAX_EStemFormat format = AAX_eStemFormat_None;
  std::string name;
};

// A property map: host properties in the order of their first setting; a later value for the
// same number replaces the earlier one.
struct PropertyMapRecord {
  struct Property {
    AAX_EProperty number = 0;
    AAX_CPropertyValue value = 0;
  };
  std::vector<Property> properties;

  // The value of a property, if it was set.
  std::optional<AAX_CPropertyValue> Find(AAX_EProperty number) const;
};

struct ProcessProcRecord {
  AAX_CProcessProc proc = nullptr;
  int propertyMap = -1;  // index into the component's maps; -1: none or not one of its maps
};

// One component descriptor: an algorithm once the effect added it.
struct ComponentRecord {
  std::vector<FieldRecord> fields;  // in the order they were added
  std::vector<AuxStemRecord> auxStems;
  std::vector<PropertyMapRecord> maps;  // every map made on this component
  std::vector<ProcessProcRecord> processProcs;
  bool added = false;  // AddComponent named it

  // The field with that number, or null.
  const FieldRecord* Field(AAX_CFieldIndex index) const;
  // The properties of the (first) native render procedure, or null.
  const PropertyMapRecord* ProcessProperties() const;
};

struct CreateProcRecord {
  AAX_CProcPtrID id = 0;
  AAX_CCreateObjectProc proc = nullptr;
};

struct EffectRecord {
  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::vector<CreateProcRecord> createProcs;  // in attach order
  std::vector<ComponentRecord> components;    // in creation order
  std::vector<std::string> registeredIds;     // RegisterEffect calls that named this effect

  // The create procedure attached last under the id, or null.
  AAX_CCreateObjectProc CreateProc(AAX_CProcPtrID id) const;
  // The components the effect added, in creation order.
  std::vector<const ComponentRecord*> Algorithms() const;
};

struct AssertReport {
  std::string file;
  int32_t line = 0;
  std::string condition;
  int32_t flags = 0;
};

struct TraceRecord {
  AAX_ETracePriorityHost priority = AAX_eTracePriorityHost_Normal;
  std::string message;
};

// One call that reached the host's description side, with its arguments and the code the host
// answered: "effect0.AppendName KORVO -> 0".
struct CallRecord {
  std::string object;
  std::string operation;
  std::string arguments;
  AAX_Result result = AAX_SUCCESS;
};

struct Description {
  std::vector<std::string> packageNames;
  std::optional<std::string> makerName;
  std::optional<uint32_t> packageVersion;
  std::vector<EffectRecord> effects;  // in creation order

  ACFRESULT registerResult = ACF_OK;
  bool definitionReceived = false;  // the library handed back a plug-in definition
  std::vector<AssertReport> asserts;
  std::vector<TraceRecord> traces;
  std::vector<CallRecord> calls;

  // The first effect registered under an identifier, or null.
  const EffectRecord* RegisteredEffect() const;
};

}  // namespace korvo_host
