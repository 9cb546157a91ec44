/*
 * Implements the description wrappers. Each operation passes its arguments to the matching host
 * method through AAX_CHostRef::Call, which answers AAX_ERROR_NULL_OBJECT when there is no host
 * object. Create and New operations wrap a fresh host object and store the wrapper in the parent's
 * vector, so the raw pointer they return stays valid until the collection goes. Operations that
 * take a wrapper back unwrap it with dynamic_cast to reach the host pointer, refusing any object
 * this library did not build.
 */
#include "AAX_VCollection.h"

// AAX_VPropertyMap

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value) {
  return mHost.Call(&AAX_IACFPropertyMap::AddProperty, property, value);
}

// AAX_VComponentDescriptor

AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddAudioIn, field);
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddAudioOut, field);
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddAudioBufferLength, field);
}

AAX_Result AAX_VComponentDescriptor::AddSampleRate(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddSampleRate, field);
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType kind,
                                                 const char* name, uint32_t channelMask) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddMIDINode, field, kind, name, channelMask);
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddPrivateData, field, dataSize);
}

AAX_Result AAX_VComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddDataInPort, field, packetSize);
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                               uint32_t meterCount) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddMeters, field, meterIDs, meterCount);
}

AAX_Result AAX_VComponentDescriptor::AddReservedField(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddReservedField, field);
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddSideChainIn, field);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field,
                                                      AAX_EStemFormat stemFormat,
                                                      const char* name) {
  return mHost.Call(&AAX_IACFComponentDescriptor::AddAuxOutputStem, field, stemFormat, name);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap() {
  AAX_IACFPropertyMap* map = nullptr;
  // A failed call and a success with no object both give null; otherwise the wrapper takes over
  // the reference the host handed out through the out-parameter.
  if (mHost.Call(&AAX_IACFComponentDescriptor::NewPropertyMap, &map) != AAX_SUCCESS || !map)
    return nullptr;
  // emplace_back returns the stored unique_ptr, whose object does not move when the vector grows,
  // so earlier returned pointers survive later NewPropertyMap calls.
  return mPropertyMaps.emplace_back(std::make_unique<AAX_VPropertyMap>(map)).get();
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc,
                                                           AAX_IPropertyMap* properties) {
  AAX_IACFPropertyMap* hostProperties = nullptr;
  if (properties) {
    const auto* map = dynamic_cast<const AAX_VPropertyMap*>(properties);
    if (!map) return AAX_ERROR_NULL_OBJECT;
    // The host receives its own map object, not the wrapper, since it only knows its own
    // interface.
    hostProperties = map->Host();
  }
  return mHost.Call(&AAX_IACFComponentDescriptor::AddProcessProc_Native, proc, hostProperties);
}

// AAX_VEffectDescriptor

AAX_Result AAX_VEffectDescriptor::AppendName(const char* name) {
  return mHost.Call(&AAX_IACFEffectDescriptor::AppendName, name);
}

AAX_Result AAX_VEffectDescriptor::AppendCategory(uint32_t category) {
  return mHost.Call(&AAX_IACFEffectDescriptor::AppendCategory, category);
}

AAX_Result AAX_VEffectDescriptor::AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) {
  return mHost.Call(&AAX_IACFEffectDescriptor::AttachCreateProc, proc, id);
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor() {
  AAX_IACFComponentDescriptor* component = nullptr;
  // Same pattern as NewPropertyMap; the component wrapper owns the host reference and, through
  // mPropertyMaps, every map made from it.
  if (mHost.Call(&AAX_IACFEffectDescriptor::NewComponentDescriptor, &component) != AAX_SUCCESS ||
      !component)
    return nullptr;
  return mComponents.emplace_back(std::make_unique<AAX_VComponentDescriptor>(component)).get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* descriptor) {
  // dynamic_cast of a null pointer yields null, so a null descriptor takes the same
  // AAX_ERROR_NULL_OBJECT path as a foreign one.
  const auto* component = dynamic_cast<const AAX_VComponentDescriptor*>(descriptor);
  if (!component) return AAX_ERROR_NULL_OBJECT;
  return mHost.Call(&AAX_IACFEffectDescriptor::AddComponent, component->Host());
}

// AAX_VCollection

AAX_IACFCollection* AAX_VCollection::QueryCollection(IACFUnknown* host) {
  AAX_IACFCollection* collection = nullptr;
  // A null host or a refusal leaves mHost empty, so the constructor never fails and every later
  // operation answers AAX_ERROR_NULL_OBJECT instead.
  if (!host ||
      host->QueryInterface(IID_IAAXCollectionV1, reinterpret_cast<void**>(&collection)) != ACF_OK)
    return nullptr;
  // The reference from QueryInterface passes to mHost, which releases it when the collection is
  // destroyed.
  return collection;
}

AAX_VCollection::AAX_VCollection(IACFUnknown* host) : mHost(QueryCollection(host)) {}

// Members are destroyed in reverse order, and each wrapper does the same. So each component's maps
// are released before the component, each descriptor's components before the descriptor, and all
// descriptors before the collection.
AAX_VCollection::~AAX_VCollection() = default;

AAX_IEffectDescriptor* AAX_VCollection::CreateDescriptor() {
  AAX_IACFEffectDescriptor* descriptor = nullptr;
  if (mHost.Call(&AAX_IACFCollection::CreateDescriptor, &descriptor) != AAX_SUCCESS || !descriptor)
    return nullptr;
  // Earlier descriptors keep their wrappers, so several effects can be described and registered in
  // one registration.
  return mDescriptors.emplace_back(std::make_unique<AAX_VEffectDescriptor>(descriptor)).get();
}

AAX_Result AAX_VCollection::RegisterEffect(const char* effectID,
                                           AAX_IEffectDescriptor* descriptor) {
  const auto* effect = dynamic_cast<const AAX_VEffectDescriptor*>(descriptor);
  if (!effect) return AAX_ERROR_NULL_OBJECT;
  return mHost.Call(&AAX_IACFCollection::RegisterEffect, effectID, effect->Host());
}

AAX_Result AAX_VCollection::AppendPackageName(const char* name) {
  // Package name, maker name and version are forwarded as given; their results come straight from
  // the host, or are AAX_ERROR_NULL_OBJECT without a collection.
  return mHost.Call(&AAX_IACFCollection::AppendPackageName, name);
}

AAX_Result AAX_VCollection::SetMakerName(const char* name) {
  return mHost.Call(&AAX_IACFCollection::SetMakerName, name);
}

AAX_Result AAX_VCollection::SetPackageVersionNumber(uint32_t version) {
  return mHost.Call(&AAX_IACFCollection::SetPackageVersionNumber, version);
}
