#pragma once
// The framework's plug-in base: names, version, identifiers, presets and the editor's
// configuration.

#include <cstdint>
#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IPlugConfig.h"
#include "IPlugStructs.h"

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
  // Whether the plug-in has an editor: only then does the framework open it in the host's view.
  bool HasUI() const { return mHasEditor; }
  bool GetHostResizeEnabled() const { return mHostCanResize; }

  // [host thread] State save: appends the plug-in's state to chunk; the framework's version
  // appends the parameter values only. Returns false when the state could not be written.
  virtual bool WriteStateChunk(ChunkBuffer& chunk) const { return SerializeParams(chunk); }
  // [host thread] State restore from startPos: returns the position after what was read, or -1.
  // The framework's version reads the parameter values only.
  virtual int ReadStateChunk(const ChunkBuffer& chunk, int startPos) {
    return UnserializeParams(chunk, startPos);
  }

  // Appends every parameter's current value as a float64, in index order.
  bool SerializeParams(ChunkBuffer& chunk) const;
  // Reads one float64 per parameter from startPos while the reads fit (a value that does not fit
  // gives 0.0 to that parameter and ends the loop), then runs NotifyAllParamsChanged. Returns the
  // position after the last value read, or -1.
  int UnserializeParams(const ChunkBuffer& chunk, int startPos);
  // The parameter-change entry for every parameter in index order (source kPresetRecall).
  void NotifyAllParamsChanged();

 private:
  std::string mEffectName;
  std::string mProductTitle;
  std::string mMakerName;
  int32_t mVersionNumber;
  int32_t mProductCode;
  int32_t mMakerCode;
  std::vector<std::string> mPresetNames;
  bool mHasEditor;
  bool mHostCanResize;
};

}  // namespace iplug
