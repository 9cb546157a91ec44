#pragma once
// The software drawing surface of the headless window: width x height pixels of 8 bits a channel
// (red, green, blue, alpha, straight alpha: the colour is not multiplied by alpha; a byte v stands
// for v / 255), 4 bytes a pixel, rows top to bottom: what a window shows and a PNG holds.
//
// Every operation works in pixels of the surface; pixel (x, y) is the square [x, x + 1) x
// [y, y + 1). Drawing composites source-over on premultiplied colour in single precision,
// dst = src + dst * (1 - src.alpha), where src is the premultiplied colour times its coverage of
// the pixel times the opacity (limited to 0..1; not finite counts as 0); the result is stored
// rounded to the nearest byte, once per operation and pixel: alpha round(255 a), colour
// round(255 c / a), all 0 where alpha rounds to 0. Shapes are anti-aliased by their exact area of
// cover of each pixel, accumulated in single precision over the shape's own bounds whatever the
// clip, so that a pixel comes out the same in any region that draws it (curves are
// flattened into chords no more than 1/20 pixel inside the arc). IColor components outside 0..255
// are limited to that range. Operations with coordinates that are not finite draw nothing.
//
// A canvas belongs to one thread at a time (the editor thread, which owns the window); it takes
// no lock. The results depend on the inputs alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FontStore.h"
#include "IGraphicsStructs.h"

namespace iplug::igraphics {

class Canvas {
 public:
  // 0 x 0 pixels.
  Canvas() = default;
  // Every pixel transparent black; sizes below 0 count as 0.
  Canvas(int width, int height);

  // A new size; the contents become transparent black and the clip is removed.
  void Resize(int width, int height);
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // The pixels: Width() * Height() * 4 bytes.
  const uint8_t* Pixels() const { return mPixels.data(); }
  // A copy of them (a test's or a screenshot's).
  std::vector<uint8_t> StraightRGBA() const { return mPixels; }
  // One pixel; transparent (0, 0, 0, 0) out of range.
  IColor PixelAt(int x, int y) const;

  // Limits every following drawing operation, Clear included, to the pixels whose centres lie
  // inside `clip` (pixels of the surface), intersected with the surface. ClearClip removes the
  // limit.
  void SetClip(const IRECT& clip);
  void ClearClip();

  // Sets every pixel within the clip to `color` (no compositing).
  void Clear(const IColor& color);

  // Draws the sub-rectangle (srcX, srcY, srcW, srcH) of `bitmap`, in its pixels, into `dest`
  // (pixels of the surface, any size and position); a sub-rectangle reaching outside the image is
  // cut to the image first. Each axis is resampled on its own: where it shrinks, a dest pixel is
  // the area average of the source it covers (a box filter); where it enlarges, the bilinear
  // blend of the two source pixels nearest its centre (pixel centres at i + 0.5), both on
  // premultiplied colour. A scale of 1 on whole pixels is an exact copy. Samples never reach
  // outside the sub-rectangle (its edge pixels are held), so neighbouring filmstrip frames never
  // bleed in. A dest pixel that `dest` covers in part takes that part as coverage.
  void DrawBitmap(const APIBitmap& bitmap, int srcX, int srcY, int srcW, int srcH,
                  const IRECT& dest, float opacity = 1.0f);

  void FillRect(const IRECT& r, const IColor& c, float opacity = 1.0f);
  // `r` with its corners rounded by quarter circles of cornerRadius (limited to half the shorter
  // side; 0 or less gives square corners).
  void FillRoundRect(const IRECT& r, const IColor& c, float cornerRadius, float opacity = 1.0f);
  // The outline of the rounded rectangle above, `thickness` pixels wide and centred on its edge:
  // the area between `r` padded by thickness / 2 (corner radius + thickness / 2, square corners
  // staying square) and `r` shrunk by thickness / 2 (corner radius - thickness / 2, at least 0).
  void DrawRoundRect(const IRECT& r, const IColor& c, float cornerRadius, float thickness,
                     float opacity = 1.0f);
  // The triangle through the three points, either winding.
  void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, const IColor& c,
                    float opacity = 1.0f);

  // The single line `text` (UTF-8) in `font` at pixel height sizePx in colour c, placed in `box`:
  // horizontally its pen start at box.L (Near), its width centred on box.MW() (Center), or its
  // end at box.R (Far); vertically its ascent line on box.T (Top), the middle between its ascent
  // and descent lines on box.MH() (Middle), or its descent line on box.B (Bottom). Glyphs are
  // rasterised at their sub-pixel positions. The text is not cut to the box. False (drawing
  // nothing) for a null font; true otherwise.
  bool DrawText(const Font* font, float sizePx, const IColor& c, const IRECT& box, EAlign align,
                EVAlign valign, const std::string& text, float opacity = 1.0f);

 private:
  struct Premul {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
  };
  // Closed contours in pixels of the surface (defined beside the rasteriser).
  struct Shape;

  static Premul ToPremul(const IColor& c);
  // src times k composited over pixel index i.
  void Blend(size_t i, const Premul& src, float k);
  // Fills the area that the shape's contours enclose (their signed areas summed, the magnitude
  // limited to 1: a contour wound against the others cuts a hole) by exact area coverage.
  void FillShape(const Shape& shape, const IColor& c, float opacity);

  int mWidth = 0;
  int mHeight = 0;
  // The clip in whole pixels, [mClipL, mClipR) x [mClipT, mClipB).
  int mClipL = 0;
  int mClipT = 0;
  int mClipR = 0;
  int mClipB = 0;
  std::vector<uint8_t> mPixels;  // 4 bytes a pixel, straight alpha
};

}  // namespace iplug::igraphics
