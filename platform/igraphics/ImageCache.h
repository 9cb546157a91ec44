#pragma once
// Fetching images from a module's embedded resources, and the cache that owns what was decoded.
//
// A fetch of "NAME.ext" looks for resources of type PNG named "NAME@<f>x.ext" for resolution
// factors f from 1 to kMaxResolutionFactor, and "NAME.ext" unchanged as the factor-1 image. The
// factors are tried in this order, the first found wins:
//   t, t + 1, ..., 4, then t - 1, ..., 1
// where t is the target scale when one is given, else the smallest whole number not below the
// screen scale, limited to 1..4. Higher factors come before lower ones, as shrinking a sharper
// image loses less than enlarging a coarser one. At factor 1 the unchanged name is tried before
// "NAME@1x.ext". Resource names are compared without regard to case (by the module's lookup).

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "windows.h"

namespace iplug::igraphics {

inline constexpr int kMaxResolutionFactor = 4;

// The resolution factors to try, in order (see above). `targetScale` 0 means the screen scale.
// Any thread.
std::vector<int> ResolutionFactorsToTry(float screenScale, int targetScale);

// `name` with "@<factor>x" inserted before its extension (the part from the last '.'), or
// appended when it has none: "BG.png", 2 -> "BG@2x.png". Any thread.
std::string NameAtResolutionFactor(const std::string& name, int factor);

// The decoded images of one graphics object. Each resource is decoded once per cache and per
// factor it was found at; the images live until the cache is destroyed. Every member takes the
// cache's lock, so any thread may fetch (the editor thread does).
class ImageCache {
 public:
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The image `name` among the PNG resources of `module`, at the first factor found (see above),
  // decoded to RGBA unless this cache already holds it. `nStates` is the filmstrip's frame count
  // (below 1 counts as 1). An empty handle when no candidate name is found or the resource is not
  // a decodable PNG.
  BitmapHandle FetchBitmap(HMODULE module, float screenScale, const std::string& name,
                           int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);

  // Number of decoded images held.
  int Count() const;

 private:
  // The resource found and the factor it stands for.
  using Key = std::pair<HRSRC, int>;

  mutable std::mutex mMutex;
  std::map<Key, std::unique_ptr<APIBitmap>> mBitmaps;
};

}  // namespace iplug::igraphics
