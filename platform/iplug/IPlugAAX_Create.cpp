// Create procedure 0, apart from the wrapper so that only a module that attaches it needs the
// plug-in's factory.

#include "IPlugAAX.h"

namespace iplug {

IACFUnknown* IPlugAAX::CreateEffectObject() {
  CreationInfo info;
  IPlugAAX* instance = CreatePluginInstance(info);
  if (!instance) return nullptr;
  return static_cast<AAX_CIPlugParameters*>(instance);
}

}  // namespace iplug
