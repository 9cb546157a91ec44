#pragma once
// Images of the graphics layer: the decoded image that an image cache owns (`APIBitmap`), and the
// handle that controls draw from (`BitmapHandle`), which names one such image with its unit size
// and filmstrip layout.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace iplug::igraphics {

// A decoded image: width x height pixels, 4 bytes each (red, green, blue, alpha, straight alpha),
// rows from top to bottom; `Scale` is the resolution factor it was stored at (pixels per editor
// unit). Owned by an image cache; immutable once made, so any thread may read it.
class APIBitmap {
 public:
  APIBitmap(int width, int height, int scale, std::vector<uint8_t> pixels)
      : mWidth(width), mHeight(height), mScale(scale), mPixels(std::move(pixels)) {}
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  // width * height * 4 bytes.
  const uint8_t* GetPixels() const { return mPixels.data(); }

 private:
  int mWidth;
  int mHeight;
  int mScale;
  std::vector<uint8_t> mPixels;
};

// What fetching an image gives: the image (not owned), its size in editor units (pixel size
// divided by the resolution factor in single precision, truncated), the number of filmstrip
// frames, whether they run left to right (else top to bottom), and the name asked for. An empty
// handle (no image, zero frames, zero size) stands for an image that was not found. Copies share
// the image and each holds its own copy of the name; a handle is valid while the cache that owns
// its image lives.
class BitmapHandle {
 public:
  BitmapHandle() = default;
  BitmapHandle(const APIBitmap* bitmap, int nStates, bool framesAreHorizontal, std::string name);
  BitmapHandle(const BitmapHandle&) = default;
  BitmapHandle& operator=(const BitmapHandle&) = default;
  BitmapHandle(BitmapHandle&&) = default;
  BitmapHandle& operator=(BitmapHandle&&) = default;
  // Releases this handle's copy of the name; the image stays with its cache.
  ~BitmapHandle() = default;

  bool IsValid() const { return mAPIBitmap != nullptr; }
  const APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  // Unit width and height of the whole image.
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  // One frame's size in units: the unit size along the frames' direction divided by N, truncated;
  // 0 for an empty handle.
  int FW() const { return (mN > 0 && mFramesAreHorizontal) ? mW / mN : mW; }
  int FH() const { return (mN > 0 && !mFramesAreHorizontal) ? mH / mN : mH; }
  // The resolution factor of the image found (0 for an empty handle).
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 0; }
  const std::string& GetResourceName() const { return mResourceName; }

 private:
  const APIBitmap* mAPIBitmap = nullptr;
  int mW = 0;
  int mH = 0;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

}  // namespace iplug::igraphics
