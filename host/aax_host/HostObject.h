#pragma once
// The component-framework side of the host's own objects: QueryInterface for the interface the
// object implements (and IACFUnknown), and a reference count that records how many references
// the plug-in library holds. The host owns its objects and destroys them itself, never on a
// release; a count back at 0 means the library gave back every reference it took. Any thread.

#include <atomic>

#include "ACF.h"

namespace korvo_host {

template <class Interface, const acfIID& kIID>
class HostObject : public Interface {
 public:
  HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
  virtual ~HostObject() = default;

  ACFRESULT QueryInterface(const acfIID& iid, void** out) override {
    if (!out) return ACF_E_POINTER;
    if (iid == kIID || iid == IID_IACFUnknown) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return ACF_OK;
    }
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  acfUInt32 AddRef() override { return static_cast<acfUInt32>(mReferences.fetch_add(1) + 1); }
  acfUInt32 Release() override { return static_cast<acfUInt32>(mReferences.fetch_sub(1) - 1); }

  // References handed out and not given back.
  int References() const { return mReferences.load(); }

 protected:
  // Hands this object out through an out-parameter: one reference for the receiver.
  Interface* HandOut() {
    AddRef();
    return this;
  }

 private:
  std::atomic<int> mReferences{0};
};

}  // namespace korvo_host
