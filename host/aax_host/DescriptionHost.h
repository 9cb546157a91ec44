#pragma once
// The host's side of an effect description: the collection that one registration receives, and
// the effect descriptors, component descriptors and property maps made through it. Every call is
// logged into the Description with the code the host answers; a call answered with a failure
// changes nothing. The collection owns every object made through it.
//
// Threads: the thread that calls ACFRegisterPlugin, and only during that call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AAX_IACFDescription.h"
#include "Description.h"
#include "HostObject.h"

namespace korvo_host {

// The code the host answers a call of its description side, by the call's operation as the log
// names it ("AppendName", "CreateDescriptor", "AddProperty"): empty answers AAX_SUCCESS to every
// call, as a host does; the tests of the library's failure handling answer chosen calls with a
// failure.
using CallAnswers = std::function<AAX_Result(const std::string& operation)>;

// Where the objects of one registration write: the record, and the answers to their calls.
struct DescriptionSink {
  Description& description;
  CallAnswers& answers;

  // Logs one call and answers it.
  AAX_Result Call(const std::string& object, const std::string& operation,
                  const std::string& arguments = "");
};

class PropertyMapHost final : public HostObject<AAX_IACFPropertyMap, IID_IAAXPropertyMapV1> {
 public:
  PropertyMapHost(DescriptionSink sink, std::string name, size_t effect, size_t component,
                  size_t map);
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;

 private:
  PropertyMapRecord& Record();

  DescriptionSink mSink;
  std::string mName;
  size_t mEffect, mComponent, mMap;
};

class ComponentHost final
    : public HostObject<AAX_IACFComponentDescriptor, IID_IAAXComponentDescriptorV1> {
 public:
  ComponentHost(DescriptionSink sink, std::string name, size_t effect, size_t component);

  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSampleRate(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType kind, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                       uint32_t meterCount) override;
  AAX_Result AddReservedField(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat,
                              const char* name) override;
  AAX_Result NewPropertyMap(AAX_IACFPropertyMap** outMap) override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IACFPropertyMap* properties) override;

  int HeldReferences() const;

 private:
  ComponentRecord& Record();
  // Logs the call and, when the host lets it succeed, appends the field.
  AAX_Result AddField(const std::string& operation, const std::string& arguments,
                      FieldRecord field);

  DescriptionSink mSink;
  std::string mName;
  size_t mEffect, mComponent;
  std::vector<std::unique_ptr<PropertyMapHost>> mMaps;
};

class EffectHost final : public HostObject<AAX_IACFEffectDescriptor, IID_IAAXEffectDescriptorV1> {
 public:
  EffectHost(DescriptionSink sink, std::string name, size_t effect);

  AAX_Result AppendName(const char* name) override;
  AAX_Result AppendCategory(uint32_t category) override;
  AAX_Result AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) override;
  AAX_Result NewComponentDescriptor(AAX_IACFComponentDescriptor** outDescriptor) override;
  AAX_Result AddComponent(AAX_IACFComponentDescriptor* descriptor) override;

  size_t Index() const { return mEffect; }
  int HeldReferences() const;

 private:
  EffectRecord& Record();

  DescriptionSink mSink;
  std::string mName;
  size_t mEffect;
  std::vector<std::unique_ptr<ComponentHost>> mComponents;
};

class PluginDefinitionHost final
    : public HostObject<IACFPluginDefinition, IID_IACFPluginDefinition> {};

// The collection of one registration. Besides IID_IAAXCollectionV1 it answers
// IID_IACFPluginDefinition with its plug-in definition (logged as "QueryPluginDefinition", which
// the answers can fail).
class CollectionHost final : public HostObject<AAX_IACFCollection, IID_IAAXCollectionV1> {
 public:
  explicit CollectionHost(DescriptionSink sink);

  ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
  AAX_Result CreateDescriptor(AAX_IACFEffectDescriptor** outDescriptor) override;
  AAX_Result RegisterEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) override;
  AAX_Result AppendPackageName(const char* name) override;
  AAX_Result SetMakerName(const char* name) override;
  AAX_Result SetPackageVersionNumber(uint32_t version) override;

  // References the library holds to the collection, its definition and everything made
  // through it.
  int HeldReferences() const;
  PluginDefinitionHost& Definition() { return mDefinition; }

 private:
  DescriptionSink mSink;
  PluginDefinitionHost mDefinition;
  std::vector<std::unique_ptr<EffectHost>> mEffects;
};

}  // namespace korvo_host
