#pragma once
// The description interfaces as the plug-in's description code sees them (plug-in library side).
// AAX_VCollection and its descriptors implement them by forwarding to the host's side
// (AAX_IACFDescription.h). Objects returned by Create…/New… belong to the object that made them
// and live until the collection is destroyed; a null return means the host made none. All of it
// runs on the host thread that calls ACFRegisterPlugin.

#include "AAX.h"
#include "AAX_IACFDescription.h"

class AAX_IPropertyMap {
 public:
  virtual ~AAX_IPropertyMap() = default;
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
};

class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSampleRate(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType kind, const char* name,
                                 uint32_t channelMask) = 0;
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) = 0;
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                               uint32_t meterCount) = 0;
  virtual AAX_Result AddReservedField(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat,
                                      const char* name) = 0;
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  // `properties` may be null; a map not made by this library answers AAX_ERROR_NULL_OBJECT.
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_Result AppendName(const char* name) = 0;
  virtual AAX_Result AppendCategory(uint32_t category) = 0;
  virtual AAX_Result AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) = 0;
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  // A null descriptor, or one not made by this library, answers AAX_ERROR_NULL_OBJECT.
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* descriptor) = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  virtual AAX_IEffectDescriptor* CreateDescriptor() = 0;
  // A null descriptor, or one not made by this library, answers AAX_ERROR_NULL_OBJECT.
  virtual AAX_Result RegisterEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result AppendPackageName(const char* name) = 0;
  virtual AAX_Result SetMakerName(const char* name) = 0;
  virtual AAX_Result SetPackageVersionNumber(uint32_t version) = 0;
};
