#pragma once
// The graphics layer's editor delegate. The editor itself is not built yet; the delegate only
// carries the parameter list down to the plug-in.

#include "IEditorDelegate.h"

namespace iplug::igraphics {

class IGEditorDelegate : public IEditorDelegate {
 public:
  explicit IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}
};

}  // namespace iplug::igraphics
