/*
 * Fakes the host side of the AAX plug-in interfaces for the library's tests. Every fake derives
 * from Counted, which answers QueryInterface for IACFUnknown and one interface ID and keeps a
 * plain int reference count that never deletes anything. The test or a parent fake owns each
 * object, so a count back at zero means the library released all it took. Host hands out its
 * Collection and HostServices on query; a Collection makes Effects, an Effect makes Components and
 * a Component makes PropertyMaps, each kept by unique_ptr in its parent and handed out with one
 * reference. Description calls and Controller requests are written as text lines to a Log, which
 * can make a named operation fail with a chosen code.
 */
#pragma once
// A host side of the AAX interfaces for the library's tests: every call is written to one shared
// log as "object.Operation args", chosen operations fail with a chosen code, and every object
// counts the references the library holds to it (the test owns the objects; a count back at 0
// means the library released all it took).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AAX_IACFController.h"
#include "AAX_IACFDescription.h"
#include "AAX_IACFHostServices.h"
#include "ACF.h"

namespace fakeaax {

// Calls keep their order. Failures are keyed by operation name only, not by object, so a failure
// set for "AddAudioIn" hits every component.
struct Log {
  std::vector<std::string> calls;
  // Operation name -> the code it answers instead of AAX_SUCCESS.
  std::map<std::string, AAX_Result> failures;

  // Each argument follows a space through the fold expression: Record("collection",
  // "RegisterEffect", "id", "effect0") gives "collection.RegisterEffect id effect0". The line is
  // logged before the failure lookup, so a failing call still shows in the log.
  template <class... A>
  AAX_Result Record(const std::string& object, const std::string& operation, const A&... args) {
    std::ostringstream line;
    line << object << '.' << operation;
    ((line << ' ' << args), ...);
    calls.push_back(line.str());
    const auto failure = failures.find(operation);
    return failure == failures.end() ? AAX_SUCCESS : failure->second;
  }
};

// Reference counting and QueryInterface for a fake that answers IACFUnknown and `kIID`.
template <class Interface, const acfIID& kIID>
class Counted : public Interface {
 public:
  // On success *out is the Interface base and a reference is added, as the caller must later
  // release it; on any other ID *out is nulled.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    if (iid == kIID || iid == IID_IACFUnknown) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return ACF_OK;
    }
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  // Release never deletes, because the objects belong to the test or a parent vector; a library
  // that released more than it took would leave Refs below zero.
  acfUInt32 AddRef() override { return static_cast<acfUInt32>(++mRefs); }
  acfUInt32 Release() override { return static_cast<acfUInt32>(--mRefs); }
  int Refs() const { return mRefs; }

 protected:
  // Hands `object` out with one reference, as an out-parameter does.
  template <class T>
  static T* HandOut(T* object) {
    // Adds the one reference the receiver is expected to release; ownership stays with the
    // parent's vector.
    object->AddRef();
    return object;
  }

 private:
  int mRefs = 0;
};

// Logs AddProperty under its own name, such as "component0.map0".
class PropertyMap final : public Counted<AAX_IACFPropertyMap, IID_IAAXPropertyMapV1> {
 public:
  PropertyMap(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override {
    return mLog.Record(mName, "AddProperty", property, value);
  }
  const std::string& Name() const { return mName; }

 private:
  Log& mLog;
  std::string mName;
};

// Each Add call is logged under the component's name with its arguments, and answers the code the
// Log chooses.
class Component final : public Counted<AAX_IACFComponentDescriptor, IID_IAAXComponentDescriptorV1> {
 public:
  Component(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
  AAX_Result AddAudioIn(AAX_CFieldIndex f) override { return Rec("AddAudioIn", f); }
  AAX_Result AddAudioOut(AAX_CFieldIndex f) override { return Rec("AddAudioOut", f); }
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex f) override {
    return Rec("AddAudioBufferLength", f);
  }
  AAX_Result AddSampleRate(AAX_CFieldIndex f) override { return Rec("AddSampleRate", f); }
  AAX_Result AddMIDINode(AAX_CFieldIndex f, AAX_EMIDINodeType kind, const char* name,
                         uint32_t mask) override {
    return Rec("AddMIDINode", f, static_cast<int>(kind), name, mask);
  }
  AAX_Result AddPrivateData(AAX_CFieldIndex f, int32_t size) override {
    return Rec("AddPrivateData", f, size);
  }
  AAX_Result AddDataInPort(AAX_CFieldIndex f, uint32_t size) override {
    return Rec("AddDataInPort", f, size);
  }
  AAX_Result AddMeters(AAX_CFieldIndex f, const AAX_CTypeID* ids, uint32_t count) override {
    // Only the first meter ID and the count are logged; with a count of 0 ids is not read and 0 is
    // logged in its place.
    return Rec("AddMeters", f, count > 0 ? ids[0] : 0, count);
  }
  AAX_Result AddReservedField(AAX_CFieldIndex f) override { return Rec("AddReservedField", f); }
  AAX_Result AddSideChainIn(AAX_CFieldIndex f) override { return Rec("AddSideChainIn", f); }
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex f, AAX_EStemFormat format,
                              const char* name) override {
    return Rec("AddAuxOutputStem", f, static_cast<uint32_t>(format), name);
  }
  AAX_Result NewPropertyMap(AAX_IACFPropertyMap** out) override {
    // The log line comes first, so a failure set for NewPropertyMap makes no map and hands out
    // null.
    const AAX_Result result = Rec("NewPropertyMap");
    *out = result == AAX_SUCCESS ? HandOut(MakeMap()) : nullptr;
    return result;
  }
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IACFPropertyMap* map) override {
    // The cast relies on the map being one of these fakes; its name shows in the log which map was
    // attached, or "null".
    const auto* fake = static_cast<PropertyMap*>(map);
    return Rec("AddProcessProc_Native", proc ? "proc" : "null", fake ? fake->Name() : "null");
  }

  const std::string& Name() const { return mName; }
  const std::vector<std::unique_ptr<PropertyMap>>& Maps() const { return mMaps; }

 private:
  template <class... A>
  AAX_Result Rec(const char* op, const A&... args) {
    return mLog.Record(mName, op, args...);
  }
  PropertyMap* MakeMap() {
    // The name uses the size before the append, so the first map is "component0.map0". The vector
    // holds unique_ptrs, so growth moves pointers and the raw pointer handed out stays valid.
    return mMaps
        .emplace_back(
            std::make_unique<PropertyMap>(mLog, mName + ".map" + std::to_string(mMaps.size())))
        .get();
  }

  Log& mLog;
  std::string mName;
  std::vector<std::unique_ptr<PropertyMap>> mMaps;
};

class Effect final : public Counted<AAX_IACFEffectDescriptor, IID_IAAXEffectDescriptorV1> {
 public:
  Effect(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
  AAX_Result AppendName(const char* name) override {
    return mLog.Record(mName, "AppendName", name);
  }
  AAX_Result AppendCategory(uint32_t category) override {
    return mLog.Record(mName, "AppendCategory", category);
  }
  AAX_Result AttachCreateProc(AAX_CCreateObjectProc proc, AAX_CProcPtrID id) override {
    // The proc is kept by ID even when a failure is set, and a second attach under the same ID
    // replaces it.
    mProcs[id] = proc;
    return mLog.Record(mName, "AttachCreateProc", proc ? "proc" : "null", id);
  }
  AAX_Result NewComponentDescriptor(AAX_IACFComponentDescriptor** out) override {
    const AAX_Result result = mLog.Record(mName, "NewComponentDescriptor");
    if (result != AAX_SUCCESS) {
      *out = nullptr;
      return result;
    }
    // Named from the count before the append: component0, component1, and so on.
    const std::string name = "component" + std::to_string(mComponents.size());
    *out = HandOut(mComponents.emplace_back(std::make_unique<Component>(mLog, name)).get());
    return result;
  }
  AAX_Result AddComponent(AAX_IACFComponentDescriptor* descriptor) override {
    // The cast relies on the descriptor being one of this fake's components.
    return mLog.Record(mName, "AddComponent", static_cast<Component*>(descriptor)->Name());
  }

  const std::string& Name() const { return mName; }
  const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }
  // Public so a test can call an attached create procedure by its ID.
  std::map<AAX_CProcPtrID, AAX_CCreateObjectProc> mProcs;

 private:
  Log& mLog;
  std::string mName;
  std::vector<std::unique_ptr<Component>> mComponents;
};

// A bare counted object embedded in Collection, so its address identifies it in checks.
class PluginDefinition final : public Counted<IACFPluginDefinition, IID_IACFPluginDefinition> {};

class Collection final : public Counted<AAX_IACFCollection, IID_IAAXCollectionV1> {
 public:
  explicit Collection(Log& log) : mLog(log) {}
  // Only the plug-in definition query is logged, and it is refused while mOffersDefinition is
  // false; other IDs go to Counted unlogged.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    if (iid == IID_IACFPluginDefinition) {
      mLog.Record("collection", "QueryPluginDefinition");
      if (!mOffersDefinition) {
        *out = nullptr;
        return ACF_E_NOINTERFACE;
      }
      *out = static_cast<IACFPluginDefinition*>(&mDefinition);
      mDefinition.AddRef();
      return ACF_OK;
    }
    return Counted::QueryInterface(iid, out);
  }
  AAX_Result CreateDescriptor(AAX_IACFEffectDescriptor** out) override {
    const AAX_Result result = mLog.Record("collection", "CreateDescriptor");
    if (result != AAX_SUCCESS) {
      *out = nullptr;
      return result;
    }
    const std::string name = "effect" + std::to_string(mEffects.size());
    *out = HandOut(mEffects.emplace_back(std::make_unique<Effect>(mLog, name)).get());
    return result;
  }
  AAX_Result RegisterEffect(const char* id, AAX_IACFEffectDescriptor* descriptor) override {
    return mLog.Record("collection", "RegisterEffect", id,
                       static_cast<Effect*>(descriptor)->Name());
  }
  AAX_Result AppendPackageName(const char* name) override {
    return mLog.Record("collection", "AppendPackageName", name);
  }
  AAX_Result SetMakerName(const char* name) override {
    return mLog.Record("collection", "SetMakerName", name);
  }
  AAX_Result SetPackageVersionNumber(uint32_t version) override {
    return mLog.Record("collection", "SetPackageVersionNumber", version);
  }

  const std::vector<std::unique_ptr<Effect>>& Effects() const { return mEffects; }
  // References the library still holds to the collection and everything made through it.
  int HeldReferences() const {
    // Sums the collection, its effects, their components and their maps; mDefinition is not
    // included and is checked on its own.
    int refs = Refs();
    for (const auto& effect : mEffects) {
      refs += effect->Refs();
      for (const auto& component : effect->Components()) {
        refs += component->Refs();
        for (const auto& map : component->Maps()) refs += map->Refs();
      }
    }
    return refs;
  }

  bool mOffersDefinition = true;
  PluginDefinition mDefinition;

 private:
  Log& mLog;
  std::vector<std::unique_ptr<Effect>> mEffects;
};

class HostServices final : public Counted<AAX_IACFHostServices, IID_IAAXHostServicesV1> {
 public:
  // The defaulted == lets a test compare a whole list of reports at once.
  struct Assert {
    std::string file;
    int32_t line;
    std::string condition;
    int32_t flags;
    bool operator==(const Assert&) const = default;
  };
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note,
                                 int32_t flags) override {
    // Each report is kept, then answered with mAssertAnswer, so a test can check that the library
    // passes the host's answer back.
    mAsserts.push_back({file, line, note, flags});
    return mAssertAnswer;
  }
  AAX_Result Trace(AAX_ETracePriorityHost priority, const char* message) override {
    (void)priority;
    // The message is stored before the throw, so a refused trace still appears in mTraces.
    mTraces.emplace_back(message);
    if (mThrowOnTrace) throw std::runtime_error("trace refused");
    return AAX_SUCCESS;
  }

  std::vector<Assert> mAsserts;
  std::vector<std::string> mTraces;
  AAX_Result mAssertAnswer = AAX_SUCCESS;
  bool mThrowOnTrace = false;
};

// The host unknown handed to ACFStartup and ACFRegisterPlugin: it offers its collection and its
// services unless told not to.
class Host final : public Counted<IACFUnknown, IID_IACFUnknown> {
 public:
  // A refused collection or services query falls through to Counted, which answers only
  // IACFUnknown, giving ACF_E_NOINTERFACE and a null out.
  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    if (iid == IID_IAAXCollectionV1 && mOffersCollection)
      return mCollection.QueryInterface(iid, out);
    if (iid == IID_IAAXHostServicesV1 && mOffersServices) return mServices.QueryInterface(iid, out);
    return Counted::QueryInterface(iid, out);
  }

  Log mLog;
  // mLog is declared first, so it is built before the Collection that keeps a reference to it.
  Collection mCollection{mLog};
  HostServices mServices;
  bool mOffersCollection = true;
  bool mOffersServices = true;
};

// The controller an instance's Initialize receives; it records the requests it gets.
class Controller final : public Counted<AAX_IACFController, IID_IAAXControllerV1> {
 public:
  // The Controller has its own Log, separate from the Host's; the sample rate is whatever
  // mSampleRate holds.
  AAX_Result GetSampleRate(AAX_CSampleRate* out) const override {
    *out = mSampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result PostSetValueRequest(AAX_CParamID id, double value) override {
    return mLog.Record("controller", "PostSetValueRequest", id, value);
  }
  AAX_Result PostTouchRequest(AAX_CParamID id) override {
    return mLog.Record("controller", "PostTouchRequest", id);
  }
  AAX_Result PostReleaseRequest(AAX_CParamID id) override {
    return mLog.Record("controller", "PostReleaseRequest", id);
  }

  Log mLog;
  AAX_CSampleRate mSampleRate = 44100.0f;
};

}  // namespace fakeaax
