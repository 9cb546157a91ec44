// What the editor's window shows, read off its pixels: the corner handle against the face under
// it, the knobs' pointers against their printed scales, the contrast and size of the small print,
// and the value bubble. Luminance is the relative luminance of sRGB, contrast (L1 + 0.05) /
// (L2 + 0.05). The checks compare regions and contrasts with margins, so that the pictures may
// change by a step of rounding without failing them.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "IControls.h"

namespace {

using namespace iplug::igraphics;
using korvo_test::EditorFixture;

constexpr double kPi = 3.14159265358979323846;

double Linear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A straight-alpha RGBA picture.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  double Luminance(int x, int y) const {
    const uint8_t* p = At(x, y);
    return 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]);
  }
  // Bilinear luminance at a point in pixels (pixel centres at half-integers).
  double LuminanceAt(double x, double y) const {
    const double fx = x - 0.5, fy = y - 0.5;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const double u = fx - ix, v = fy - iy;
    return (1 - v) * ((1 - u) * Luminance(ix, iy) + u * Luminance(ix + 1, iy)) +
           v * ((1 - u) * Luminance(ix, iy + 1) + u * Luminance(ix + 1, iy + 1));
  }
  // The luminances of the pixels whose centres lie in [l, r) x [t, b).
  std::vector<double> Luminances(double l, double t, double r, double b) const {
    std::vector<double> out;
    for (int y = static_cast<int>(std::ceil(t - 0.5)); y + 0.5 < b; ++y) {
      for (int x = static_cast<int>(std::ceil(l - 0.5)); x + 0.5 < r; ++x)
        out.push_back(Luminance(x, y));
    }
    return out;
  }
  int MaxChannelGap(const Picture& other, int x, int y) const {
    int gap = 0;
    for (int c = 0; c < 4; ++c) gap = std::max(gap, std::abs(At(x, y)[c] - other.At(x, y)[c]));
    return gap;
  }
};

// A PNG file of the source tree, decoded to RGBA; empty when it cannot be read.
Picture LoadPicture(const std::string& path) {
  Picture p;
  int channels = 0;
  stbi_uc* data = stbi_load((std::string(KORVO_SOURCE_DIR) + "/" + path).c_str(), &p.width,
                            &p.height, &channels, 4);
  if (data == nullptr) return {};
  p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
  stbi_image_free(data);
  return p;
}

// The q-quantile (0..1) of the values.
double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * (v.size() - 1) + 0.5)];
}

class Face : public EditorFixture {
 protected:
  // Opens the editor at a draw scale (through the remembered editor size, as a saved state
  // carries it).
  IGraphicsWin& OpenAt(float scale) {
    RememberEditor(600, 600, scale);
    IGraphicsWin& g = Open();
    Pump(16);
    return g;
  }
  Picture Shown() const {
    const Canvas& c = UI().GetSurface();
    return {c.Width(), c.Height(), c.StraightRGBA()};
  }
  // Sets a parameter as the host does and lets the editor show it.
  void SetFromHost(ParamIndex index, double value) {
    mPlug->ParamAt(index)->Set(value);
    mPlug->SendParameterValueToEditor(index, mPlug->ParamAt(index)->GetNormalized(), true);
  }
};

// The least luminance of the face under the corner handle's triangle: the grip plate's metal,
// pale enough for the lit (black) handle to stand out from it.
constexpr double kPalePlate = 0.10;

// The corner handle is the lower-right half of a square of 20 window pixels: black at alpha 10 at
// rest, opaque black under the pointer. The face under it carries a pale grip plate, the handle's
// square at draw scale 1, so that the lit triangle stands out from what the resting one shows
// wherever it lies on the plate: all of it at draw scale 1 and above, the plate's corner of it at
// scale 0.5, where the handle's square is twice the plate's; nothing else changes.
TEST_F(Face, TheLitCornerHandleStandsOutFromTheFaceUnderIt) {
  struct Case {
    float scale;
    int leastInside;  // pixels measured: the triangle, or at scale 0.5 the plate (9 x 9)
  };
  for (const Case& c : {Case{0.5f, 60}, Case{1.0f, 150}, Case{2.0f, 150}}) {
    SCOPED_TRACE("draw scale " + std::to_string(c.scale));
    IGraphicsWin& g = OpenAt(c.scale);
    const int size = g.PixelWidth();
    // The plate's side in window pixels: the handle's side at draw scale 1, in units.
    const int plate = static_cast<int>(g.GetCornerResizer()->GetSize() * c.scale);
    Move(size / 2, size / 2, 0);
    Pump(16);
    const Picture rest = Shown();
    Move(size - 4, size - 4, 0);
    Pump(16);
    ASSERT_EQ(g.GetCornerResizer()->CurrentColor(), IColor(255, 0, 0, 0));
    const Picture lit = Shown();
    ASSERT_EQ(rest.width, size);

    double darkestRest = 1.0, weakest = 1e9;
    int inside = 0, changedOutside = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Distance of the pixel's centre into the triangle x + y >= 2 size - 20, in pixels.
        const double into = (x + y + 1.0 - (2.0 * size - 20.0)) / std::sqrt(2.0);
        const bool square = x >= size - 20 && y >= size - 20;
        // The pixel's centre more than a pixel inside the plate's inner edges.
        const bool onPlate = x > size - plate && y > size - plate;
        if (square && into > 1.0 && onPlate) {
          ++inside;
          darkestRest = std::min(darkestRest, rest.Luminance(x, y));
          weakest = std::min(weakest, Contrast(rest.Luminance(x, y), lit.Luminance(x, y)));
        } else if (!square || into < -1.0) {
          changedOutside += rest.MaxChannelGap(lit, x, y) > 1;
        }
      }
    }
    EXPECT_GT(inside, c.leastInside);
    EXPECT_GE(darkestRest, kPalePlate);
    EXPECT_GE(weakest, 3.0);
    EXPECT_EQ(changedOutside, 0);
    Close();
  }
}

// The grip plate promises no more than the corner handle gives: it is the handle's square at draw
// scale 1. In the background (two pixels per unit) its pale metal fills the square from a pixel
// inside the square's inner edges on, while the bench along the face's bottom and right edges and
// the pixels just round the square's inner edges stay dark right up to the square.
TEST_F(Face, TheGripPlateIsTheCornerHandlesSquareAtDrawScaleOne) {
  const IGraphicsWin& g = OpenAt(1.0f);
  const IRECT square = g.GetCornerResizer()->GetRECT();
  const Picture bg = LoadPicture("resources/BG@2x.png");
  ASSERT_EQ(bg.width, 2 * g.Width());
  ASSERT_EQ(bg.height, 2 * g.Height());
  const int l = static_cast<int>(2 * square.L), t = static_cast<int>(2 * square.T);
  const int right = bg.width - 1, bottom = bg.height - 1;
  int darkInside = 0, paleOutside = 0;
  for (int y = 0; y < bg.height; ++y) {
    for (int x = 0; x < bg.width; ++x) {
      if (x >= l && y >= t) {
        darkInside += x > l && y > t && bg.Luminance(x, y) < kPalePlate;
      } else {
        const bool bench = x == right || y == bottom;
        const bool round = (x == l - 1 && y >= t - 1) || (y == t - 1 && x >= l - 1);
        paleOutside += (bench || round) && bg.Luminance(x, y) >= kPalePlate;
      }
    }
  }
  EXPECT_EQ(darkInside, 0);
  EXPECT_EQ(paleOutside, 0);
}

// The corner-handle picture in docs/ (tools/corner_picture.cpp takes it) shows the editor's
// bottom-right 96 x 96 pixels at the defaults, at rest and then with the pointer on the handle,
// 8 transparent pixels apart; it may lag the drawing by a step of rounding.
TEST_F(Face, TheDocsPictureOfTheCornerHandleIsWhatTheEditorShows) {
  const Picture docs = LoadPicture("docs/corner-handle.png");
  ASSERT_EQ(docs.width, 2 * 96 + 8);
  ASSERT_EQ(docs.height, 96);
  OpenAt(1.0f);
  Move(300, 300, 0);
  Pump(16);
  const Picture rest = Shown();
  Move(596, 596, 0);
  Pump(16);
  const Picture lit = Shown();
  int differing = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      for (int c = 0; c < 4; ++c) {
        differing += std::abs(docs.At(x, y)[c] - rest.At(504 + x, 504 + y)[c]) > 2;
        differing += std::abs(docs.At(104 + x, y)[c] - lit.At(504 + x, 504 + y)[c]) > 2;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// The angles (degrees clockwise from straight up) of the dots printed round the knob centred at
// (cx, cy) units on the background: the bright runs along the circle of radius 46.2 units.
std::vector<double> ScaleDots(const Picture& bg, double cx, double cy) {
  const double step = 0.1;
  std::vector<double> angles;
  double sum = 0, weight = 0;
  for (double a = -175.0; a <= 175.0; a += step) {
    const double rad = a * kPi / 180.0;
    const double l =
        bg.LuminanceAt(2 * (cx + 46.2 * std::sin(rad)), 2 * (cy - 46.2 * std::cos(rad)));
    if (l > 0.15) {
      sum += a * l;
      weight += l;
    } else if (weight > 0) {
      angles.push_back(sum / weight);
      sum = weight = 0;
    }
  }
  return angles;
}

// The angle of a knob's pointer in the picture at draw scale 1: the direction of the centroid of
// the bright line on its cap.
double PointerAngle(const Picture& shown, double cx, double cy) {
  double sx = 0, sy = 0;
  for (int y = static_cast<int>(cy) - 28; y < cy + 28; ++y) {
    for (int x = static_cast<int>(cx) - 28; x < cx + 28; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      const uint8_t* p = shown.At(x, y);
      if (r < 6.0 || r > 26.0 || std::min({p[0], p[1], p[2]}) < 170) continue;
      sx += dx;
      sy += dy;
    }
  }
  return std::atan2(sx, -sy) * 180.0 / kPi;
}

// Set to a whole value k, every knob's pointer stands on the k-th dot of its printed scale: the
// volumes' squared curve puts their dots closer together towards the top of the range.
TEST_F(Face, EachKnobPointsAtItsPrintedValue) {
  const Picture bg = LoadPicture("resources/BG@2x.png");
  ASSERT_EQ(bg.width, 1200);

  struct Knob {
    const char* name;
    ParamIndex param;
    double cx, cy;
  };
  const Knob knobs[] = {{"VOLUME 1", kVolume1, 107, 105}, {"VOLUME 2", kVolume2, 300, 105},
                        {"MASTER", kMaster, 490, 105},    {"BASS", kBass, 107, 251},
                        {"MID", kMid, 300, 251},          {"TREBLE", kTreble, 490, 251}};
  std::vector<std::vector<double>> dots;
  for (const Knob& k : knobs) {
    dots.push_back(ScaleDots(bg, k.cx, k.cy));
    ASSERT_EQ(dots.back().size(), 11u) << k.name << ::testing::PrintToString(dots.back());
  }
  Open();
  for (int value = 0; value <= 10; ++value) {
    for (const Knob& k : knobs) SetFromHost(k.param, value);
    Pump(16);
    const Picture shown = Shown();
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::string(knobs[i].name) + " at " + std::to_string(value));
      EXPECT_NEAR(PointerAngle(shown, knobs[i].cx, knobs[i].cy), dots[i][value], 2.0);
    }
  }
  // VOLUME 1's default, 2.0, is its third dot, at about 11 o'clock; MASTER's at about 8.
  EXPECT_NEAR(dots[0][2], -22.4, 2.0);
  EXPECT_NEAR(dots[2][2], -112.7, 2.0);
}

// The contrast of a line of print in a box (units): its letters' cores (the 95th percentile of
// luminance) against the ground (the median), and the height in pixels of the rows that hold
// ink, pixels at least 2 : 1 against the ground.
struct Print {
  double ink, ground, contrast;
  int rows;
};

Print MeasurePrint(const Picture& shown, float scale, double l, double t, double r, double b) {
  const std::vector<double> lum = shown.Luminances(l * scale, t * scale, r * scale, b * scale);
  Print p{Quantile(lum, 0.95), Quantile(lum, 0.5), 0, 0};
  p.contrast = Contrast(p.ink, p.ground);
  const int y0 = static_cast<int>(std::ceil(t * scale - 0.5));
  const int y1 = static_cast<int>(std::ceil(b * scale - 0.5));
  for (int y = y0; y < y1; ++y) {
    const std::vector<double> row = shown.Luminances(l * scale, y, r * scale, y + 1);
    p.rows +=
        std::any_of(row.begin(), row.end(), [&](double v) { return Contrast(v, p.ground) >= 2.0; });
  }
  return p;
}

// The model labels, dim and lit, and the jacks' captions read against the face: the dim labels
// at 4.5 : 1 or more, the lit one well brighter, and at half scale the labels and captions still
// capitals of 4 pixels or more at 3 : 1 or more.
TEST_F(Face, SmallPrintReadsAtEveryScale) {
  // Label rows of the model button (at 161, 79): centres 52 + 16 k units below its top.
  const auto labelBox = [](int row) {
    const double centre = 79 + 52 + 16 * row;
    return std::array<double, 4>{174, centre - 7, 241, centre + 7};
  };
  struct Caption {
    const char* text;
    std::array<double, 4> box;
  };
  const Caption captions[] = {{"OUTPUT", {40, 360, 110, 380}},
                              {"DC 9V", {270, 360, 330, 380}},
                              {"INPUT", {500, 360, 560, 380}}};
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE("draw scale " + std::to_string(scale));
    OpenAt(scale);
    for (int model = 0; model < 4; ++model) {
      SetFromHost(kModel, model);
      Pump(16);
      const Picture shown = Shown();
      std::array<Print, 4> rows;
      for (int r = 0; r < 4; ++r) {
        const auto& b = labelBox(r);
        rows[r] = MeasurePrint(shown, scale, b[0], b[1], b[2], b[3]);
      }
      for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE("model " + std::to_string(model) + ", label " + std::to_string(r));
        if (r == model) {
          for (int other = 0; other < 4; ++other) {
            if (other != r) {
              EXPECT_GE(rows[r].ink, 1.5 * rows[other].ink);
            }
          }
        } else {
          EXPECT_GE(rows[r].contrast, scale == 1.0f ? 4.5 : 3.0);
        }
        EXPECT_GE(rows[r].rows, 9 * scale);
      }
    }
    const Picture shown = Shown();
    for (const Caption& c : captions) {
      SCOPED_TRACE(c.text);
      const Print p = MeasurePrint(shown, scale, c.box[0], c.box[1], c.box[2], c.box[3]);
      EXPECT_GE(p.contrast, scale == 1.0f ? 4.5 : 3.0);
      EXPECT_GE(p.rows, 9 * scale);
    }
    Close();
  }
}

// The value bubble as drawn: a white box with a black outline and the value's text centred in it,
// its tip narrowing towards the knob, and the face round it untouched.
class Bubble : public Face {
 protected:
  // before: the picture without the bubble; the caller (moved or not) may differ from it.
  void ExpectBubble(const Picture& before, const Picture& shown, const IBubbleControl& bubble,
                    const IRECT& caller, bool above) {
    const IRECT r = bubble.GetRECT();
    ASSERT_EQ(bubble.PlacedAbove(), above);
    const int l = static_cast<int>(r.L), t = static_cast<int>(r.T);
    const int right = static_cast<int>(r.R), bottom = static_cast<int>(r.B);
    const int mx = static_cast<int>(r.MW());
    int changedOutside = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        const bool near = x >= l - 1 && x <= right && y >= t - 1 && y <= bottom;
        if (!near && !caller.Contains(x + 0.5f, y + 0.5f))
          changedOutside += before.MaxChannelGap(shown, x, y) > 1;
      }
    }
    EXPECT_EQ(changedOutside, 0);

    // The box: above the tip when the bubble is above, below it otherwise.
    const int arrow = static_cast<int>(IBubbleControl::kArrowSize);
    const int boxT = above ? t : t + arrow;
    const int boxB = above ? bottom - arrow : bottom;
    const auto white = [&](int x, int y) {
      const uint8_t* p = shown.At(x, y);
      return std::min({p[0], p[1], p[2]}) >= 250;
    };
    // The outline, a line of one unit on the box's edge, darkens the half pixel inside it.
    const auto outlined = [&](int x, int y) {
      const uint8_t* p = shown.At(x, y);
      return std::max({p[0], p[1], p[2]}) <= 200;
    };
    const int midY = (boxT + boxB) / 2;
    for (int x = l + 6; x < right - 6; ++x) {
      if (x > mx - 10 && x < mx + 10) continue;  // the tip's side
      EXPECT_TRUE(outlined(x, above ? boxB - 1 : boxT)) << x;
    }
    EXPECT_TRUE(outlined(l + 12, above ? boxT : boxB - 1));
    EXPECT_TRUE(outlined(l, midY));
    EXPECT_TRUE(outlined(right - 1, midY));
    for (int x = l + 3; x < right - 3; ++x) {
      EXPECT_TRUE(white(x, boxT + 2)) << x;
      EXPECT_TRUE(white(x, boxB - 3)) << x;
    }
    // The text: dark ink in the middle of the box, centred on it, about as wide as the string.
    int inkL = right, inkR = l, inkRows = 0;
    for (int y = boxT + 3; y < boxB - 3; ++y) {
      bool any = false;
      for (int x = l + 3; x < right - 3; ++x) {
        if (shown.At(x, y)[0] < 128) {
          inkL = std::min(inkL, x);
          inkR = std::max(inkR, x + 1);
          any = true;
        }
      }
      inkRows += any;
    }
    const IRECT text = UI().MeasureText(bubble.GetText(), bubble.GetString());
    EXPECT_NEAR(0.5 * (inkL + inkR), r.MW(), 2.0);
    EXPECT_NEAR(inkR - inkL, text.W(), 3.0);
    EXPECT_GE(inkRows, 8);
    // The tip, between the box and the anchor: white in the middle of each of its rows, drawn
    // over a width that narrows towards the anchor, and the face beside it untouched.
    int lastWidth = 1000;
    for (int i = 1; i < arrow - 1; ++i) {
      const int y = above ? boxB + i : boxT - 1 - i;
      int width = 0;
      for (int x = mx - 10; x <= mx + 10; ++x) width += before.MaxChannelGap(shown, x, y) > 8;
      EXPECT_LE(width, lastWidth) << "row " << y;
      lastWidth = width;
      EXPECT_LE(before.MaxChannelGap(shown, mx - 12, y), 1) << "row " << y;
      EXPECT_LE(before.MaxChannelGap(shown, mx + 12, y), 1) << "row " << y;
    }
    EXPECT_LE(lastWidth, 6);
    EXPECT_TRUE(white(mx, above ? boxB + 1 : boxT - 2));
  }
};

TEST_F(Bubble, AboveAKnobItPointsDownAtIt) {
  Open();
  Pump(16);
  const Picture before = Shown();
  const int x = CentreX(2), y = CentreY(2);  // VOLUME 2
  Press(x, y);
  Move(x, y - 10);
  Pump(300);  // faded in
  const IBubbleControl& bubble = *UI().GetBubble(0);
  ASSERT_EQ(bubble.GetOpacity(), 1.0f);
  EXPECT_EQ(bubble.GetRECT().B, 52.0f);
  ExpectBubble(before, Shown(), bubble, UI().GetControl(2)->GetRECT(), true);
  Release(x, y - 10);
}

// A bubble that would cross the top of the editor is placed below its knob, pointing up at it.
TEST_F(Bubble, BelowAKnobItPointsUpAtIt) {
  IGraphicsWin& g = Open();
  Pump(16);
  const Picture before = Shown();
  IControl* knob = g.GetControl(2);  // VOLUME 2, its bottom edge at 158
  g.ShowBubble(knob, knob->GetRECT().MW(), 30.0f, "4.0", EDirection::Vertical, IRECT(0, 0, 50, 20));
  Pump(300);
  const IBubbleControl& bubble = *g.GetBubble(0);
  ASSERT_EQ(bubble.GetOpacity(), 1.0f);
  EXPECT_EQ(bubble.GetRECT().T, 158.0f);
  ExpectBubble(before, Shown(), bubble, IRECT(), false);
}

}  // namespace
