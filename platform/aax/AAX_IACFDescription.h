#pragma once
// The host's side of an effect description: collection, effect descriptor, component descriptor
// and property map, as the plug-in library's description wrappers (AAX_VCollection) call them, and
// the procedure types the description registers. The host implements these interfaces; the library
// reaches the collection through the host unknown that ACFRegisterPlugin receives
// (QueryInterface with IID_IAAXCollectionV1) and every other object through the collection.
// Every operation runs on the host thread that calls ACFRegisterPlugin.

#include <cstddef>

#include "AAX.h"
#include "ACF.h"

// Number of a field in an algorithm's render context.
using AAX_CFieldIndex = int32_t;

// The field number of a member of a render-context struct whose members are all pointers.
#define AAX_FIELD_INDEX(ContextType, member) \
  static_cast<AAX_CFieldIndex>(offsetof(ContextType, member) / sizeof(void*))

// Kinds of MIDI node a context field can be.
enum AAX_EMIDINodeType : int32_t {
  AAX_eMIDINodeType_LocalInput = 0,
  AAX_eMIDINodeType_LocalOutput = 1,
  AAX_eMIDINodeType_Global = 2,
  AAX_eMIDINodeType_Transport = 3,
};

// A host property of an algorithm: a number and a 32-bit value; what each number means is the
// host's.
using AAX_EProperty = int32_t;
using AAX_CPropertyValue = int32_t;

// A create procedure: makes one new object (effect parameters, or the editor's host-side object)
// and hands its caller the object's first reference; null when no object was made.
using AAX_CCreateObjectProc = IACFUnknown* (*)();

// The native render procedure of an algorithm. The host calls it on its audio thread with the
// render contexts of one or more instances, [inInstancesBegin, inInstancesEnd). Each context is an
// array of pointers indexed by context field, each field as its Add… operation declared it:
//   audio in, audio out     float* const*: one channel pointer per channel of the main stem;
//                           auxiliary output stems' channels follow the main output channels
//   audio buffer length     int32_t*: frames in this call
//   sample rate             AAX_CSampleRate*
//   private data (n bytes)  an n-byte block of the instance, filled by its ResetFieldData
//   data-in port (n bytes)  an n-byte block, zero while nothing was delivered to the port
//   meters                  float* const*: one value per meter
//   reserved field          a 4-byte block
//   MIDI node, side chain   a pointer of the host's choosing that the library does not read
using AAX_CProcessProc = void (*)(void* const inInstancesBegin[], const void* inInstancesEnd);

class AAX_IACFPropertyMap : public IACFUnknown {
 public:
  // Sets host property `property` to `value` (a later value for the same number replaces it).
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

 protected:
  ~AAX_IACFPropertyMap() = default;
};

// One algorithm: its render-context fields, its process procedure and the procedure's properties.
class AAX_IACFComponentDescriptor : public IACFUnknown {
 public:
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
  // Keeps the field's number taken by a 4-byte private field when a feature is not requested.
  virtual AAX_Result AddReservedField(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat stemFormat,
                                      const char* name) = 0;
  // A new, empty property map for this algorithm's process procedure.
  virtual AAX_Result NewPropertyMap(AAX_IACFPropertyMap** outMap) = 0;
  // The native process procedure with its properties (properties may be null).
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc,
                                           AAX_IACFPropertyMap* properties) = 0;

 protected:
  ~AAX_IACFComponentDescriptor() = default;
};

class AAX_IACFEffectDescriptor : public IACFUnknown {
 public:
  virtual AAX_Result AppendName(const char* name) = 0;
  virtual AAX_Result AppendCategory(uint32_t category) = 0;
  virtual AAX_Result AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) = 0;
  // A new, empty component descriptor; it joins the effect through AddComponent.
  virtual AAX_Result NewComponentDescriptor(AAX_IACFComponentDescriptor** outDescriptor) = 0;
  virtual AAX_Result AddComponent(AAX_IACFComponentDescriptor* descriptor) = 0;

 protected:
  ~AAX_IACFEffectDescriptor() = default;
};

// Everything one registration describes. Besides IID_IAAXCollectionV1 it answers
// IID_IACFPluginDefinition with the definition that ACFRegisterPlugin hands back to the host.
class AAX_IACFCollection : public IACFUnknown {
 public:
  // A new, empty effect descriptor; it joins the collection through RegisterEffect.
  virtual AAX_Result CreateDescriptor(AAX_IACFEffectDescriptor** outDescriptor) = 0;
  virtual AAX_Result RegisterEffect(const char* effectID, AAX_IACFEffectDescriptor* descriptor) = 0;
  virtual AAX_Result AppendPackageName(const char* name) = 0;
  virtual AAX_Result SetMakerName(const char* name) = 0;
  virtual AAX_Result SetPackageVersionNumber(uint32_t version) = 0;

 protected:
  ~AAX_IACFCollection() = default;
};
