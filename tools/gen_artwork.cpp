// Draws the editor's images into resources/ (build and run it with tools/gen_artwork.sh).
//
//   BG@2x.png      1200 x 1200, 1 frame, opaque: the pedal face
//   KNOB@2x.png    212 x 12932, 61 frames of 212 x 212: the knob, transparent outside its rim
//   SW@2x.png      187 x 392, 2 frames of 187 x 196: every pixel fully transparent
//   SW2@2x.png     120 x 72, 2 frames of 120 x 36: the name plate, unlit and lit
//   BUTTON@2x.png  164 x 920, 4 frames of 164 x 230: the model button, label k lit in frame k
//
// Frames are stacked top to bottom. Every image is drawn at 2 pixels per editor unit; all
// geometry below is in editor units (the face is 600 x 600, y grows downward), heights too.
//
// Method: each element is a closed-form shape (signed distance, negative inside) with a height
// profile. A pixel is the average of 3 x 3 samples; each sample takes its material from the
// element it hits and its normal from central differences of the height field, and is lit by one
// key light from the upper left (Blinn-Phong, plus a small studio environment for the metals).
// Shadows march the height field towards the light once per pixel. Text is the Roboto outline
// from resources/Roboto-Regular.ttf, flattened to line segments and used as a signed distance.
// Shading runs in linear light and is stored as 8-bit sRGB with straight alpha. Noise comes from
// integer hashes, so the output depends only on this file and the font.
//
// Usage: gen_artwork REPO_ROOT   (reads REPO_ROOT/resources/Roboto-Regular.ttf, writes the PNGs
// beside it; with GEN_ARTWORK_ONLY=BG, KNOB, SW, SW2 or BUTTON in the environment, only that one).

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPxPerUnit = 2;
constexpr int kSuper = 3;  // samples per pixel along each axis

// ---------------------------------------------------------------------------------------------
// Small maths

struct V2 {
  double x, y;
};
struct V3 {
  double x, y, z;
};

V2 operator+(V2 a, V2 b) {
  return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b) {
  return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, double s) {
  return {a.x * s, a.y * s};
}
double Dot(V2 a, V2 b) {
  return a.x * b.x + a.y * b.y;
}
double Len(V2 a) {
  return std::sqrt(Dot(a, a));
}

V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
double Dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Norm(V3 a) {
  return a * (1.0 / std::sqrt(Dot(a, a)));
}

double Clamp01(double x) {
  return std::min(1.0, std::max(0.0, x));
}
double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}
V3 Mix(V3 a, V3 b, double t) {
  return a + (b - a) * t;
}
double Smooth(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
constexpr double Sq(double x) {
  return x * x;
}

// Polynomial smooth maximum: equals max(a, b) when they differ by more than k, and rounds the
// crease between them within k.
double SmoothMax(double a, double b, double k) {
  const double h = Clamp01(0.5 + 0.5 * (a - b) / k);
  return Mix(b, a, h) + k * h * (1.0 - h);
}

// Coverage of a sample by a shape at signed distance d (units): a ramp one sample wide.
double Cover(double d) {
  return Clamp01(0.5 - d * kPxPerUnit * kSuper);
}

// Signed distances (units, negative inside).
double SdCircle(V2 p, V2 c, double r) {
  return Len(p - c) - r;
}

double SdRoundRect(V2 p, double l, double t, double r, double b, double radius) {
  const double hx = 0.5 * (r - l) - radius, hy = 0.5 * (b - t) - radius;
  const double qx = std::abs(p.x - 0.5 * (l + r)) - hx, qy = std::abs(p.y - 0.5 * (t + b)) - hy;
  return Len({std::max(qx, 0.0), std::max(qy, 0.0)}) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Distance from p to the segment a-b, less the half width w (a capsule).
double SdCapsule(V2 p, V2 a, V2 b, double w) {
  const V2 ab = b - a, ap = p - a;
  const double t = Clamp01(Dot(ap, ab) / Dot(ab, ab));
  return Len(ap - ab * t) - w;
}

// Regular hexagon with flats at top and bottom, inradius ri, corners rounded by rr.
double SdHexagon(V2 p, V2 c, double ri, double rr) {
  const double kx = -0.8660254037844386, ky = 0.5, kz = 0.5773502691896258;
  double x = std::abs(p.y - c.y), y = std::abs(p.x - c.x);
  const double m = 2.0 * std::min(kx * x + ky * y, 0.0);
  x -= m * kx;
  y -= m * ky;
  const double rin = ri - rr;
  x -= std::clamp(x, -kz * rin, kz * rin);
  y -= rin;
  return Len({x, y}) * (y < 0 ? -1.0 : 1.0) - rr;
}

// ---------------------------------------------------------------------------------------------
// Colour: linear light, premultiplied alpha while drawing.

V3 Hex(uint32_t rgb) {
  auto lin = [](uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return {lin(rgb >> 16 & 255), lin(rgb >> 8 & 255), lin(rgb & 255)};
}

uint8_t Encode(double linear) {
  const double c = Clamp01(linear);
  const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(s * 255.0));
}

struct Px {
  V3 c{0, 0, 0};  // premultiplied
  double a = 0;
};

Px Opaque(V3 c) {
  return {c, 1.0};
}

// ---------------------------------------------------------------------------------------------
// Noise from integer hashes.

double Lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h / 4294967295.0;
}

// Smooth value noise in 0..1 with one lattice cell per unit of (x, y).
double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double u = fade(x - fx), v = fade(y - fy);
  return Mix(Mix(Lattice(ix, iy, seed), Lattice(ix + 1, iy, seed), u),
             Mix(Lattice(ix, iy + 1, seed), Lattice(ix + 1, iy + 1, seed), u), v);
}

// ---------------------------------------------------------------------------------------------
// Lighting. Directions: x right, y down, z towards the viewer, who looks straight down.

const V3 kLight = Norm({-0.48, -0.62, 0.62});
const V3 kHalf = Norm(kLight + V3{0, 0, 1});

struct Mat {
  V3 albedo;
  double spec = 0.0;   // strength of the key light's highlight
  double shin = 20.0;  // its Blinn-Phong exponent
  double metal = 0.0;  // 0: diffuse; 1: reflects the studio, tinted by the albedo
  V3 emit{0, 0, 0};    // light of its own (lit letters, LEDs)
};

// The studio a metal surface reflects, seen in direction r: a dim ceiling straight above, a
// bright window band round it, brightest towards the upper left, the soft box of the key light,
// and a dark floor at grazing angles with a faint bounce at the horizon.
double Studio(V3 r) {
  const double c = Clamp01(r.z);
  const double box = std::max(0.0, Dot(r, kLight));
  const double upward =
      0.5 - 0.5 * (r.y * 0.8 + r.x * 0.6) / std::max(1e-6, std::sqrt(1.0 - c * c));
  double v = 0.10 + 0.24 * Smooth(0.8, 1.0, c);
  v += 0.9 * std::pow(std::max(0.0, Dot(r, Norm({-0.22, -0.3, 1.0}))), 60.0);  // ceiling light
  v += 0.55 * Smooth(0.45, 0.6, c) * (1.0 - Smooth(0.72, 0.86, c)) * (0.35 + 0.65 * upward);
  v += 2.4 * std::pow(box, 40) + 0.35 * std::pow(box, 6);
  v *= 0.15 + 0.85 * Smooth(0.05, 0.35, c);
  v += 0.10 * (1.0 - Smooth(0.0, 0.12, c)) * (1.0 - upward);
  return v;
}

// n: unit normal; lit: 0 in full shadow .. 1; ao: ambient occlusion 0..1.
V3 Shade(const Mat& m, V3 n, double lit, double ao) {
  const double ndl = std::max(0.0, Dot(n, kLight));
  const V3 diffuse = m.albedo * (0.16 * ao + 0.95 * ndl * lit);
  const V3 r = V3{2 * n.z * n.x, 2 * n.z * n.y, 2 * n.z * n.z - 1};
  const V3 mirror = m.albedo * (Studio(r) * (0.45 + 0.55 * lit) * ao);
  const double hl = m.spec * std::pow(std::max(0.0, Dot(n, kHalf)), m.shin) * lit;
  return Mix(diffuse, mirror, m.metal) + V3{hl, hl, hl} + m.emit;
}

V3 NormalFromSlopes(double dhdx, double dhdy) {
  return Norm({-dhdx, -dhdy, 1.0});
}

// Normal of a height field at p, from central differences.
template <class HeightFn>
V3 NormalAt(V2 p, HeightFn height) {
  const double e = 0.08;
  return NormalFromSlopes((height(p + V2{e, 0}) - height(p - V2{e, 0})) / (2 * e),
                          (height(p + V2{0, e}) - height(p - V2{0, e})) / (2 * e));
}

// Sheen of a spun (circularly grooved) finish centred at offset d from the point: the grooves
// catch the light where they run across it, along the light's direction through the centre.
double SpunSheen(V2 d, double power) {
  const double r = Len(d);
  if (r < 1e-9) return 0.0;
  const V2 light = V2{kLight.x, kLight.y} * (1.0 / Len(V2{kLight.x, kLight.y}));
  return std::pow(std::abs(Dot(d * (1.0 / r), light)), power);
}

// Soft shadow of a height field towards the key light at a point of height h0: 1 lit, 0 dark.
template <class HeightFn>
double ShadowMarch(V2 p, double h0, double reach, HeightFn height) {
  const V2 dir{kLight.x, kLight.y};
  const double flat = Len(dir);
  const V2 step = dir * (1.0 / flat);
  const double rise = kLight.z / flat;  // ray height gained per unit of ground distance
  double lit = 1.0;
  for (double t = 0.35; t < reach; t *= 1.16) {
    const double above = h0 + rise * t - height(p + step * t);
    lit = std::min(lit, Clamp01(0.5 + above / (0.22 * t + 0.15)));
    if (lit <= 0.0) break;
  }
  return lit;
}

// ---------------------------------------------------------------------------------------------
// Images

struct Image {
  int w, h;
  std::vector<Px> px;
  Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
};

// Fills the frame of fw x fh pixels at vertical pixel offset oy of img. shade(p, ctx) returns
// one sample at p (units, relative to the frame's top-left corner); prepare(p) runs once per
// pixel at its centre and returns the per-pixel context (shadows, occlusion) that its samples
// share.
template <class Prepare, class ShadeFn>
void RenderFrame(Image& img, int oy, int fw, int fh, Prepare prepare, ShadeFn shade) {
  const unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned wk = 0; wk < workers; ++wk) {
    pool.emplace_back([&, wk] {
      for (int y = static_cast<int>(wk); y < fh; y += static_cast<int>(workers)) {
        for (int x = 0; x < fw; ++x) {
          const V2 centre{(x + 0.5) / kPxPerUnit, (y + 0.5) / kPxPerUnit};
          const auto ctx = prepare(centre);
          Px sum;
          for (int sy = 0; sy < kSuper; ++sy) {
            for (int sx = 0; sx < kSuper; ++sx) {
              const V2 p{(x + (sx + 0.5) / kSuper) / kPxPerUnit,
                         (y + (sy + 0.5) / kSuper) / kPxPerUnit};
              const Px s = shade(p, ctx);
              sum.c = sum.c + s.c;
              sum.a += s.a;
            }
          }
          const double n = 1.0 / (kSuper * kSuper);
          img.px[static_cast<size_t>(oy + y) * img.w + x] = {sum.c * n, sum.a * n};
        }
      }
    });
  }
  for (auto& t : pool) t.join();
}

bool WritePng(const std::string& path, const Image& img) {
  std::vector<uint8_t> out(static_cast<size_t>(img.w) * img.h * 4, 0);
  for (size_t i = 0; i < img.px.size(); ++i) {
    const Px& p = img.px[i];
    const uint8_t a = static_cast<uint8_t>(std::lround(Clamp01(p.a) * 255.0));
    if (a == 0) continue;  // fully transparent pixels are stored as 0, 0, 0, 0
    const double inv = 1.0 / p.a;
    out[i * 4 + 0] = Encode(p.c.x * inv);
    out[i * 4 + 1] = Encode(p.c.y * inv);
    out[i * 4 + 2] = Encode(p.c.z * inv);
    out[i * 4 + 3] = a;
  }
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png(path.c_str(), img.w, img.h, 4, out.data(), img.w * 4)) {
    std::fprintf(stderr, "gen_artwork: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %d x %d\n", path.c_str(), img.w, img.h);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text: Roboto outlines as signed distances.

class Font {
 public:
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.empty() || !stbtt_InitFont(&info_, data_.data(), 0)) return false;
    int x0, y0, x1, y1;
    stbtt_GetCodepointBox(&info_, 'H', &x0, &y0, &x1, &y1);
    cap_ = y1;
    return cap_ > 0;
  }
  const stbtt_fontinfo* Info() const { return &info_; }
  double CapHeight() const { return cap_; }  // font units

 private:
  std::vector<unsigned char> data_;
  stbtt_fontinfo info_{};
  double cap_ = 0;
};

enum class Align { kLeft, kCentre, kRight };

struct TextStyle {
  double cap;          // cap height, units
  double track = 0.0;  // extra space between letters, units
  double bold = 0.0;   // outline grown by this much, units
  double slant = 0.0;  // horizontal shear per unit of height (italic)
  double reach = 1.0;  // distances are exact up to this far outside the glyph boxes
};

class Text {
 public:
  // x: the left edge, centre or right edge of the run, as align says; baseline: its baseline.
  Text(const Font& font, const std::string& s, double x, double baseline, Align align,
       const TextStyle& st)
      : bold_(st.bold), reach_(st.reach + st.bold) {
    const stbtt_fontinfo* info = font.Info();
    const double scale = st.cap / font.CapHeight();
    double width = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      int adv, lsb;
      stbtt_GetCodepointHMetrics(info, s[i], &adv, &lsb);
      width += adv * scale;
      if (i + 1 < s.size())
        width += stbtt_GetCodepointKernAdvance(info, s[i], s[i + 1]) * scale + st.track;
    }
    double pen = align == Align::kLeft ? x : align == Align::kCentre ? x - 0.5 * width : x - width;
    for (size_t i = 0; i < s.size(); ++i) {
      Glyph g;
      auto map = [&](double fx, double fy) {
        return V2{pen + (fx + st.slant * fy) * scale, baseline - fy * scale};
      };
      stbtt_vertex* v = nullptr;
      const int n = stbtt_GetCodepointShape(info, s[i], &v);
      V2 cur{0, 0};
      double cx = 0, cy = 0;
      for (int k = 0; k < n; ++k) {
        const double vx = v[k].x, vy = v[k].y;
        if (v[k].type == STBTT_vmove) {
          cur = map(vx, vy);
        } else if (v[k].type == STBTT_vline) {
          const V2 to = map(vx, vy);
          g.Add(cur, to);
          cur = to;
        } else {
          const int steps = 12;
          for (int j = 1; j <= steps; ++j) {
            const double t = static_cast<double>(j) / steps, u = 1 - t;
            double px, py;
            if (v[k].type == STBTT_vcurve) {
              px = u * u * cx + 2 * u * t * v[k].cx + t * t * vx;
              py = u * u * cy + 2 * u * t * v[k].cy + t * t * vy;
            } else {
              px = u * u * u * cx + 3 * u * u * t * v[k].cx + 3 * u * t * t * v[k].cx1 +
                   t * t * t * vx;
              py = u * u * u * cy + 3 * u * u * t * v[k].cy + 3 * u * t * t * v[k].cy1 +
                   t * t * t * vy;
            }
            const V2 to = map(px, py);
            g.Add(cur, to);
            cur = to;
          }
        }
        cx = vx;
        cy = vy;
      }
      stbtt_FreeShape(info, v);
      if (!g.segs.empty()) glyphs_.push_back(std::move(g));
      int adv, lsb;
      stbtt_GetCodepointHMetrics(info, s[i], &adv, &lsb);
      pen += adv * scale + st.track;
      if (i + 1 < s.size()) pen += stbtt_GetCodepointKernAdvance(info, s[i], s[i + 1]) * scale;
    }
    for (const Glyph& g : glyphs_) {
      lo_ = {std::min(lo_.x, g.lo.x), std::min(lo_.y, g.lo.y)};
      hi_ = {std::max(hi_.x, g.hi.x), std::max(hi_.y, g.hi.y)};
    }
  }

  V2 Lo() const { return lo_; }
  V2 Hi() const { return hi_; }

  // Signed distance to the (grown) letters, negative inside; beyond reach of every glyph box it
  // is a lower bound.
  double Dist(V2 p) const {
    const double outer = BoxDist(p, lo_, hi_);
    if (outer > reach_) return outer - bold_;
    double best = 1e9;
    bool inside = false;
    for (const Glyph& g : glyphs_) {
      const double bd = BoxDist(p, g.lo, g.hi);
      if (bd > reach_) {
        best = std::min(best, bd);
        continue;
      }
      double d2 = 1e18;
      int winding = 0;
      for (const Seg& s : g.segs) {
        const V2 ab = s.b - s.a, ap = p - s.a;
        const double t = Clamp01(Dot(ap, ab) / std::max(1e-12, Dot(ab, ab)));
        const V2 q = ap - ab * t;
        d2 = std::min(d2, Dot(q, q));
        if ((s.a.y <= p.y) != (s.b.y <= p.y)) {
          const double xc = s.a.x + (p.y - s.a.y) / (s.b.y - s.a.y) * ab.x;
          if (xc > p.x) winding += s.b.y > s.a.y ? 1 : -1;
        }
      }
      best = std::min(best, std::sqrt(d2));
      inside = inside || winding != 0;
    }
    return (inside ? -best : best) - bold_;
  }

 private:
  struct Seg {
    V2 a, b;
  };
  struct Glyph {
    std::vector<Seg> segs;
    V2 lo{1e9, 1e9}, hi{-1e9, -1e9};
    void Add(V2 a, V2 b) {
      segs.push_back({a, b});
      lo = {std::min({lo.x, a.x, b.x}), std::min({lo.y, a.y, b.y})};
      hi = {std::max({hi.x, a.x, b.x}), std::max({hi.y, a.y, b.y})};
    }
  };
  static double BoxDist(V2 p, V2 lo, V2 hi) {
    const double dx = std::max({lo.x - p.x, 0.0, p.x - hi.x});
    const double dy = std::max({lo.y - p.y, 0.0, p.y - hi.y});
    return std::sqrt(dx * dx + dy * dy);
  }
  std::vector<Glyph> glyphs_;
  V2 lo_{1e9, 1e9}, hi_{-1e9, -1e9};
  double bold_, reach_;
};

// The light that lit letters spread around them: their coverage blurred by a Gaussian of standard
// deviation sigma (units), held on a grid of 8 points per unit and read with bilinear
// interpolation.
class Glow {
 public:
  Glow(const Text& t, double sigma) {
    const double margin = 3.5 * sigma + 1.0;
    lo_ = t.Lo() - V2{margin, margin};
    w_ = static_cast<int>(std::ceil((t.Hi().x - t.Lo().x + 2 * margin) * kGrid)) + 1;
    h_ = static_cast<int>(std::ceil((t.Hi().y - t.Lo().y + 2 * margin) * kGrid)) + 1;
    std::vector<double> a(static_cast<size_t>(w_) * h_), b(a.size());
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const double d = t.Dist(lo_ + V2{x / kGrid, y / kGrid});
        a[static_cast<size_t>(y) * w_ + x] = Clamp01(0.5 - d * kGrid);
      }
    }
    const int rad = static_cast<int>(std::ceil(3.0 * sigma * kGrid));
    std::vector<double> k(2 * rad + 1);
    double sum = 0;
    for (int i = -rad; i <= rad; ++i) sum += k[i + rad] = std::exp(-0.5 * Sq(i / (sigma * kGrid)));
    for (double& v : k) v /= sum;
    auto pass = [&](const std::vector<double>& src, std::vector<double>& dst, int dx, int dy) {
      for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
          double acc = 0;
          for (int i = -rad; i <= rad; ++i) {
            const int sx = x + i * dx, sy = y + i * dy;
            if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_)
              acc += k[i + rad] * src[static_cast<size_t>(sy) * w_ + sx];
          }
          dst[static_cast<size_t>(y) * w_ + x] = acc;
        }
      }
    };
    pass(a, b, 1, 0);
    pass(b, a, 0, 1);
    grid_ = std::move(a);
  }

  double At(V2 p) const {
    const double gx = (p.x - lo_.x) * kGrid, gy = (p.y - lo_.y) * kGrid;
    if (gx < 0 || gy < 0 || gx >= w_ - 1 || gy >= h_ - 1) return 0.0;
    const int x = static_cast<int>(gx), y = static_cast<int>(gy);
    const double u = gx - x, v = gy - y;
    auto at = [&](int i, int j) { return grid_[static_cast<size_t>(j) * w_ + i]; };
    return Mix(Mix(at(x, y), at(x + 1, y), u), Mix(at(x, y + 1), at(x + 1, y + 1), u), v);
  }

 private:
  static constexpr double kGrid = 8.0;
  V2 lo_{0, 0};
  int w_ = 0, h_ = 0;
  std::vector<double> grid_;
};

// ---------------------------------------------------------------------------------------------
// The knob (106 x 106 units per frame, centre 53, 53; rim radius 44).

constexpr int kKnobFrames = 61;
constexpr double kKnobFrame = 106.0;
constexpr double kKnobRim = 44.0;
constexpr int kKnurls = 40;

// Pointer angle of frame k, in degrees clockwise from straight up, for u = k / 60:
//   angle(u) = -150 + 300 * (u - sin(2 pi u) / (4 pi))
// so angle(0) = -150 (lower-left stop), angle(1/2) = 0 (up), angle(1) = +150 (lower-right stop).
// Its slope 300 * (1 - cos(2 pi u) / 2) degrees per unit of u is smallest, 150, at both stops and
// largest, 450, in the middle: the knob turns 2.5 degrees per frame at the stops and 7.5 degrees
// per frame around frame 30, and the angle is a smooth S-shaped function of the frame.
double KnobAngleDeg(double u) {
  return -150.0 + 300.0 * (u - std::sin(2.0 * kPi * u) / (4.0 * kPi));
}

// Rotationally symmetric height of the knob at radius r (units above the surface it sits on):
// a domed cap (radius 27, rounded over 2 units), a steep knurled collar down to radius 34, and
// a shallow conical skirt out to the rim, rounded over its last 1.5 units.
double KnobProfile(double r) {
  double cap = -100.0;
  if (r < 29.0) {
    const double e = std::max(0.0, r - 27.0);
    cap = 16.5 - 1.5 * Sq(std::min(r, 27.0) / 27.0) - (2.0 - std::sqrt(std::max(0.0, 4.0 - e * e)));
  }
  const double collar = std::min(14.0, 14.0 - (r - 29.0) * 1.8);
  double skirt = 4.4 - std::max(0.0, r - 35.0) * 0.26;
  if (r > 42.5) skirt *= std::sqrt(std::max(0.0, 1.0 - Sq((r - 42.5) / 1.5)));
  if (r >= kKnobRim) skirt = 0.0;
  return SmoothMax(SmoothMax(cap, collar, 0.6), skirt, 0.9);
}

// Full knob height with the knurling on the collar; phi is the angle from the pointer (radians).
double KnobHeight(double r, double phi) {
  double h = KnobProfile(r);
  const double band = Smooth(27.8, 29.0, r) * (1.0 - Smooth(33.6, 34.6, r));
  h -= band * 0.7 * std::pow(0.5 + 0.5 * std::cos(kKnurls * phi), 2.0);
  return h;
}

// What the samples of one pixel share: the key light's shadow there (1 lit, 0 dark).
struct LitCtx {
  double lit;
};

Px KnobSample(V2 p, double theta, const LitCtx& ctx) {
  const V2 d = p - V2{kKnobFrame / 2, kKnobFrame / 2};
  const double r = Len(d);
  const double cover = Cover(r - kKnobRim);
  if (cover <= 0.0) return {};
  auto height = [&](V2 q) {
    const V2 e = q - V2{kKnobFrame / 2, kKnobFrame / 2};
    return KnobHeight(Len(e), std::atan2(e.x, -e.y) - theta);
  };
  const V3 n = NormalAt(p, height);

  // Point in the pointer's frame: x across the pointer, y along it, outwards.
  const V2 dir{std::sin(theta), -std::cos(theta)};
  const V2 across{std::cos(theta), std::sin(theta)};
  const V2 local{Dot(d, across), Dot(d, dir)};

  V3 col;
  if (r < 28.4) {
    // Cap: black satin with a spun finish, and the cream pointer line.
    const double sheen = SpunSheen(d, 3.0) * Smooth(0.0, 6.0, r);
    Mat cap{Hex(0x1b1b1d), 0.32, 28.0};
    cap.emit = V3{1, 1, 1} * (0.022 * sheen * (0.3 + 0.7 * ctx.lit));
    const double pointer = Cover(SdCapsule(local, {0, 7.0}, {0, 25.0}, 1.35));
    Mat paint{Hex(0xf4efe2), 0.15, 30.0};
    col = Mix(Shade(cap, n, ctx.lit, 1.0), Shade(paint, n, ctx.lit, 1.0), pointer);
  } else if (r < 34.6) {
    // Knurled collar, black plastic; darker where it meets the skirt.
    Mat collar{Hex(0x18181a), 0.6, 30.0};
    const double ao = 0.55 + 0.45 * (1.0 - Smooth(32.0, 34.6, r));
    col = Shade(collar, n, ctx.lit, ao);
  } else {
    // Skirt: spun satin aluminium with a black index line under the pointer.
    const double sheen = SpunSheen(d, 6.0);
    const double ao = 0.7 + 0.3 * Smooth(34.6, 37.0, r);
    Mat skirt{Hex(0xd2d5da), 0.35, 40.0, 0.85};
    V3 metal = Shade(skirt, n, ctx.lit, ao) * (0.78 + 0.55 * sheen);
    const double index = Cover(SdCapsule(local, {0, 36.6}, {0, 42.2}, 0.95));
    Mat ink{Hex(0x151515), 0.2, 30.0};
    col = Mix(metal, Shade(ink, n, ctx.lit, ao), index);
  }
  return {col * cover, cover};
}

Image DrawKnob() {
  const int fw = static_cast<int>(kKnobFrame) * kPxPerUnit;
  Image img(fw, fw * kKnobFrames);
  for (int k = 0; k < kKnobFrames; ++k) {
    const double theta = KnobAngleDeg(k / 60.0) * kPi / 180.0;
    auto prepare = [&](V2 p) {
      const V2 c{kKnobFrame / 2, kKnobFrame / 2};
      // Shadows come from the knob's outline without the knurls, which would fray them.
      auto height = [&](V2 q) { return KnobProfile(Len(q - c)); };
      return LitCtx{ShadowMarch(p, height(p), 20.0, height)};
    };
    RenderFrame(img, k * fw, fw, fw, prepare,
                [&](V2 p, const LitCtx& ctx) { return KnobSample(p, theta, ctx); });
  }
  return img;
}

// ---------------------------------------------------------------------------------------------
// The face (kFaceSide units square): a graphite cast frame (the surround) holding two inset panels:
// the upper one black brushed anodised aluminium with the knob recesses, the model button's recess
// and the cream captions; the lower one oxblood metallic powder coat with the chrome footswitch,
// the maker's name and the name plate's bezel. Eight button-head screws hold the panels.

constexpr double kFaceSide = 600.0;

struct KnobSpot {
  const char* caption;
  V2 centre;
  double exponent;  // the parameter's shape: value = 10 n^exponent at knob position n
};
// Knob rectangles are 106 x 106 from their left-top position; the centres are 53 further in.
// The two volumes follow a squared curve, the other four are linear.
const std::array<KnobSpot, 6> kKnobs = {{{"VOLUME 1", {107, 105}, 2.0},
                                         {"VOLUME 2", {300, 105}, 2.0},
                                         {"MASTER", {490, 105}, 1.0},
                                         {"BASS", {107, 251}, 1.0},
                                         {"MIDDLE", {300, 251}, 1.0},
                                         {"TREBLE", {490, 251}, 1.0}}};

// The scale printed round a knob: tick k (k = 0 .. 10) sits where the pointer stands when the
// value is k, that is at the angle of filmstrip frame int(0.5 + 60 n) for the position
// n = (k / 10)^(1 / exponent), with 1 / exponent taken as 1.0 / exponent as the parameter takes it.
// For a linear knob that is frame 6 k; for the volumes frames 0, 19, 27, 33, 38, 42, 46, 50, 54,
// 57, 60.
constexpr double kTickRadius = 46.2;
std::array<V2, 11> ScaleTicks(const KnobSpot& k) {
  std::array<V2, 11> at{};
  for (int i = 0; i <= 10; ++i) {
    const double n = std::pow(i / 10.0, 1.0 / k.exponent);
    const int frame = static_cast<int>(0.5 + n * 60.0);
    const double a = KnobAngleDeg(frame / 60.0) * kPi / 180.0;
    at[i] = k.centre + V2{std::sin(a), -std::cos(a)} * kTickRadius;
  }
  return at;
}
constexpr double kRecessR = 49.0;     // knob recess radius
constexpr double kRecessDepth = 3.0;  // below the upper panel
constexpr double kChamfer = 1.6;      // width of the milled edge of every recess

// Enclosure and panels: left, top, right, bottom, corner radius; heights.
constexpr double kEncL = 6, kEncT = 6, kEncR = 594, kEncB = 594, kEncRad = 30;
constexpr double kEncTop = 6.0;
constexpr double kPanelInset = 1.4;  // both panels lie this far below the enclosure's top
constexpr double kUpL = 20, kUpT = 20, kUpR = 580, kUpB = 336, kPanelRad = 12;
constexpr double kLoL = 20, kLoT = 348, kLoR = 580, kLoB = 582;
constexpr double kPanelTop = kEncTop - kPanelInset;

// Model button recess (the button's rectangle) and name plate bezel (2 units round the plate).
constexpr double kModL = 161, kModT = 79, kModR = 243, kModB = 194, kModRad = 7.25;
constexpr double kPlateL = 500, kPlateT = 556, kPlateR = 560, kPlateB = 574;
constexpr double kBezel = 2.0;

// Footswitch, centred in its area 252, 424 to 345, 522: washer, hex nut, bushing, cap.
const V2 kFoot{298.5, 473.0};
constexpr double kWasherR = 40.0, kNutIn = 27.5, kBushR = 22.5, kCapR = 19.5;

const std::array<V2, 8> kScrews = {
    {{29, 29}, {571, 29}, {29, 327}, {571, 327}, {29, 357}, {571, 357}, {29, 573}, {571, 573}}};
constexpr double kScrewR = 4.2;

double SdEnclosure(V2 p) {
  return SdRoundRect(p, kEncL, kEncT, kEncR, kEncB, kEncRad);
}
double SdUpper(V2 p) {
  return SdRoundRect(p, kUpL, kUpT, kUpR, kUpB, kPanelRad);
}
double SdLower(V2 p) {
  return SdRoundRect(p, kLoL, kLoT, kLoR, kLoB, kPanelRad);
}
double SdModel(V2 p) {
  return SdRoundRect(p, kModL, kModT, kModR, kModB, kModRad);
}
double SdBezel(V2 p) {
  return SdRoundRect(p, kPlateL - kBezel, kPlateT - kBezel, kPlateR + kBezel, kPlateB + kBezel,
                     2.5);
}

// Height of a recess of the given depth below `top` at signed distance d from its outline: a
// straight milled chamfer kChamfer wide, then the flat floor.
double RecessHeight(double top, double d, double depth) {
  if (d >= 0) return top;
  return top - std::min(depth, -d * (depth / kChamfer));
}

// Footswitch heights above the lower panel, or -100 outside it.
double FootHeight(V2 p) {
  const double r = Len(p - kFoot);
  if (r > kWasherR + 0.5) return -100.0;
  // Washer with a 30-degree chamfer round its edge.
  double h = 1.0 - 0.58 * std::max(0.0, r - (kWasherR - 1.7));
  const double hex = SdHexagon(p, kFoot, kNutIn, 1.2);
  if (hex < 0) {
    // Nut: steep flats, a 30-degree chamfer along their top edges and a 30-degree cone cutting
    // its corners.
    const double wall = 1.0 + 4.2 * Clamp01(-hex / 0.3);
    const double chamfer = 5.2 + 0.58 * Clamp01((-hex - 0.3) / 2.0) * 2.0;
    const double cone = 6.4 - 0.58 * std::max(0.0, r - (kNutIn - 0.5));
    h = std::max(h, std::min({wall, chamfer, cone}));
  }
  if (r < kBushR) h = std::max(h, 7.6 + 0.2 * std::cos(r * 2.0 * kPi / 1.6));  // threads
  if (r < kCapR) {
    const double e = Clamp01((r - (kCapR - 3.2)) / 3.2) * 0.87;
    h = std::max(h, 15.0 - 4.0 * Sq(r / kCapR) - 3.2 * (1.0 - std::sqrt(1.0 - e * e)));
  }
  return h;
}

double ScrewHeight(V2 p, V2 s) {
  const V2 d = p - s;
  const double r = Len(d);
  if (r > kScrewR) return -100.0;
  const double dome = 1.5 * std::sqrt(std::max(0.0, 1.0 - Sq(r / kScrewR)));
  const double socket = SdHexagon(p, s, 1.35, 0.15);
  return dome - 1.2 * Clamp01(-socket / 0.35);
}

// The grip plate in the bottom-right corner, under the corner handle: a cast aluminium corner
// guard over the enclosure's corner, bounded by the image's edges and two inner edges that make it
// the handle's square at draw scale 1. The layout gives the handle a square of kHandleSide window
// points, kHandleSide / s units at draw scale s, drawn as its lower-right triangle; only that
// square takes a press, and the plate shows no more than the square at scale 1. At larger scales
// the handle lies inside the plate; at smaller ones its triangle reaches past the plate's inner
// edges onto the frame.
// The plate's top carries kGripRibs ribs parallel to the square's diagonal, kGripPitch units apart,
// the grip's mark, in the half of the square nearer the face: the handle's triangle lies on the
// flat top beyond them at scale 1 and above.
constexpr double kHandleSide = 20.0;                   // the handle's square at draw scale 1
constexpr double kGripFrom = kFaceSide - kHandleSide;  // the plate's left and top edges
constexpr double kGripTop = 8.0;                       // above the bench
constexpr double kGripEdge = 2.0;  // the rounded inner edges' width, and their corner's radius
constexpr int kGripRibs = 2;
constexpr double kGripPitch = 4.0;  // rib spacing, across the ribs
constexpr double kRibsFrom = 5.0;   // first rib's distance from the plate's inner corner
// The ribs are rounded and low enough that their shaded sides stay about as pale as the rest of
// the plate (see GripColour), for the handle covers them at draw scale 0.5.
constexpr double kRibHeight = 0.2;
// The far rib's far side stays off the handle's triangle at scale 1, whose long side lies
// kHandleSide / sqrt(2) from the inner corner (compared squared).
static_assert(2.0 * Sq(kRibsFrom + (kGripRibs - 0.5) * kGripPitch) < Sq(kHandleSide));

// Signed distance to the plate (negative inside). Its right and bottom edges lie kGripEdge
// beyond the image's, so that the image's edges cut it flat and only the inner edges are
// rounded.
double SdGrip(V2 p) {
  return SdRoundRect(p, kGripFrom, kGripFrom, kFaceSide + kGripEdge, kFaceSide + kGripEdge,
                     kGripEdge);
}

double GripHeight(V2 p) {
  const double inside = -SdGrip(p);
  const double t = Clamp01(inside / kGripEdge);
  double h = kGripTop - kGripEdge * (1.0 - std::sqrt(t * (2.0 - t)));
  const double along = (p.x + p.y - 2.0 * kGripFrom) / std::sqrt(2.0);
  const double phase = (along - kRibsFrom) / kGripPitch;
  if (phase > -0.5 && phase < kGripRibs - 0.5) h += kRibHeight * Sq(std::cos(kPi * phase));
  return h;
}

double BodyHeight(V2 p) {
  const double enc = SdEnclosure(p);
  if (enc > 0) return 0.0;
  const double rim = Clamp01(-enc / 5.0);
  double h = kEncTop * std::sqrt(rim * (2.0 - rim));  // rounded outer edge of the frame
  const double up = SdUpper(p), lo = SdLower(p);
  if (up < 0 || lo < 0) {
    h = RecessHeight(kEncTop, std::min(up, lo), kPanelInset);
    for (const V2& s : kScrews) {
      const double sh = ScrewHeight(p, s);
      if (sh > -50.0) return kPanelTop + sh;
    }
  }
  if (up < 0) {
    for (const KnobSpot& k : kKnobs) {
      const double d = SdCircle(p, k.centre, kRecessR);
      if (d < 0) return RecessHeight(kPanelTop, d, kRecessDepth);
    }
    const double m = SdModel(p);
    if (m < 0) return RecessHeight(kPanelTop, m, 2.0);
  } else if (lo < 0) {
    const double b = SdBezel(p);
    if (b < 0) return RecessHeight(kPanelTop, b, 1.5);
    const double f = FootHeight(p);
    if (f > -50.0) h = std::max(h, kPanelTop + f);
  }
  return h;
}

double FaceHeight(V2 p) {
  const double body = BodyHeight(p);
  return SdGrip(p) < 0 ? std::max(body, GripHeight(p)) : body;
}

// Heights that cast shadows and occlude the sky: the face and the knobs standing in their
// recesses. The grip plate is left out: the light comes from the upper left, so its shadow would
// fall off the face, and leaving out its occlusion keeps the face round it as it is without the
// plate, which thus shows nowhere outside the handle's square.
double CasterHeight(V2 p) {
  double h = BodyHeight(p);
  for (const KnobSpot& k : kKnobs) {
    const double r = Len(p - k.centre);
    if (r < kKnobRim) h = std::max(h, kPanelTop - kRecessDepth + KnobProfile(r));
  }
  return h;
}

struct FaceCtx {
  double lit, ao;
};

struct FaceArt {
  std::vector<Text> captions;                 // cream print on the upper panel
  std::vector<Text> marks;                    // cream print on the lower panel
  Text product;                               // under the name plate
  std::array<std::array<V2, 11>, 6> ticks{};  // each knob's scale dots
};

// Key light falloff over the face: a broad spot towards the upper left.
double Spot(V2 p) {
  return 0.86 + 0.3 * std::exp(-Dot(p - V2{170, 120}, p - V2{170, 120}) / (2 * 300.0 * 300.0));
}

Px BodySample(V2 p, const FaceCtx& ctx, const FaceArt& art) {
  const V3 n = NormalAt(p, FaceHeight);
  const double lit = ctx.lit, ao = ctx.ao;
  const double spot = Spot(p);
  auto shade = [&](const Mat& m) { return Shade(m, n, lit, ao) * spot; };

  const double grain = Noise(p.x * 2.3, p.y * 2.3, 3) - 0.5;
  const double brush =
      Noise(p.x * 0.05, p.y * 7.0, 5) * 0.6 + Noise(p.x * 0.4, p.y * 23.0, 9) * 0.4;
  // Brushed aluminium shows a broad bright band across the brushing towards the light.
  const double band = std::exp(-Sq((p.x - 150.0) / 170.0));
  const Mat frame{Hex(0x2e3035) * (1.0 + 0.10 * grain), 0.12, 14.0};
  const Mat anodised{Hex(0x161719) * (0.86 + 0.28 * brush) * (1.0 + 0.35 * band), 0.12, 18.0};
  const double flake =
      Lattice(static_cast<int>(std::floor(p.x * 4)), static_cast<int>(std::floor(p.y * 4)), 13);
  Mat oxblood{Hex(0x74161c) * (1.0 + 0.08 * grain), 0.0, 22.0};
  oxblood.emit = V3{1.0, 0.55, 0.5} * (0.06 * std::pow(flake, 16.0) * lit);  // metallic flakes
  const Mat milled{Hex(0xc9ccd1), 0.5, 50.0, 0.9};
  const Mat pocket{Hex(0x1c1d20), 0.08, 12.0};
  const Mat ink{Hex(0xefe6d2), 0.05, 10.0};
  const Mat chrome{Hex(0xffffff), 0.9, 160.0, 1.0};
  const Mat steel{Hex(0xb4b8be), 0.6, 60.0, 1.0};

  const double enc = SdEnclosure(p);
  if (enc > 0) {
    // The bench under the pedal, with the pedal's shadow.
    const double shadow = Smooth(-2.0, 9.0, SdEnclosure(p - V2{2.5, 4.0}));
    return Opaque(Hex(0x101113) * (0.35 + 0.65 * shadow));
  }
  const double cover = Cover(enc);
  auto finish = [&](V3 c) { return Opaque(Mix(Hex(0x101113) * 0.4, c, cover)); };
  // A recess at signed distance d: the milled chamfer, then the dark floor.
  auto recess = [&](double d, double floorSheen) {
    return Mix(shade(milled), shade(pocket) * floorSheen,
               Smooth(0.85, 1.0, Clamp01(-d / kChamfer)));
  };
  auto spun = [&](V2 centre, double power) { return SpunSheen(p - centre, power); };

  const double up = SdUpper(p), lo = SdLower(p);
  if (up >= 0 && lo >= 0) return finish(shade(frame));
  for (const V2& s : kScrews) {
    const double r = Len(p - s);
    if (r < kScrewR + 0.5) {
      const Mat& around = up < 0 ? anodised : oxblood;
      const V3 ring = Shade(around, NormalFromSlopes(0, 0), lit, ao * 0.7) * spot;
      return finish(Mix(ring, shade(steel), Cover(r - kScrewR)));
    }
  }
  if (up < 0) {
    for (const KnobSpot& k : kKnobs) {
      const double d = SdCircle(p, k.centre, kRecessR);
      if (d < 0) {
        V3 c = recess(d, 0.75 + 0.6 * spun(k.centre, 4.0));  // tool marks
        // Scale dots on the recess floor at the values 0 to 10, larger at 0, 5 and 10.
        const std::array<V2, 11>& ticks = art.ticks[&k - kKnobs.data()];
        double dot = 0.0;
        for (int i = 0; i <= 10; ++i)
          dot = std::max(dot, Cover(Len(p - ticks[i]) - (i % 5 == 0 ? 1.35 : 0.95)));
        // Printed on the floor: lit as if the knob's shadow and the pocket did not darken it.
        const V3 print = Shade(ink, n, std::max(lit, 0.8), std::max(ao, 0.85)) * spot * 0.9;
        return finish(Mix(c, print, dot));
      }
    }
    const double m = SdModel(p);
    if (m < 0) return finish(recess(m, 1.0));
    V3 c = Mix(shade(milled) * 0.7, shade(anodised), Smooth(0.9, 1.0, Clamp01(-up / kChamfer)));
    for (const Text& t : art.captions) {
      const double cov = Cover(t.Dist(p));
      if (cov > 0) c = Mix(c, shade(ink), cov);
    }
    return finish(c);
  }
  const double b = SdBezel(p);
  if (b < 0) {
    const V3 c = recess(b, 0.6);
    const Mat grey{Hex(0xaeb1b5), 0.1, 10.0};
    return finish(Mix(c, shade(grey), Cover(art.product.Dist(p))));
  }
  const double r = Len(p - kFoot);
  if (r < kWasherR + 0.5) {
    V3 c;
    if (r < kCapR) {
      c = shade(chrome);
    } else if (r < kBushR) {
      c = shade(steel) * 0.8;
    } else if (SdHexagon(p, kFoot, kNutIn, 1.2) < 0) {
      c = shade(chrome) * (0.85 + 0.3 * spun(kFoot, 3.0));
    } else {
      c = shade(steel) * (0.6 + 0.8 * spun(kFoot, 2.0));  // spun washer
    }
    const V3 around = Shade(oxblood, NormalFromSlopes(0, 0), lit, ao) * spot;
    return finish(Mix(around, c, Cover(r - kWasherR)));
  }
  V3 c = Mix(shade(milled) * 0.7, shade(oxblood), Smooth(0.9, 1.0, Clamp01(-lo / kChamfer)));
  for (const Text& t : art.marks) {
    const double cov = Cover(t.Dist(p));
    if (cov > 0) c = Mix(c, shade(ink), cov);
  }
  return finish(c);
}

// The grip plate: bead-blasted aluminium, pale enough that the handle's black triangle stands
// out from it: relative luminance about 0.25 on the flat top and 0.19 or more on the ribs' shaded
// sides, so 4.5 : 1 or more against black.
V3 GripColour(V2 p, const FaceCtx& ctx) {
  const V3 n = NormalAt(p, FaceHeight);
  const double grain = Noise(p.x * 3.1, p.y * 3.1, 21) - 0.5;
  const Mat blasted{Hex(0xa7abb1) * (1.0 + 0.06 * grain), 0.25, 16.0, 0.35};
  // The plate stands above everything round it: its own shadow and occlusion do not darken it.
  return Shade(blasted, n, std::max(ctx.lit, 0.85), std::max(ctx.ao, 0.9)) * Spot(p);
}

Px FaceSample(V2 p, const FaceCtx& ctx, const FaceArt& art) {
  const double g = SdGrip(p);
  if (g >= 0.5) return BodySample(p, ctx, art);
  const double cover = Cover(g);
  const V3 plate = GripColour(p, ctx);
  if (cover >= 1.0) return Opaque(plate);
  return Opaque(Mix(BodySample(p, ctx, art).c, plate, cover));
}

// Occlusion of the sky by higher ground nearby: 1 in the open, less in corners and pockets.
double FaceOcclusion(V2 p) {
  const double h0 = FaceHeight(p);
  double occ = 0.0;
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4.0;
    for (double rad : {1.2, 3.5}) {
      const double dh = CasterHeight(p + V2{std::cos(a), std::sin(a)} * rad) - h0;
      occ += std::max(0.0, std::atan(dh / rad)) / (kPi / 2);
    }
  }
  return Clamp01(1.0 - occ / 16.0 * 1.6);
}

Image DrawFace(const Font& font) {
  // The jacks' captions: capitals 9 units tall, 4.5 pixels at half scale.
  const TextStyle small{.cap = 9.0, .track = 0.9, .bold = 0.35};
  FaceArt art{
      {},
      {Text(font, "Quillmarsh", 44.0, 571.0, Align::kLeft,
            {.cap = 14.0, .track = 0.4, .bold = 0.5, .slant = 0.16}),
       Text(font, "OUTPUT", 44.0, 374.0, Align::kLeft, small),
       Text(font, "INPUT", 556.0, 374.0, Align::kRight, small),
       Text(font, "DC 9V", 300.0, 374.0, Align::kCentre, small)},
      Text(font, "KORVO", 530.0, 569.25, Align::kCentre, {.cap = 8.5, .track = 2.2, .bold = 0.32})};
  for (size_t i = 0; i < kKnobs.size(); ++i) art.ticks[i] = ScaleTicks(kKnobs[i]);
  for (const KnobSpot& k : kKnobs) {
    art.captions.emplace_back(font, k.caption, k.centre.x, k.centre.y + kRecessR + 15.5,
                              Align::kCentre, TextStyle{.cap = 9.5, .track = 1.2, .bold = 0.35});
  }
  const int side = static_cast<int>(kFaceSide) * kPxPerUnit;
  Image img(side, side);
  auto prepare = [](V2 p) {
    return FaceCtx{ShadowMarch(p, FaceHeight(p), 30.0, CasterHeight), FaceOcclusion(p)};
  };
  RenderFrame(img, 0, img.w, img.h, prepare,
              [&](V2 p, const FaceCtx& ctx) { return FaceSample(p, ctx, art); });
  return img;
}

// ---------------------------------------------------------------------------------------------
// The name plate (60 x 18 units per frame): smoked black glass with "KORVO" etched into it;
// lit, the letters glow red.

Image DrawPlate(const Font& font) {
  const double fw = 60, fh = 18;
  Image img(static_cast<int>(fw) * kPxPerUnit, static_cast<int>(fh) * kPxPerUnit * 2);
  const Text word(font, "KORVO", fw / 2, 13.25, Align::kCentre,
                  {.cap = 8.5, .track = 2.2, .bold = 0.32});
  const Glow nearGlow(word, 0.9), farGlow(word, 3.0);
  for (int lit = 0; lit < 2; ++lit) {
    auto prepare = [](V2) { return 0; };
    auto shade = [&](V2 p, int) {
      // Glass: darker towards the bottom, a faint reflection across its upper part and a lit
      // upper edge.
      const double y = p.y / fh;
      V3 glass = Hex(0x17181b) * (1.15 - 0.45 * y);
      glass = glass + V3{1, 1, 1} * (0.012 * Smooth(0.05, 0.2, y) * (1.0 - Smooth(0.35, 0.5, y)));
      // A lit top edge, darker sides and bottom.
      const double sides = 1.0 - Smooth(0.0, 0.9, std::min({p.x, fw - p.x, fh - p.y}));
      glass = Mix(glass, Hex(0x050506), sides * 0.8);
      glass = Mix(glass, Hex(0x5a5d63), (1.0 - Smooth(0.0, 0.7, p.y)) * 0.8);
      const double d = word.Dist(p);
      const double ink = Cover(d);
      V3 c;
      if (lit) {
        const V3 red = Hex(0xff2a1c);
        const double glow = 0.45 * nearGlow.At(p) + 0.25 * farGlow.At(p);
        const V3 core = Mix(red * 1.4, Hex(0xffb0a0), Smooth(-0.1, -0.7, d) * 0.35);
        c = Mix(glass + red * glow, core, ink);
      } else {
        const V3 grey = Hex(0xc3c5c9) * (0.92 + 0.08 * (1.0 - y));
        c = Mix(glass, grey, ink);
      }
      return Opaque(c);
    };
    RenderFrame(img, lit * static_cast<int>(fh) * kPxPerUnit, img.w,
                static_cast<int>(fh) * kPxPerUnit, prepare, shade);
  }
  return img;
}

// ---------------------------------------------------------------------------------------------
// The model button (82 x 115 units per frame): a dark panel inset 1.25 units from the frame's
// edges, with the red push button above the four labels; each label has an LED to its left.

struct ModelLabel {
  const char* text;
  uint32_t colour;  // lit colour (sRGB)
};
const std::array<ModelLabel, 4> kModels = {
    {{"M-JTAMP", 0xff2a1c}, {"F-VIBE", 0xb4ff28}, {"F-BLACK", 0x28dcff}, {"CUSTOM", 0xa046ff}}};
constexpr double kBtnW = 82, kBtnH = 115, kBtnMargin = 1.25, kBtnRad = 6.0;
constexpr double kRowTop = 52.0, kRowStep = 16.0;  // label row centres: 52, 68, 84, 100
// Labels: capitals 9 units tall (4.5 pixels at half scale), from x = kLabelX, each with its LED
// to the left. Unlit they are a mid grey, about 5 : 1 against the panel (whose matte finish keeps
// it dark); lit they are their hue brightened towards white, 1.7 (red, violet) to 2.9 (green)
// times as luminous as the unlit grey.
constexpr double kLabelCap = 9.0, kLabelX = 14.5, kLedX = 8.5, kLedR = 2.2;
constexpr uint32_t kUnlitLabel = 0x9599a0;

double SdButtonPanel(V2 p) {
  return SdRoundRect(p, kBtnMargin, kBtnMargin, kBtnW - kBtnMargin, kBtnH - kBtnMargin, kBtnRad);
}
double SdPushButton(V2 p) {
  return SdRoundRect(p, 28, 8, 54, 34, 3.0);
}

double ButtonHeight(V2 p) {
  const double panel = SdButtonPanel(p);
  if (panel > 0) return 0.0;
  double h = 1.0 * std::sqrt(Clamp01(-panel / 1.2) * (2.0 - Clamp01(-panel / 1.2)));
  const double groove = std::abs(p.y - 43.0);
  if (groove < 0.6 && p.x > 8 && p.x < kBtnW - 8) h -= 0.3;
  const double ring = SdRoundRect(p, 26.5, 6.5, 55.5, 35.5, 4.0);
  if (ring < 0) h = std::max(0.2, h - 0.5 * Clamp01(-ring / 0.6));  // the cut-out round the button
  const double b = SdPushButton(p);
  if (b < 0) {
    const double t = Clamp01(-b / 2.2);
    h = 1.0 + 3.0 * std::sqrt(t * (2.0 - t)) + 0.4 * (1.0 - Sq(Len(p - V2{41, 21}) / 16.0));
  }
  for (int i = 0; i < 4; ++i) {
    const double r = Len(p - V2{kLedX, kRowTop + kRowStep * i});
    if (r < kLedR) h += 0.9 * std::sqrt(std::max(0.0, 1.0 - Sq(r / kLedR)));
  }
  return h;
}

Image DrawButton(const Font& font) {
  const int fw = static_cast<int>(kBtnW) * kPxPerUnit, fh = static_cast<int>(kBtnH) * kPxPerUnit;
  Image img(fw, fh * 4);
  std::vector<Text> labels;
  for (int i = 0; i < 4; ++i) {
    labels.emplace_back(font, kModels[i].text, kLabelX, kRowTop + kRowStep * i + 0.5 * kLabelCap,
                        Align::kLeft, TextStyle{.cap = kLabelCap, .track = 0.45, .bold = 0.35});
  }
  std::vector<std::array<Glow, 2>> glows;
  for (const Text& t : labels) glows.push_back({Glow(t, 0.8), Glow(t, 2.6)});
  for (int k = 0; k < 4; ++k) {
    auto prepare = [](V2 p) { return LitCtx{ShadowMarch(p, ButtonHeight(p), 8.0, ButtonHeight)}; };
    auto shade = [&](V2 p, const LitCtx& ctx) {
      const double cover = Cover(SdButtonPanel(p));
      if (cover <= 0) return Px{};
      const V3 n = NormalAt(p, ButtonHeight);
      const double grain = Noise(p.x * 2.3, p.y * 2.3, 17) - 0.5;
      Mat body{Hex(0x1a1b1e) * (1.0 + 0.12 * grain), 0.07, 18.0};
      V3 c = Shade(body, n, ctx.lit, 1.0);
      const double b = SdPushButton(p);
      if (b < 0.5) {
        Mat red{Hex(0xc4201b), 0.55, 60.0};
        c = Mix(c, Shade(red, n, ctx.lit, 1.0), Cover(b));
      }
      for (int i = 0; i < 4; ++i) {
        const bool on = i == k;
        const V3 hue = Hex(kModels[i].colour);
        const V2 led{kLedX, kRowTop + kRowStep * i};
        const double r = Len(p - led);
        // LED: a glass dome, dark when off, glowing when on.
        if (on) c = c + hue * (0.5 * std::exp(-std::max(0.0, r - kLedR) / 1.8));
        const double lensCover = Cover(r - kLedR);
        if (lensCover > 0) {
          Mat lens{on ? Mix(hue, V3{1, 1, 1}, 0.35 * (1.0 - r / kLedR)) : Hex(0x2a2b2e), 0.7, 80.0};
          if (on) lens.emit = hue * 0.9;
          c = Mix(c, Shade(lens, n, ctx.lit, 1.0), lensCover);
        }
        const double d = labels[i].Dist(p);
        if (on) {
          const double glow = 0.35 * glows[i][0].At(p) + 0.18 * glows[i][1].At(p);
          c = c + hue * glow;
          c = Mix(c, Mix(hue * 1.25, V3{1, 1, 1}, 0.4), Cover(d));
        } else {
          c = Mix(c, Hex(kUnlitLabel), Cover(d));
        }
      }
      return Px{c * cover, cover};
    };
    RenderFrame(img, k * fh, fw, fh, prepare, shade);
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_artwork REPO_ROOT\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/resources/";
  Font font;
  if (!font.Load(dir + "Roboto-Regular.ttf")) {
    std::fprintf(stderr, "gen_artwork: cannot load %sRoboto-Regular.ttf\n", dir.c_str());
    return 1;
  }
  const char* only = std::getenv("GEN_ARTWORK_ONLY");  // one image, e.g. "BG", while adjusting it
  auto want = [&](const char* name) { return only == nullptr || std::string(only) == name; };
  bool ok = true;
  if (want("SW")) ok = ok && WritePng(dir + "SW@2x.png", Image(187, 392));
  if (want("SW2")) ok = ok && WritePng(dir + "SW2@2x.png", DrawPlate(font));
  if (want("BUTTON")) ok = ok && WritePng(dir + "BUTTON@2x.png", DrawButton(font));
  if (want("KNOB")) ok = ok && WritePng(dir + "KNOB@2x.png", DrawKnob());
  if (want("BG")) ok = ok && WritePng(dir + "BG@2x.png", DrawFace(font));
  return ok ? 0 : 1;
}
