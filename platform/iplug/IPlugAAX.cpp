#include "IPlugAAX.h"

namespace iplug {

IPlugAAX::IPlugAAX(const CreationInfo& info, const PluginConfig& config)
    : IPlugAPIBase(config), IPlugProcessor(config) {
  (void)info;
}

IPlugAAX::~IPlugAAX() = default;

}  // namespace iplug
