/*
 * Implements the objects the library talks to while it registers: a CollectionHost makes
 * EffectHosts, which make ComponentHosts, which make PropertyMapHosts. Each object holds the
 * DescriptionSink and the indices of its record (effect, component, map) rather than pointers, and
 * looks its record up again through Record() on every write, so growth of the Description's
 * vectors leaves no pointer dangling. Every operation first logs itself through
 * DescriptionSink::Call, and only an AAX_SUCCESS answer lets it change the record. Each parent
 * owns its children through unique_ptr and adds one reference before handing a child out;
 * HeldReferences sums these counts down the tree.
 */
#include "DescriptionHost.h"

#include "DescriptionText.h"

namespace korvo_host {

namespace {

// A text argument as the log shows it: quoted, or null.
std::string Argument(const char* text) {
  // The log tells a null text apart from an empty one: null gives null, and an empty text gives
  // two quote marks.
  return text ? Quoted(text) : "null";
}

FieldRecord Field(AAX_CFieldIndex index, FieldKind kind) {
  // Only index and kind are set; every other member keeps its default.
  FieldRecord record;
  record.index = index;
  record.kind = kind;
  return record;
}

// Finds `object` among the owned objects, or null.
template <class T, class I>
T* FindOwned(const std::vector<std::unique_ptr<T>>& owned, I* object) {
  // Each owned object is converted to the interface type before the comparison, because the
  // library only ever passes back the interface pointer.
  for (const auto& candidate : owned)
    if (static_cast<I*>(candidate.get()) == object) return candidate.get();
  return nullptr;
}

}  // namespace

AAX_Result DescriptionSink::Call(const std::string& object, const std::string& operation,
                                 const std::string& arguments) {
  // The answer is computed before logging, so the log shows the code actually returned; an empty
  // answers function answers every call with success.
  const AAX_Result result = answers ? answers(operation) : AAX_SUCCESS;
  description.calls.push_back({object, operation, arguments, result});
  return result;
}

// PropertyMapHost

PropertyMapHost::PropertyMapHost(DescriptionSink sink, std::string name, size_t effect,
                                 size_t component, size_t map)
    : mSink(sink), mName(std::move(name)), mEffect(effect), mComponent(component), mMap(map) {}

PropertyMapRecord& PropertyMapHost::Record() {
  return mSink.description.effects[mEffect].components[mComponent].maps[mMap];
}

AAX_Result PropertyMapHost::AddProperty(AAX_EProperty property, AAX_CPropertyValue value) {
  const AAX_Result result = mSink.Call(
      mName, "AddProperty", std::to_string(property) + " " + Hex(static_cast<uint32_t>(value)));
  if (result != AAX_SUCCESS) return result;
  // A repeated number is updated where it stands, so the first-setting order holds: setting 5=A,
  // 7=B, 5=C leaves [5=C, 7=B].
  for (PropertyMapRecord::Property& existing : Record().properties)
    if (existing.number == property) {
      existing.value = value;
      return result;
    }
  Record().properties.push_back({property, value});
  return result;
}

// ComponentHost

ComponentHost::ComponentHost(DescriptionSink sink, std::string name, size_t effect,
                             size_t component)
    : mSink(sink), mName(std::move(name)), mEffect(effect), mComponent(component) {}

ComponentRecord& ComponentHost::Record() {
  return mSink.description.effects[mEffect].components[mComponent];
}

AAX_Result ComponentHost::AddField(const std::string& operation, const std::string& arguments,
                                   FieldRecord field) {
  // The field index always leads the logged arguments, and callers begin theirs with a space:
  // AddPrivateData(3, 64) logs "3 64".
  const AAX_Result result = mSink.Call(mName, operation, std::to_string(field.index) + arguments);
  if (result == AAX_SUCCESS) Record().fields.push_back(std::move(field));
  return result;
}

AAX_Result ComponentHost::AddAudioIn(AAX_CFieldIndex field) {
  return AddField("AddAudioIn", "", Field(field, FieldKind::kAudioIn));
}

AAX_Result ComponentHost::AddAudioOut(AAX_CFieldIndex field) {
  return AddField("AddAudioOut", "", Field(field, FieldKind::kAudioOut));
}

AAX_Result ComponentHost::AddAudioBufferLength(AAX_CFieldIndex field) {
  return AddField("AddAudioBufferLength", "", Field(field, FieldKind::kAudioBufferLength));
}

AAX_Result ComponentHost::AddSampleRate(AAX_CFieldIndex field) {
  return AddField("AddSampleRate", "", Field(field, FieldKind::kSampleRate));
}

AAX_Result ComponentHost::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType kind,
                                      const char* name, uint32_t channelMask) {
  FieldRecord record = Field(field, FieldKind::kMIDINode);
  record.midiKind = kind;
  // A null name is stored as empty, but the log still shows null.
  record.name = name ? name : "";
  record.channelMask = channelMask;
  return AddField(
      "AddMIDINode",
      " " + std::to_string(static_cast<int>(kind)) + " " + Argument(name) + " " + Hex(channelMask),
      std::move(record));
}

AAX_Result ComponentHost::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) {
  FieldRecord record = Field(field, FieldKind::kPrivateData);
  record.size = dataSize;
  return AddField("AddPrivateData", " " + std::to_string(dataSize), std::move(record));
}

AAX_Result ComponentHost::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) {
  FieldRecord record = Field(field, FieldKind::kDataInPort);
  record.size = packetSize;
  return AddField("AddDataInPort", " " + std::to_string(packetSize), std::move(record));
}

AAX_Result ComponentHost::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                    uint32_t meterCount) {
  FieldRecord record = Field(field, FieldKind::kMeters);
  std::string arguments = " " + std::to_string(meterCount);
  // With null meterIDs the loop does not run: a count of 2 is logged as " 2", and no identifiers
  // are recorded.
  for (uint32_t i = 0; meterIDs && i < meterCount; ++i) {
    record.meterIds.push_back(meterIDs[i]);
    arguments += " " + Hex(meterIDs[i]);
  }
  return AddField("AddMeters", arguments, std::move(record));
}

AAX_Result ComponentHost::AddReservedField(AAX_CFieldIndex field) {
  return AddField("AddReservedField", "", Field(field, FieldKind::kReserved));
}

AAX_Result ComponentHost::AddSideChainIn(AAX_CFieldIndex field) {
  return AddField("AddSideChainIn", "", Field(field, FieldKind::kSideChainIn));
}

AAX_Result ComponentHost::AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat,
                                           const char* name) {
  const AAX_Result result =
      mSink.Call(mName, "AddAuxOutputStem",
                 std::to_string(field) + " " + Hex(stemFormat) + " " + Argument(name));
  if (result == AAX_SUCCESS) Record().auxStems.push_back({field, stemFormat, name ? name : ""});
  return result;
}

AAX_Result ComponentHost::NewPropertyMap(AAX_IACFPropertyMap** outMap) {
  // The name comes from the number of maps made so far; failed calls add none, so only successful
  // maps use up a number.
  const std::string name = mName + ".map" + std::to_string(mMaps.size());
  // The call is logged before outMap is checked, so a null out pointer still appears in the log,
  // but the call then returns AAX_ERROR_NULL_OBJECT whatever the answer was.
  const AAX_Result result = mSink.Call(mName, "NewPropertyMap");
  if (!outMap) return AAX_ERROR_NULL_OBJECT;
  *outMap = nullptr;
  if (result != AAX_SUCCESS) return result;
  // The record's map and the host object are appended together, and the index passed in is
  // mMaps.size() before the push, so mMaps[i] always writes maps[i].
  Record().maps.emplace_back();
  mMaps.push_back(
      std::make_unique<PropertyMapHost>(mSink, name, mEffect, mComponent, mMaps.size()));
  // This reference belongs to the pointer handed to the library.
  mMaps.back()->AddRef();
  *outMap = mMaps.back().get();
  return result;
}

AAX_Result ComponentHost::AddProcessProc_Native(AAX_CProcessProc proc,
                                                AAX_IACFPropertyMap* properties) {
  int map = -1;
  // Only this component's own maps can match; a map from another component or any other object
  // gives -1 and is logged as foreign.
  for (size_t i = 0; i < mMaps.size(); ++i)
    if (static_cast<AAX_IACFPropertyMap*>(mMaps[i].get()) == properties) map = static_cast<int>(i);
  const AAX_Result result = mSink.Call(mName, "AddProcessProc_Native",
                                       std::string(proc ? "proc" : "null") + " " +
                                           (map >= 0     ? mName + ".map" + std::to_string(map)
                                            : properties ? "foreign"
                                                         : "null"));
  // A null procedure or an unmatched map is still recorded, with proc null or map -1.
  if (result == AAX_SUCCESS) Record().processProcs.push_back({proc, map});
  return result;
}

int ComponentHost::HeldReferences() const {
  int references = References();
  for (const auto& map : mMaps) references += map->References();
  return references;
}

// EffectHost

EffectHost::EffectHost(DescriptionSink sink, std::string name, size_t effect)
    : mSink(sink), mName(std::move(name)), mEffect(effect) {}

EffectRecord& EffectHost::Record() {
  return mSink.description.effects[mEffect];
}

AAX_Result EffectHost::AppendName(const char* name) {
  const AAX_Result result = mSink.Call(mName, "AppendName", Argument(name));
  if (result == AAX_SUCCESS) Record().names.emplace_back(name ? name : "");
  return result;
}

AAX_Result EffectHost::AppendCategory(uint32_t category) {
  const AAX_Result result = mSink.Call(mName, "AppendCategory", std::to_string(category));
  if (result == AAX_SUCCESS) Record().categories.push_back(category);
  return result;
}

AAX_Result EffectHost::AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) {
  const AAX_Result result = mSink.Call(mName, "AttachCreateProc",
                                       std::string(proc ? "proc " : "null ") + std::to_string(id));
  if (result == AAX_SUCCESS) Record().createProcs.push_back({id, proc});
  return result;
}

AAX_Result EffectHost::NewComponentDescriptor(AAX_IACFComponentDescriptor** outDescriptor) {
  const std::string name = mName + ".component" + std::to_string(mComponents.size());
  const AAX_Result result = mSink.Call(mName, "NewComponentDescriptor");
  // As in NewPropertyMap, the log entry exists even when the out pointer is null.
  if (!outDescriptor) return AAX_ERROR_NULL_OBJECT;
  *outDescriptor = nullptr;
  if (result != AAX_SUCCESS) return result;
  Record().components.emplace_back();
  // The component's record index and the host object's index stay equal because both vectors grow
  // only together, on success.
  mComponents.push_back(std::make_unique<ComponentHost>(mSink, name, mEffect, mComponents.size()));
  mComponents.back()->AddRef();
  *outDescriptor = mComponents.back().get();
  return result;
}

AAX_Result EffectHost::AddComponent(AAX_IACFComponentDescriptor* descriptor) {
  // mComponents.size() serves as "not found": own is true only if a descriptor matched.
  size_t index = mComponents.size();
  for (size_t i = 0; i < mComponents.size(); ++i)
    if (static_cast<AAX_IACFComponentDescriptor*>(mComponents[i].get()) == descriptor) index = i;
  const bool own = index < mComponents.size();
  const AAX_Result result = mSink.Call(mName, "AddComponent",
                                       own          ? mName + ".component" + std::to_string(index)
                                       : descriptor ? "foreign"
                                                    : "null");
  if (result != AAX_SUCCESS) return result;
  // A failure answer is returned unchanged; a successful call with a foreign or null descriptor
  // returns AAX_ERROR_NULL_OBJECT and marks nothing.
  if (!own) return AAX_ERROR_NULL_OBJECT;
  // Adding the same component twice logs twice but only sets the flag again.
  Record().components[index].added = true;
  return result;
}

int EffectHost::HeldReferences() const {
  int references = References();
  for (const auto& component : mComponents) references += component->HeldReferences();
  return references;
}

// CollectionHost

CollectionHost::CollectionHost(DescriptionSink sink) : mSink(sink) {}

ACFRESULT CollectionHost::QueryInterface(const acfIID& iid, void** out) {
  if (iid == IID_IACFPluginDefinition) {
    if (!out) return ACF_E_POINTER;
    *out = nullptr;
    // A failure answer is reported as ACF_E_NOINTERFACE, with *out already null.
    if (mSink.Call("collection", "QueryPluginDefinition") != AAX_SUCCESS) return ACF_E_NOINTERFACE;
    return mDefinition.QueryInterface(iid, out);
  }
  return HostObject::QueryInterface(iid, out);
}

AAX_Result CollectionHost::CreateDescriptor(AAX_IACFEffectDescriptor** outDescriptor) {
  const AAX_Result result = mSink.Call("collection", "CreateDescriptor");
  if (!outDescriptor) return AAX_ERROR_NULL_OBJECT;
  *outDescriptor = nullptr;
  if (result != AAX_SUCCESS) return result;
  // The index is read before the emplace, so the first effect is effect0 and EffectHost::Index
  // always names its own record.
  const size_t index = mSink.description.effects.size();
  mSink.description.effects.emplace_back();
  mEffects.push_back(std::make_unique<EffectHost>(mSink, "effect" + std::to_string(index), index));
  mEffects.back()->AddRef();
  *outDescriptor = mEffects.back().get();
  return result;
}

AAX_Result CollectionHost::RegisterEffect(const char* effectID,
                                          AAX_IACFEffectDescriptor* descriptor) {
  EffectHost* effect = FindOwned(mEffects, descriptor);
  const AAX_Result result = mSink.Call("collection", "RegisterEffect",
                                       Argument(effectID) + " " +
                                           (effect ? "effect" + std::to_string(effect->Index())
                                            : descriptor ? "foreign"
                                                         : "null"));
  if (result != AAX_SUCCESS) return result;
  // As with AddComponent, an accepted call naming an object the collection did not make changes
  // nothing.
  if (!effect) return AAX_ERROR_NULL_OBJECT;
  // Each registration that names this effect appends its id, so one effect can carry several ids.
  mSink.description.effects[effect->Index()].registeredIds.emplace_back(effectID ? effectID : "");
  return result;
}

AAX_Result CollectionHost::AppendPackageName(const char* name) {
  const AAX_Result result = mSink.Call("collection", "AppendPackageName", Argument(name));
  if (result == AAX_SUCCESS) mSink.description.packageNames.emplace_back(name ? name : "");
  return result;
}

AAX_Result CollectionHost::SetMakerName(const char* name) {
  const AAX_Result result = mSink.Call("collection", "SetMakerName", Argument(name));
  // A later successful call replaces the earlier maker name.
  if (result == AAX_SUCCESS) mSink.description.makerName = name ? name : "";
  return result;
}

AAX_Result CollectionHost::SetPackageVersionNumber(uint32_t version) {
  const AAX_Result result = mSink.Call("collection", "SetPackageVersionNumber", Hex(version));
  if (result == AAX_SUCCESS) mSink.description.packageVersion = version;
  return result;
}

int CollectionHost::HeldReferences() const {
  // The definition's references are counted, although it is a member rather than something made
  // through CreateDescriptor.
  int references = References() + mDefinition.References();
  for (const auto& effect : mEffects) references += effect->HeldReferences();
  return references;
}

}  // namespace korvo_host
