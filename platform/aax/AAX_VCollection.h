#pragma once
// The description wrappers: AAX_VCollection on the host unknown of one registration, and the
// effect descriptors, component descriptors and property maps made through it. Every operation
// forwards to the host's object and passes its result on unchanged; when the host side is missing
// (a host unknown that offers no collection) it answers AAX_ERROR_NULL_OBJECT and Create…/New…
// return null. Each wrapper holds one reference to its host object and releases it when the
// collection is destroyed; the collection owns every wrapper made through it.

#include <memory>
#include <vector>

#include "AAX_ICollection.h"
#include "ACF.h"

// One reference to a host object, released with the holder.
template <class T>
class AAX_CHostRef {
 public:
  AAX_CHostRef() = default;
  explicit AAX_CHostRef(T* object) : mObject(object) {}
  AAX_CHostRef(const AAX_CHostRef&) = delete;
  AAX_CHostRef& operator=(const AAX_CHostRef&) = delete;
  ~AAX_CHostRef() {
    if (mObject) mObject->Release();
  }
  T* get() const { return mObject; }

  // Calls the host object, or answers AAX_ERROR_NULL_OBJECT when there is none.
  template <class F, class... A>
  AAX_Result Call(F function, A... args) const {
    return mObject ? (mObject->*function)(args...) : AAX_ERROR_NULL_OBJECT;
  }

 private:
  T* mObject = nullptr;
};

class AAX_VPropertyMap final : public AAX_IPropertyMap {
 public:
  explicit AAX_VPropertyMap(AAX_IACFPropertyMap* host) : mHost(host) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  AAX_IACFPropertyMap* Host() const { return mHost.get(); }

 private:
  AAX_CHostRef<AAX_IACFPropertyMap> mHost;
};

class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor {
 public:
  explicit AAX_VComponentDescriptor(AAX_IACFComponentDescriptor* host) : mHost(host) {}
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
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override;
  AAX_IACFComponentDescriptor* Host() const { return mHost.get(); }

 private:
  AAX_CHostRef<AAX_IACFComponentDescriptor> mHost;
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};

class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor {
 public:
  explicit AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* host) : mHost(host) {}
  AAX_Result AppendName(const char* name) override;
  AAX_Result AppendCategory(uint32_t category) override;
  AAX_Result AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) override;
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* descriptor) override;
  AAX_IACFEffectDescriptor* Host() const { return mHost.get(); }

 private:
  AAX_CHostRef<AAX_IACFEffectDescriptor> mHost;
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponents;
};

class AAX_VCollection final : public AAX_ICollection {
 public:
  // Asks `host` (may be null) for its collection, IID_IAAXCollectionV1.
  explicit AAX_VCollection(IACFUnknown* host);
  AAX_VCollection(const AAX_VCollection&) = delete;
  AAX_VCollection& operator=(const AAX_VCollection&) = delete;
  ~AAX_VCollection() override;

  AAX_IEffectDescriptor* CreateDescriptor() override;
  AAX_Result RegisterEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result AppendPackageName(const char* name) override;
  AAX_Result SetMakerName(const char* name) override;
  AAX_Result SetPackageVersionNumber(uint32_t version) override;

  // The host's collection, or null when the host offered none.
  IACFUnknown* GetIUnknown() const { return mHost.get(); }

 private:
  static AAX_IACFCollection* QueryCollection(IACFUnknown* host);

  AAX_CHostRef<AAX_IACFCollection> mHost;
  // Destroyed before mHost: the descriptors' host objects are released before the collection.
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mDescriptors;
};
