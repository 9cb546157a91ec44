#pragma once
// The framework's editor delegate: owns the parameter objects and carries parameter changes to the
// plug-in's hook.

#include <memory>
#include <vector>

#include "IParam.h"
#include "IPlugConstants.h"

namespace iplug {

class IEditorDelegate {
 public:
  // Creates nParams unconfigured parameter objects, indexes 0 to nParams - 1.
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // [the thread that delivered the change, after the new value is stored] The framework's entry
  // for a parameter change: hands the index alone to the index-only hook.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  // The plug-in's hook; the framework's version does nothing.
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }

  // [any thread] The parameter object at an index of the list, or null outside it.
  IParam* ParamAt(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

 private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

}  // namespace iplug
