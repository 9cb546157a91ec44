#pragma once
// The framework's AAX wrapper. So far it joins the plug-in API base and the processor base; the
// AAX effect-parameters side grows here.

#include "IPlugAPIBase.h"
#include "IPlugConfig.h"
#include "IPlugProcessor.h"

namespace iplug {

// The per-instance creation record that the create procedure makes for each creation.
struct CreationInfo {};

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor {
 public:
  IPlugAAX(const CreationInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;
};

}  // namespace iplug
