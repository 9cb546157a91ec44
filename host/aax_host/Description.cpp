/*
 * These are lookups over the plain registration records; each scans its vector front to back and
 * answers with a value, a pointer or null, without changing the record.
 */
#include "Description.h"

namespace korvo_host {

std::optional<AAX_CPropertyValue> PropertyMapRecord::Find(AAX_EProperty number) const {
  // The first match is returned; PropertyMapHost::AddProperty replaces values in place, so a
  // number appears at most once.
  for (const Property& property : properties)
    if (property.number == number) return property.value;
  return std::nullopt;
}

const FieldRecord* ComponentRecord::Field(AAX_CFieldIndex index) const {
  for (const FieldRecord& field : fields)
    if (field.index == index) return &field;
  return nullptr;
}

const PropertyMapRecord* ComponentRecord::ProcessProperties() const {
  // Procedures whose map is -1 are skipped, so a later procedure with one of this component's maps
  // can still be the answer.
  for (const ProcessProcRecord& proc : processProcs)
    if (proc.propertyMap >= 0) return &maps[static_cast<size_t>(proc.propertyMap)];
  return nullptr;
}

AAX_CCreateObjectProc EffectRecord::CreateProc(AAX_CProcPtrID id) const {
  AAX_CCreateObjectProc found = nullptr;
  // The scan does not stop at a match, so the last match wins: with ids 3, 5, 3 attached in that
  // order, id 3 yields the third procedure.
  for (const CreateProcRecord& record : createProcs)
    if (record.id == id) found = record.proc;
  return found;
}

std::vector<const ComponentRecord*> EffectRecord::Algorithms() const {
  std::vector<const ComponentRecord*> algorithms;
  // The pointers point into components and are valid only while that vector is not resized.
  for (const ComponentRecord& component : components)
    if (component.added) algorithms.push_back(&component);
  return algorithms;
}

const EffectRecord* Description::RegisteredEffect() const {
  for (const EffectRecord& effect : effects)
    if (!effect.registeredIds.empty()) return &effect;
  return nullptr;
}

}  // namespace korvo_host
