#pragma once
// The framework's plug-in API base, between the plug-in base and the API wrappers.

#include "IPluginBase.h"

namespace iplug {

class IPlugAPIBase : public IPluginBase {
 public:
  explicit IPlugAPIBase(const PluginConfig& config) : IPluginBase(config.mParamCount, config) {}
};

}  // namespace iplug
