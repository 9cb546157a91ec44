#pragma once
// The framework's plug-in API base, between the plug-in base and the API wrappers.

#include "IPluginBase.h"

namespace iplug {

class IPlugAPIBase : public IPluginBase {
 public:
  explicit IPlugAPIBase(const PluginConfig& config) : IPluginBase(config.mParamCount, config) {}

  // [host thread] Whether a stored payload equals the current settings: the framework's version
  // compares the parameter values stored from startPos on.
  virtual bool MatchesStateChunk(const uint8_t* storedPayload, int startPos) const;
};

}  // namespace iplug
