#pragma once
// The eight cached control values of an instance in index order, the switches widened to double.

#include <array>

#include "plugin/KORVO.h"

namespace korvo_test {

inline std::array<double, kParamCount> CachedValues(const KORVO& plug) {
  return {plug.mVolume1.load(),
          plug.mVolume2.load(),
          plug.mMaster.load(),
          plug.mBass.load(),
          plug.mMid.load(),
          plug.mTreble.load(),
          static_cast<double>(plug.mModel.load()),
          static_cast<double>(plug.mEngaged.load())};
}

}  // namespace korvo_test
