#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace iplug::igraphics {

namespace {

// The largest distance of a chord inside the arc it replaces, in pixels.
constexpr float kFlatness = 0.05f;
// Bitmap destinations and text positions beyond this many pixels from the origin are not drawn
// (their pixel indices could not be held in an int).
constexpr float kFarAway = 1.0e8f;

float ClampOpacity(float opacity) {
  return std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
}

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// i / 255 for every byte value.
struct ByteUnit {
  float v[256];
  constexpr ByteUnit() : v() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
  }
};
constexpr ByteUnit kByteUnit;

// The number of chords for a quarter circle of `radius` pixels that keeps every chord within
// kFlatness of the arc: the chord of angle theta lies r (1 - cos(theta / 2)) inside it.
int QuarterArcChords(float radius) {
  if (radius <= kFlatness) return 1;
  const double theta = 2.0 * std::acos(1.0 - static_cast<double>(kFlatness) / radius);
  const double chords = std::ceil((std::numbers::pi / 2.0) / theta);
  return static_cast<int>(std::clamp(chords, 1.0, 256.0));
}

// How one axis of a bitmap maps onto the surface: for each dest pixel d in [d0, d1), the part of
// it that the dest interval covers and its taps (source pixel, weight; the weights sum to 1).
struct AxisMap {
  int d0 = 0;
  int d1 = 0;
  std::vector<float> cover;
  std::vector<size_t> tapBegin;  // d1 - d0 + 1 entries
  std::vector<int> src;
  std::vector<float> weight;
};

// The dest interval [lo, hi) onto the source pixels [s0, s0 + n), within the clip [clipLo,
// clipHi). The scale is n / (hi - lo) source pixels per dest pixel: at 1 or more each dest pixel
// averages the source interval its covered part maps to, below 1 it blends the two source
// pixels nearest the centre of its covered part (edges held).
AxisMap MapAxis(double lo, double hi, int clipLo, int clipHi, int s0, int n) {
  AxisMap m;
  m.d0 = static_cast<int>(std::max<double>(clipLo, std::floor(lo)));
  m.d1 = static_cast<int>(std::min<double>(clipHi, std::ceil(hi)));
  if (m.d1 <= m.d0) {
    m.d1 = m.d0;
    m.tapBegin.push_back(0);
    return m;
  }
  const double scale = n / (hi - lo);
  const double sEnd = static_cast<double>(s0) + n;
  for (int d = m.d0; d < m.d1; ++d) {
    m.tapBegin.push_back(m.src.size());
    const double a = std::max<double>(d, lo), b = std::min<double>(d + 1.0, hi);
    m.cover.push_back(static_cast<float>(std::max(0.0, b - a)));
    if (scale >= 1.0) {
      const double u0 = std::clamp(s0 + (a - lo) * scale, static_cast<double>(s0), sEnd);
      const double u1 = std::clamp(s0 + (b - lo) * scale, static_cast<double>(s0), sEnd);
      const int first = std::min(static_cast<int>(std::floor(u0)), s0 + n - 1);
      if (!(u1 > u0)) {
        m.src.push_back(first);
        m.weight.push_back(1.0f);
        continue;
      }
      const int last = std::min(static_cast<int>(std::ceil(u1)), s0 + n);
      for (int i = first; i < last; ++i) {
        const double w = std::min<double>(u1, i + 1.0) - std::max<double>(u0, i);
        if (w <= 0.0) continue;
        m.src.push_back(i);
        m.weight.push_back(static_cast<float>(w / (u1 - u0)));
      }
    } else {
      const double u =
          std::clamp(s0 + (0.5 * (a + b) - lo) * scale - 0.5, static_cast<double>(s0), sEnd - 1.0);
      const int i0 = static_cast<int>(std::floor(u));
      const double f = u - i0;
      m.src.push_back(i0);
      m.weight.push_back(static_cast<float>(1.0 - f));
      if (f > 0.0) {
        m.src.push_back(i0 + 1);  // u < s0 + n - 1 here
        m.weight.push_back(static_cast<float>(f));
      }
    }
  }
  m.tapBegin.push_back(m.src.size());
  return m;
}

struct Point {
  float x;
  float y;
};
using Contour = std::vector<Point>;

// Signed-area accumulation over a block of w x h pixels (the font-rs method): each edge adds, to
// the cells of every row it crosses, the change in cover that it causes from that cell on, so
// that the running sum along a row is the signed area of the enclosed shape within each pixel.
// Rows are summed independently; a row of a closed shape sums to zero.
class AreaAccumulator {
 public:
  AreaAccumulator(int w, int h) : mW(w), mH(h), mStride(static_cast<size_t>(w) + 2) {
    mCells.assign(mStride * static_cast<size_t>(h), 0.0f);
  }

  // The edge a -> b in block coordinates, anywhere: the parts above and below the block are
  // dropped (they change no row inside it), the parts left and right of it are moved onto its
  // left edge (where their cover still counts for the whole row) or its right edge (where it
  // counts for none of it).
  void AddEdge(Point a, Point b) {
    if (a.y == b.y) return;
    const float dy = b.y - a.y;
    const float tTop = (0.0f - a.y) / dy, tBottom = (static_cast<float>(mH) - a.y) / dy;
    const float t0 = std::max(0.0f, std::min(tTop, tBottom));
    const float t1 = std::min(1.0f, std::max(tTop, tBottom));
    if (!(t1 > t0)) return;
    const Point p = At(a, b, t0), q = At(a, b, t1);

    // The pieces split where the edge crosses x = 0 and x = w, in the order along the edge.
    float ts[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    int count = 1;
    const float dx = q.x - p.x;
    if (dx != 0.0f) {
      for (const float border : {0.0f, static_cast<float>(mW)}) {
        const float t = (border - p.x) / dx;
        if (t > 0.0f && t < 1.0f) ts[count++] = t;
      }
    }
    if (count == 3 && ts[2] < ts[1]) std::swap(ts[1], ts[2]);
    ts[count++] = 1.0f;
    for (int k = 0; k + 1 < count; ++k) {
      if (!(ts[k + 1] > ts[k])) continue;
      Accumulate(Clamped(At(p, q, ts[k])), Clamped(At(p, q, ts[k + 1])));
    }
  }

  // The cells of row y: their running sum is each pixel's signed cover.
  const float* Row(int y) const { return &mCells[static_cast<size_t>(y) * mStride]; }

 private:
  static Point At(Point a, Point b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  Point Clamped(Point p) const {
    return Point{std::clamp(p.x, 0.0f, static_cast<float>(mW)),
                 std::clamp(p.y, 0.0f, static_cast<float>(mH))};
  }

  // The edge p0 -> p1, both inside [0, w] x [0, h].
  void Accumulate(Point p0, Point p1) {
    if (p0.y == p1.y) return;
    float dir = 1.0f;
    if (p0.y > p1.y) {
      std::swap(p0, p1);
      dir = -1.0f;
    }
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    const int yBegin = static_cast<int>(p0.y);
    const int yEnd = std::min(mH, static_cast<int>(std::ceil(p1.y)));
    const float wMax = static_cast<float>(mW);
    for (int y = yBegin; y < yEnd; ++y) {
      float* row = &mCells[static_cast<size_t>(y) * mStride];
      const float dy =
          std::min(static_cast<float>(y + 1), p1.y) - std::max(static_cast<float>(y), p0.y);
      const float xNext = std::clamp(x + dxdy * dy, 0.0f, wMax);
      const float d = dy * dir;
      const float x0 = std::min(x, xNext), x1 = std::max(x, xNext);
      const float x0Floor = std::floor(x0);
      const int x0i = static_cast<int>(x0Floor);
      const float x1Ceil = std::ceil(x1);
      const int x1i = static_cast<int>(x1Ceil);
      if (x1i <= x0i + 1) {
        // Within one cell: the cover left of the mean x goes to it, the rest to the next.
        const float xmf = 0.5f * (x + xNext) - x0Floor;
        row[x0i] += d - d * xmf;
        row[x0i + 1] += d * xmf;
      } else {
        // Across cells: the trapezoid areas of the first and last cells, s per cell between.
        const float s = 1.0f / (x1 - x0);
        const float x0f = x0 - x0Floor;
        const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
        const float x1f = x1 - x1Ceil + 1.0f;
        const float am = 0.5f * s * x1f * x1f;
        row[x0i] += d * a0;
        if (x1i == x0i + 2) {
          row[x0i + 1] += d * (1.0f - a0 - am);
        } else {
          const float a1 = s * (1.5f - x0f);
          row[x0i + 1] += d * (a1 - a0);
          for (int xi = x0i + 2; xi < x1i - 1; ++xi) row[xi] += d * s;
          const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
          row[x1i - 1] += d * (1.0f - a2 - am);
        }
        row[x1i] += d * am;
      }
      x = xNext;
    }
  }

  int mW;
  int mH;
  size_t mStride;  // w + 2: an edge on the right border writes up to cell w + 1
  std::vector<float> mCells;
};

// The closed contour of the rectangle [l, r) x [t, b) with corners rounded by `radius`
// (limited to half the shorter side), clockwise on the screen (y down).
Contour RoundRectContour(float l, float t, float r, float b, float radius) {
  const float rad = std::clamp(radius, 0.0f, 0.5f * std::min(r - l, b - t));
  if (!(rad > 0.0f)) return {{l, t}, {r, t}, {r, b}, {l, b}};
  const int chords = QuarterArcChords(rad);
  // Each corner's centre and the angle its arc starts at, in half turns (y down).
  const struct {
    float cx, cy, startAngle;
  } corners[] = {{r - rad, t + rad, -0.5f},
                 {r - rad, b - rad, 0.0f},
                 {l + rad, b - rad, 0.5f},
                 {l + rad, t + rad, 1.0f}};
  Contour contour;
  contour.reserve(4 * (static_cast<size_t>(chords) + 1));
  for (const auto& corner : corners) {
    for (int k = 0; k <= chords; ++k) {
      const double angle =
          std::numbers::pi * (corner.startAngle + 0.5 * static_cast<double>(k) / chords);
      contour.push_back({corner.cx + rad * static_cast<float>(std::cos(angle)),
                         corner.cy + rad * static_cast<float>(std::sin(angle))});
    }
  }
  return contour;
}

}  // namespace

struct Canvas::Shape {
  std::vector<Contour> contours;
};

Canvas::Canvas(int width, int height) {
  Resize(width, height);
}

void Canvas::Resize(int width, int height) {
  mWidth = std::max(width, 0);
  mHeight = std::max(height, 0);
  mPixels.assign(static_cast<size_t>(mWidth) * mHeight * 4, 0);
  ClearClip();
}

IColor Canvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return COLOR_TRANSPARENT;
  const uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
  return IColor(p[3], p[0], p[1], p[2]);
}

void Canvas::SetClip(const IRECT& clip) {
  // Pixel x is inside when L <= x + 0.5 < R, that is ceil(L - 0.5) <= x < ceil(R - 0.5).
  const auto edge = [](float v, int size) {
    return static_cast<int>(std::clamp(std::ceil(v - 0.5f), 0.0f, static_cast<float>(size)));
  };
  if (std::isnan(clip.L) || std::isnan(clip.T) || std::isnan(clip.R) || std::isnan(clip.B)) {
    mClipL = mClipT = mClipR = mClipB = 0;
    return;
  }
  mClipL = edge(clip.L, mWidth);
  mClipR = std::max(mClipL, edge(clip.R, mWidth));
  mClipT = edge(clip.T, mHeight);
  mClipB = std::max(mClipT, edge(clip.B, mHeight));
}

void Canvas::ClearClip() {
  mClipL = mClipT = 0;
  mClipR = mWidth;
  mClipB = mHeight;
}

Canvas::Premul Canvas::ToPremul(const IColor& c) {
  const float a = kByteUnit.v[std::clamp(c.A, 0, 255)];
  return Premul{kByteUnit.v[std::clamp(c.R, 0, 255)] * a, kByteUnit.v[std::clamp(c.G, 0, 255)] * a,
                kByteUnit.v[std::clamp(c.B, 0, 255)] * a, a};
}

// Over an opaque pixel the result is opaque (src.alpha k + 1 - src.alpha k) and its colour needs
// no division; elsewhere the premultiplied result is divided by its alpha.
[[gnu::always_inline]] inline void Canvas::Blend(size_t i, const Premul& src, float k) {
  uint8_t* p = &mPixels[i * 4];
  const float* unit = kByteUnit.v;
  const float srcA = src.a * k;
  if (p[3] == 255) {
    const float keep = 1.0f - srcA;
    p[0] = ToByte(src.r * k + unit[p[0]] * keep);
    p[1] = ToByte(src.g * k + unit[p[1]] * keep);
    p[2] = ToByte(src.b * k + unit[p[2]] * keep);
    return;
  }
  // What is left of the dst: its alpha times 1 - src.alpha; its premultiplied colour is the
  // stored colour times its alpha.
  const float keep = unit[p[3]] * (1.0f - srcA);
  const float a = srcA + keep;
  const uint8_t alpha = ToByte(a);
  if (alpha == 0) {
    p[0] = p[1] = p[2] = p[3] = 0;
    return;
  }
  const float unpremultiply = a == 1.0f ? 1.0f : 1.0f / a;
  p[0] = ToByte((src.r * k + unit[p[0]] * keep) * unpremultiply);
  p[1] = ToByte((src.g * k + unit[p[1]] * keep) * unpremultiply);
  p[2] = ToByte((src.b * k + unit[p[2]] * keep) * unpremultiply);
  p[3] = alpha;
}

void Canvas::Clear(const IColor& color) {
  const uint8_t alpha = static_cast<uint8_t>(std::clamp(color.A, 0, 255));
  const auto byte = [&](int v) -> uint8_t {
    return alpha ? static_cast<uint8_t>(std::clamp(v, 0, 255)) : 0;
  };
  const uint8_t bytes[4] = {byte(color.R), byte(color.G), byte(color.B), alpha};
  for (int y = mClipT; y < mClipB; ++y) {
    uint8_t* p = &mPixels[(static_cast<size_t>(y) * mWidth + mClipL) * 4];
    for (int x = mClipL; x < mClipR; ++x, p += 4) std::copy(bytes, bytes + 4, p);
  }
}

void Canvas::FillShape(const Shape& shape, const IColor& c, float opacity) {
  const float k = ClampOpacity(opacity);
  if (k <= 0.0f) return;
  float minX = kFarAway, minY = kFarAway, maxX = -kFarAway, maxY = -kFarAway;
  for (const Contour& contour : shape.contours) {
    for (const Point& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // The cover is accumulated over the shape's bounds on the surface whatever the clip, so that
  // a pixel's value does not depend on the region it is drawn in; only the clip is composited.
  const float l = std::max(0.0f, std::floor(minX));
  const float r = std::min(static_cast<float>(mWidth), std::ceil(maxX));
  const float t = std::max(0.0f, std::floor(minY));
  const float b = std::min(static_cast<float>(mHeight), std::ceil(maxY));
  if (!(r > l && b > t)) return;
  const int x0 = static_cast<int>(l), y0 = static_cast<int>(t);
  const int w = static_cast<int>(r) - x0, h = static_cast<int>(b) - y0;
  const int colBegin = std::max(mClipL - x0, 0), colEnd = std::min(mClipR - x0, w);
  const int rowBegin = std::max(mClipT - y0, 0), rowEnd = std::min(mClipB - y0, h);
  if (colBegin >= colEnd || rowBegin >= rowEnd) return;

  AreaAccumulator area(w, h);
  for (const Contour& contour : shape.contours) {
    for (size_t i = 0; i < contour.size(); ++i) {
      const Point& a = contour[i];
      const Point& e = contour[(i + 1) % contour.size()];
      area.AddEdge({a.x - static_cast<float>(x0), a.y - static_cast<float>(y0)},
                   {e.x - static_cast<float>(x0), e.y - static_cast<float>(y0)});
    }
  }
  const Premul src = ToPremul(c);
  for (int y = rowBegin; y < rowEnd; ++y) {
    const float* row = area.Row(y);
    const size_t base = static_cast<size_t>(y0 + y) * mWidth + x0;
    float sum = 0.0f;
    for (int x = 0; x < colBegin; ++x) sum += row[x];
    for (int x = colBegin; x < colEnd; ++x) {
      sum += row[x];
      const float cover = std::min(1.0f, std::fabs(sum));
      if (cover > 0.0f) Blend(base + x, src, cover * k);
    }
  }
}

void Canvas::FillRect(const IRECT& r, const IColor& c, float opacity) {
  if (r.Empty()) return;
  FillShape({{{{r.L, r.T}, {r.R, r.T}, {r.R, r.B}, {r.L, r.B}}}}, c, opacity);
}

void Canvas::FillRoundRect(const IRECT& r, const IColor& c, float cornerRadius, float opacity) {
  if (r.Empty() || std::isnan(cornerRadius)) return;
  FillShape({{RoundRectContour(r.L, r.T, r.R, r.B, cornerRadius)}}, c, opacity);
}

void Canvas::DrawRoundRect(const IRECT& r, const IColor& c, float cornerRadius, float thickness,
                           float opacity) {
  if (!(thickness > 0.0f) || std::isnan(cornerRadius) || r.W() < 0.0f || r.H() < 0.0f) return;
  const float half = 0.5f * thickness;
  const bool rounded = cornerRadius > 0.0f;
  Shape ring;
  ring.contours.push_back(RoundRectContour(r.L - half, r.T - half, r.R + half, r.B + half,
                                           rounded ? cornerRadius + half : 0.0f));
  const IRECT inner = r.GetPadded(-half);
  if (!inner.Empty()) {
    // Wound the other way, so that its area is taken away from the outer one.
    Contour hole =
        RoundRectContour(inner.L, inner.T, inner.R, inner.B, std::max(cornerRadius - half, 0.0f));
    std::reverse(hole.begin(), hole.end());
    ring.contours.push_back(std::move(hole));
  }
  FillShape(ring, c, opacity);
}

void Canvas::FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                          const IColor& c, float opacity) {
  FillShape({{{{x1, y1}, {x2, y2}, {x3, y3}}}}, c, opacity);
}

void Canvas::DrawBitmap(const APIBitmap& bitmap, int srcX, int srcY, int srcW, int srcH,
                        const IRECT& dest, float opacity) {
  const float k = ClampOpacity(opacity);
  if (k <= 0.0f || !bitmap.GetPixels()) return;
  // The sub-rectangle cut to the image, in 64 bits so that no sum overflows.
  const auto cut = [](int start, int length, int size, int& lo, int& n) {
    const int64_t a = std::max<int64_t>(start, 0);
    const int64_t b = std::min<int64_t>(int64_t{start} + std::max(length, 0), size);
    lo = static_cast<int>(a);
    n = static_cast<int>(std::max<int64_t>(b - a, 0));
  };
  int sx = 0, sw = 0, sy = 0, sh = 0;
  cut(srcX, srcW, bitmap.GetWidth(), sx, sw);
  cut(srcY, srcH, bitmap.GetHeight(), sy, sh);
  if (sw == 0 || sh == 0) return;
  for (const float v : {dest.L, dest.T, dest.R, dest.B}) {
    if (!(std::fabs(v) < kFarAway)) return;
  }
  if (dest.Empty()) return;

  const AxisMap xs = MapAxis(dest.L, dest.R, mClipL, mClipR, sx, sw);
  const AxisMap ys = MapAxis(dest.T, dest.B, mClipT, mClipB, sy, sh);
  const int spanW = xs.d1 - xs.d0, spanH = ys.d1 - ys.d0;
  if (spanW == 0 || spanH == 0) return;

  // The filter is separable: each source row is first resampled across (its premultiplied colour
  // at every dest column), then a dest row is the weighted sum of the rows its taps name. A few
  // resampled rows are kept, since neighbouring dest rows share source rows (all of them do when
  // enlarging).
  size_t rowTaps = 1;
  for (int j = 0; j < spanH; ++j) rowTaps = std::max(rowTaps, ys.tapBegin[j + 1] - ys.tapBegin[j]);
  const size_t slots = std::min<size_t>(rowTaps + 1, 4);
  std::vector<Premul> lines(slots * static_cast<size_t>(spanW));
  std::vector<int> lineRow(slots, -1);
  std::vector<Premul> sum(static_cast<size_t>(spanW));
  const uint8_t* pixels = bitmap.GetPixels();
  const size_t srcStride = static_cast<size_t>(bitmap.GetWidth()) * 4;
  const float* unit = kByteUnit.v;
  const auto resampledRow = [&](int srcRow) -> const Premul* {
    const size_t slot = static_cast<size_t>(srcRow) % slots;
    Premul* line = &lines[slot * static_cast<size_t>(spanW)];
    if (lineRow[slot] == srcRow) return line;
    lineRow[slot] = srcRow;
    const uint8_t* row = pixels + static_cast<size_t>(srcRow) * srcStride;
    for (int i = 0; i < spanW; ++i) {
      Premul acc;
      for (size_t tx = xs.tapBegin[i]; tx < xs.tapBegin[i + 1]; ++tx) {
        const uint8_t* p = row + static_cast<size_t>(xs.src[tx]) * 4;
        const float w = xs.weight[tx];
        const float a = unit[p[3]];
        acc.r += w * (unit[p[0]] * a);
        acc.g += w * (unit[p[1]] * a);
        acc.b += w * (unit[p[2]] * a);
        acc.a += w * a;
      }
      line[i] = acc;
    }
    return line;
  };

  for (int j = 0; j < spanH; ++j) {
    const float coverY = ys.cover[j];
    if (coverY <= 0.0f) continue;
    std::fill(sum.begin(), sum.end(), Premul{});
    for (size_t ty = ys.tapBegin[j]; ty < ys.tapBegin[j + 1]; ++ty) {
      const Premul* line = resampledRow(ys.src[ty]);
      const float w = ys.weight[ty];
      for (int i = 0; i < spanW; ++i) {
        sum[i].r += w * line[i].r;
        sum[i].g += w * line[i].g;
        sum[i].b += w * line[i].b;
        sum[i].a += w * line[i].a;
      }
    }
    const size_t base = static_cast<size_t>(ys.d0 + j) * mWidth + static_cast<size_t>(xs.d0);
    for (int i = 0; i < spanW; ++i) {
      const float cover = xs.cover[i] * coverY;
      if (cover > 0.0f) Blend(base + static_cast<size_t>(i), sum[i], cover * k);
    }
  }
}

bool Canvas::DrawText(const Font* font, float sizePx, const IColor& c, const IRECT& box,
                      EAlign align, EVAlign valign, const std::string& text, float opacity) {
  if (!font) return false;
  const float k = ClampOpacity(opacity);
  if (k <= 0.0f || !(std::isfinite(sizePx) && sizePx > 0.0f)) return true;
  for (const float v : {box.L, box.T, box.R, box.B}) {
    if (!(std::fabs(v) < kFarAway)) return true;
  }
  float width = 0.0f;
  const std::vector<Font::PlacedGlyph> glyphs = font->Layout(text, sizePx, &width);
  const float start = align == EAlign::Near     ? box.L
                      : align == EAlign::Center ? box.MW() - 0.5f * width
                                                : box.R - width;
  const float ascent = font->Ascent(sizePx), descent = font->Descent(sizePx);
  const float baseline = valign == EVAlign::Top      ? box.T + ascent
                         : valign == EVAlign::Middle ? box.MH() + 0.5f * (ascent + descent)
                                                     : box.B + descent;
  if (!(std::fabs(baseline) < kFarAway)) return true;
  const float baseFloor = std::floor(baseline);
  const int originY = static_cast<int>(baseFloor);
  const float shiftY = baseline - baseFloor;
  const Premul src = ToPremul(c);
  for (const Font::PlacedGlyph& g : glyphs) {
    const float x = start + g.x;
    if (!(std::fabs(x) < kFarAway)) continue;
    const float xFloor = std::floor(x);
    const Font::GlyphMask mask = font->Rasterize(g.glyph, sizePx, x - xFloor, shiftY);
    const int left = static_cast<int>(xFloor) + mask.left, top = originY + mask.top;
    const int colBegin = std::max(mClipL - left, 0), colEnd = std::min(mClipR - left, mask.width);
    const int rowBegin = std::max(mClipT - top, 0), rowEnd = std::min(mClipB - top, mask.height);
    for (int my = rowBegin; my < rowEnd; ++my) {
      const uint8_t* coverage = &mask.coverage[static_cast<size_t>(my) * mask.width];
      const size_t base = static_cast<size_t>(top + my) * mWidth + left;
      for (int mx = colBegin; mx < colEnd; ++mx) {
        if (coverage[mx]) Blend(base + mx, src, kByteUnit.v[coverage[mx]] * k);
      }
    }
  }
  return true;
}

}  // namespace iplug::igraphics
