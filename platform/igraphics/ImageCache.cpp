/*
 * Resolves an image name to a PNG resource at the best resolution factor and keeps each decoded
 * image in the cache's map. FetchBitmap walks the factors from ResolutionFactorsToTry and builds
 * candidate names with NameAtResolutionFactor. It decodes a found resource with stb_image only
 * when the map has no entry for that resource and factor.
 */
#include "ImageCache.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

std::vector<int> ResolutionFactorsToTry(float screenScale, int targetScale) {
  int target = targetScale;
  // A screen scale of 1.5 with target 0 gives 2, so the order is 2, 3, 4, 1. A target of 7 is
  // clamped to 4, giving 4, 3, 2, 1.
  if (target == 0) target = static_cast<int>(std::ceil(screenScale));
  target = std::clamp(target, 1, kMaxResolutionFactor);
  std::vector<int> factors;
  for (int f = target; f <= kMaxResolutionFactor; ++f) factors.push_back(f);
  for (int f = target - 1; f >= 1; --f) factors.push_back(f);
  return factors;
}

std::string NameAtResolutionFactor(const std::string& name, int factor) {
  const std::string suffix = "@" + std::to_string(factor) + "x";
  const std::string::size_type dot = name.rfind('.');
  // With no dot, "Knob" and 3 give "Knob@3x".
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

namespace {

// The decoded RGBA image of a PNG resource, or null when its bytes are no decodable PNG.
std::unique_ptr<APIBitmap> Decode(HMODULE module, HRSRC resource, int factor) {
  const DWORD size = SizeofResource(module, resource);
  const auto* bytes = static_cast<const stbi_uc*>(LockResource(LoadResource(module, resource)));
  // stb_image takes the length as an int, so larger resources are refused.
  if (!bytes || size == 0 || size > 0x7fffffffu) return nullptr;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_unique<APIBitmap>(width, height, factor, std::move(rgba));
}

}  // namespace

BitmapHandle ImageCache::FetchBitmap(HMODULE module, float screenScale, const std::string& name,
                                     int nStates, bool framesAreHorizontal, int targetScale) {
  const std::lock_guard<std::mutex> lock(mMutex);
  for (const int factor : ResolutionFactorsToTry(screenScale, targetScale)) {
    std::vector<std::string> candidates;
    if (factor == 1) candidates.push_back(name);
    candidates.push_back(NameAtResolutionFactor(name, factor));
    for (const std::string& candidate : candidates) {
      const HRSRC resource = FindResourceA(module, candidate.c_str(), "PNG");
      if (!resource) continue;
      // operator[] creates an empty slot when the resource and factor pair is new.
      std::unique_ptr<APIBitmap>& bitmap = mBitmaps[Key(resource, factor)];
      if (!bitmap) bitmap = Decode(module, resource, factor);
      if (!bitmap) {
        // A failed decode leaves no empty entry, so Count stays accurate and a later fetch
        // retries. The fetch ends here without trying further names or factors.
        mBitmaps.erase(Key(resource, factor));
        return {};
      }
      // The handle points at the image owned by this cache and stays usable while the cache lives.
      return BitmapHandle(bitmap.get(), std::max(nStates, 1), framesAreHorizontal, name);
    }
  }
  return {};
}

int ImageCache::Count() const {
  const std::lock_guard<std::mutex> lock(mMutex);
  return static_cast<int>(mBitmaps.size());
}

}  // namespace iplug::igraphics
