#include "Bitmap.h"

namespace iplug::igraphics {

BitmapHandle::BitmapHandle(const APIBitmap* bitmap, int nStates, bool framesAreHorizontal,
                           std::string name)
    : mAPIBitmap(bitmap),
      mN(nStates),
      mFramesAreHorizontal(framesAreHorizontal),
      mResourceName(std::move(name)) {
  if (!bitmap) return;
  // Units are pixels / factor, divided in single precision and truncated (187 px at 2 -> 93).
  const float factor = static_cast<float>(bitmap->GetScale());
  mW = static_cast<int>(static_cast<float>(bitmap->GetWidth()) / factor);
  mH = static_cast<int>(static_cast<float>(bitmap->GetHeight()) / factor);
}

}  // namespace iplug::igraphics
