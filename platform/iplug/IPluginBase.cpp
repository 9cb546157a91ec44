/*
 * Implements the plug-in base's construction and its default state format. Names are cut to leave
 * room for a terminator within kMaxNameLen, and each preset slot gets a placeholder name.
 * Parameter values travel through a ChunkBuffer as consecutive float64 values in index order, and
 * reading them ends with a preset-recall notification for every parameter.
 */
#include "IPluginBase.h"

namespace iplug {

namespace {
std::string KeptName(const char* text) {
  std::string name = text ? text : "";
  // A null text gives an empty name, and at most kMaxNameLen - 1 characters are kept.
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
      mMakerCode(config.mMakerCode),
      mHasEditor(config.mHasEditor),
      mHostCanResize(config.mHostCanResize) {
  for (int i = 0; i < config.mPresetCount; ++i) mPresetNames.emplace_back("empty");
  SetEditorSize(config.mEditorWidth, config.mEditorHeight);
  SetSizeConstraints(config.mMinEditorWidth, config.mMaxEditorWidth, config.mMinEditorHeight,
                     config.mMaxEditorHeight);
}

std::string IPluginBase::VersionText() const {
  // Bits 16 and up give the first part, bits 8 to 15 the second and bits 0 to 7 the third, so
  // 0x00010203 gives "1.2.3".
  const uint32_t v = static_cast<uint32_t>(mVersionNumber);
  return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
         std::to_string(v & 0xFF);
}

bool IPluginBase::SerializeParams(ChunkBuffer& chunk) const {
  for (int i = 0; i < NParams(); ++i) {
    const double v = ParamAt(i)->CurrentValue();
    chunk.Put(&v);
  }
  return true;
}

int IPluginBase::UnserializeParams(const ChunkBuffer& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double v = 0.0;
    // A failed read leaves v at 0.0, which the parameter still receives; pos becomes -1, which
    // ends the loop.
    pos = chunk.Get(&v, pos);
    ParamAt(i)->Set(v);
  }
  NotifyAllParamsChanged();
  return pos;
}

void IPluginBase::NotifyAllParamsChanged() {
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, kPresetRecall, -1);
}

}  // namespace iplug
