#include "IPluginBase.h"

namespace iplug {

namespace {
std::string KeptName(const char* text) {
  std::string name = text ? text : "";
  if (name.size() > static_cast<size_t>(kMaxNameLen - 1)) name.resize(kMaxNameLen - 1);
  return name;
}
}  // namespace

IPluginBase::IPluginBase(int nParams, const PluginConfig& config)
    : igraphics::IGEditorDelegate(nParams),
      mEffectName(KeptName(config.mEffectName)),
      mProductTitle(KeptName(config.mProductTitle)),
      mMakerName(KeptName(config.mMakerName)),
      mVersionNumber(config.mVersionNumber),
      mProductCode(config.mProductCode),
      mMakerCode(config.mMakerCode) {
  for (int i = 0; i < config.mPresetCount; ++i) mPresetNames.emplace_back("empty");
}

std::string IPluginBase::VersionText() const {
  const uint32_t v = static_cast<uint32_t>(mVersionNumber);
  return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
         std::to_string(v & 0xFF);
}

}  // namespace iplug
