#pragma once
// The framework's plug-in base: names, version, identifiers and presets.

#include <cstdint>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IPlugConfig.h"

namespace iplug {

class IPluginBase : public igraphics::IGEditorDelegate {
 public:
  IPluginBase(int nParams, const PluginConfig& config);

  const std::string& EffectName() const { return mEffectName; }
  const std::string& ProductTitle() const { return mProductTitle; }
  const std::string& MakerName() const { return mMakerName; }
  int32_t VersionNumber() const { return mVersionNumber; }
  // "major.minor.third" from the packed version number.
  std::string VersionText() const;
  int32_t ProductCode() const { return mProductCode; }
  int32_t MakerCode() const { return mMakerCode; }
  const std::vector<std::string>& PresetNames() const { return mPresetNames; }

 private:
  std::string mEffectName;
  std::string mProductTitle;
  std::string mMakerName;
  int32_t mVersionNumber;
  int32_t mProductCode;
  int32_t mMakerCode;
  std::vector<std::string> mPresetNames;
};

}  // namespace iplug
