#include "IPlugAPIBase.h"

#include <cmath>
#include <cstring>

namespace iplug {

bool IPlugAPIBase::MatchesStateChunk(const uint8_t* storedPayload, int startPos) const {
  for (int i = 0; i < NParams(); ++i) {
    double stored = 0.0;
    std::memcpy(&stored, storedPayload + startPos + 8 * i, sizeof stored);
    const float diff = std::fabs(static_cast<float>(ParamAt(i)->CurrentValue()) -
                                 static_cast<float>(stored));
    if (!(static_cast<double>(diff) < 1e-05)) return false;
  }
  return true;
}

}  // namespace iplug
