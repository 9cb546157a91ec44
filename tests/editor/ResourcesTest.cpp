// The editor's images and font as committed under resources/: pixel sizes, alpha channel,
// filmstrip frames, transparency, and what each frame shows (knob pointer, lit model label,
// lit name plate). The images are stored at 2 pixels per editor unit, frames stacked top to
// bottom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The decoders are the ones the core links.
#include <stb/stb_image.h>
#include <stb/stb_truetype.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string ResourcePath(const std::string& name) {
  return std::string(KORVO_SOURCE_DIR) + "/resources/" + name;
}

struct Rgba {
  int r, g, b, a;
  int Chroma() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// A decoded filmstrip: RGBA pixels, frames of the full width stacked top to bottom.
class Strip {
 public:
  Strip(const std::string& file, int frames) : frames_(frames) {
    int channels = 0;
    unsigned char* data = stbi_load(ResourcePath(file).c_str(), &w_, &h_, &channels, 4);
    if (data == nullptr) return;
    px_.assign(data, data + static_cast<size_t>(w_) * h_ * 4);
    stbi_image_free(data);
  }
  bool Loaded() const { return !px_.empty(); }
  int Width() const { return w_; }
  int FrameHeight() const { return h_ / frames_; }
  int Frames() const { return frames_; }
  // Pixel x, y of frame f.
  Rgba At(int f, int x, int y) const {
    const unsigned char* p = &px_[(static_cast<size_t>(f * FrameHeight() + y) * w_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // Calls fn(x, y, pixel) for every pixel of frame f.
  template <class Fn>
  void ForEach(int f, Fn fn) const {
    for (int y = 0; y < FrameHeight(); ++y) {
      for (int x = 0; x < w_; ++x) fn(x, y, At(f, x, y));
    }
  }

 private:
  int frames_, w_ = 0, h_ = 0;
  std::vector<unsigned char> px_;
};

// Hue in degrees (0 red, 120 green, 240 blue) of a mean colour.
double Hue(double r, double g, double b) {
  return std::fmod(std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180.0 / kPi + 360.0,
                   360.0);
}

double AngleGap(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

// From the control table: pixel size, frame count and the frame size in editor units that each
// control's rectangle takes (pixels / 2, truncated: 187 pixels give 93 units).
struct ImageCase {
  const char* file;
  int width, height, frames;
  int unitWidth, unitHeight;
};
constexpr ImageCase kImages[] = {
    {"BG@2x.png", 1200, 1200, 1, 600, 600},  {"KNOB@2x.png", 212, 12932, 61, 106, 106},
    {"SW@2x.png", 187, 392, 2, 93, 98},      {"SW2@2x.png", 120, 72, 2, 60, 18},
    {"BUTTON@2x.png", 164, 920, 4, 82, 115},
};

TEST(ResourcesTest, EveryImageHasItsPixelSizeAlphaChannelAndFrames) {
  for (const ImageCase& c : kImages) {
    SCOPED_TRACE(c.file);
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info(ResourcePath(c.file).c_str(), &w, &h, &channels))
        << stbi_failure_reason();
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(channels, 4);  // stored with an alpha channel
    EXPECT_EQ(h % c.frames, 0);
    EXPECT_EQ(w / 2, c.unitWidth);
    EXPECT_EQ(h / c.frames / 2, c.unitHeight);
  }
}

// Alpha everywhere in every frame: the background and the name plate opaque, the footswitch
// strip (which only sizes the footswitch area over the drawn footswitch) fully transparent.
TEST(ResourcesTest, OpaqueAndTransparentImagesAreSoEverywhere) {
  struct Case {
    const char* file;
    int frames, alpha;
  };
  for (const Case& c :
       {Case{"BG@2x.png", 1, 255}, Case{"SW2@2x.png", 2, 255}, Case{"SW@2x.png", 2, 0}}) {
    SCOPED_TRACE(c.file);
    const Strip s(c.file, c.frames);
    ASSERT_TRUE(s.Loaded());
    for (int f = 0; f < s.Frames(); ++f) {
      int wrong = 0;
      s.ForEach(f, [&](int, int, Rgba p) { wrong += p.a != c.alpha; });
      EXPECT_EQ(wrong, 0) << "frame " << f;
    }
  }
}

// Frame 0 shows light-grey letters, frame 1 red ones.
TEST(ResourcesTest, NamePlateIsUnlitGreyThenLitRed) {
  const Strip s("SW2@2x.png", 2);
  ASSERT_TRUE(s.Loaded());
  double redness[2] = {0, 0};
  int letters[2] = {0, 0};
  int tinted[2] = {0, 0};
  for (int f = 0; f < 2; ++f) {
    s.ForEach(f, [&](int, int, Rgba p) {
      redness[f] += p.r - 0.5 * (p.g + p.b);
      if (std::max({p.r, p.g, p.b}) > 170) {  // the letters' cores
        ++letters[f];
        tinted[f] += p.Chroma() > 40;
      }
    });
    redness[f] /= s.Width() * s.FrameHeight();
  }
  EXPECT_GT(redness[1], redness[0] + 20.0);
  EXPECT_GT(letters[0], 200);
  EXPECT_EQ(tinted[0], 0);  // grey
  EXPECT_GT(letters[1], 200);
  EXPECT_EQ(tinted[1], letters[1]);  // red
}

// The model button: transparent margin of 2 pixels (1 unit) round the opaque panel; in frame k the
// label of model k is lit in its hue, the other three dim.
TEST(ResourcesTest, ModelButtonLightsOneLabelPerFrameInItsHue) {
  const Strip s("BUTTON@2x.png", 4);
  ASSERT_TRUE(s.Loaded());
  ASSERT_EQ(s.FrameHeight(), 230);
  // Label rows (pixels within a frame, under the red button) and their lit hues.
  struct Row {
    const char* label;
    int top, bottom;
    double hue;
  };
  constexpr Row kRows[] = {{"M-JTAMP", 90, 118, 3.0},
                           {"F-VIBE", 122, 150, 81.0},
                           {"F-BLACK", 154, 182, 190.0},
                           {"CUSTOM", 186, 214, 269.0}};
  for (int f = 0; f < 4; ++f) {
    SCOPED_TRACE(kRows[f].label);
    int marginVisible = 0, panelTransparent = 0;
    s.ForEach(f, [&](int x, int y, Rgba p) {
      const bool margin = x < 2 || y < 2 || x >= 162 || y >= 228;
      const bool panel = x >= 14 && y >= 14 && x < 150 && y < 216;
      marginVisible += margin && p.a != 0;
      panelTransparent += panel && p.a != 255;
    });
    EXPECT_EQ(marginVisible, 0);
    EXPECT_EQ(panelTransparent, 0);

    double chroma[4];
    for (int r = 0; r < 4; ++r) {
      double sum = 0, wr = 0, wg = 0, wb = 0;
      for (int y = kRows[r].top; y < kRows[r].bottom; ++y) {
        for (int x = 8; x < 156; ++x) {
          const Rgba p = s.At(f, x, y);
          sum += p.Chroma();
          wr += p.r * p.Chroma();
          wg += p.g * p.Chroma();
          wb += p.b * p.Chroma();
        }
      }
      chroma[r] = sum / ((kRows[r].bottom - kRows[r].top) * 148.0);
      if (r == f) {
        EXPECT_LT(AngleGap(Hue(wr, wg, wb), kRows[r].hue), 15.0);
      }
    }
    for (int r = 0; r < 4; ++r) {
      if (r == f) continue;
      EXPECT_GT(chroma[f], 5.0 * chroma[r]) << kRows[r].label << " is lit too";
    }
  }
}

// Angle of the knob's pointer in frame f, degrees clockwise from straight up: the direction of the
// centroid of the bright pointer line on the cap, between radii 12 and 50 pixels.
double PointerAngle(const Strip& s, int f) {
  double sx = 0, sy = 0;
  int n = 0;
  s.ForEach(f, [&](int x, int y, Rgba p) {
    const double dx = x + 0.5 - 106.0, dy = y + 0.5 - 106.0;
    const double r = std::hypot(dx, dy);
    if (r < 12.0 || r > 50.0 || std::min({p.r, p.g, p.b}) < 170) return;
    sx += dx;
    sy += dy;
    ++n;
  });
  EXPECT_GT(n, 50) << "no pointer in frame " << f;
  return std::atan2(sx, -sy) * 180.0 / kPi;
}

// The knob: a disc of radius 88 pixels (44 units), transparent outside it; frame k shows the
// pointer at k / 60 of a 300-degree sweep, from the lower-left stop through straight up to the
// lower-right stop, turning faster around the middle frames than near the stops.
TEST(ResourcesTest, KnobFramesAreDiscsWithThePointerSweepingThreeHundredDegrees) {
  const Strip s("KNOB@2x.png", 61);
  ASSERT_TRUE(s.Loaded());
  ASSERT_EQ(s.FrameHeight(), 212);
  for (int f = 0; f < 61; ++f) {
    int outside = 0, inside = 0;
    s.ForEach(f, [&](int x, int y, Rgba p) {
      const double r = std::hypot(x + 0.5 - 106.0, y + 0.5 - 106.0);
      outside += r > 89.0 && p.a != 0;
      inside += r < 86.5 && p.a != 255;
    });
    EXPECT_EQ(outside, 0) << "frame " << f;
    EXPECT_EQ(inside, 0) << "frame " << f;
  }
  struct Stop {
    int frame;
    double degrees;
  };
  for (const Stop& st : {Stop{0, -150.0}, Stop{30, 0.0}, Stop{60, 150.0}}) {
    EXPECT_NEAR(PointerAngle(s, st.frame), st.degrees, 2.0) << "frame " << st.frame;
  }
  std::vector<double> angle(61);
  for (int f = 0; f < 61; ++f) angle[f] = PointerAngle(s, f);
  for (int f = 1; f < 61; ++f) EXPECT_GT(angle[f], angle[f - 1]) << "frame " << f;
  // Mean step per frame near each stop and around the middle.
  const double low = (angle[5] - angle[0]) / 5, middle = (angle[35] - angle[25]) / 10,
               high = (angle[60] - angle[55]) / 5;
  EXPECT_GT(middle, 2.0 * low);
  EXPECT_GT(middle, 2.0 * high);
}

std::string NameString(const stbtt_fontinfo& font, int nameId) {
  int length = 0;
  const char* s = stbtt_GetFontNameString(&font, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                          STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, nameId);
  std::string out;
  for (int i = 1; s != nullptr && i < length; i += 2) out += s[i];  // UTF-16BE, ASCII here
  return out;
}

TEST(ResourcesTest, FontIsRobotoRegularWithTheGlyphsTheEditorShows) {
  std::ifstream in(ResourcePath("Roboto-Regular.ttf"), std::ios::binary);
  const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(data.empty());
  stbtt_fontinfo font;
  ASSERT_TRUE(stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)));
  EXPECT_EQ(NameString(font, 1), "Roboto");
  EXPECT_EQ(NameString(font, 2), "Regular");
  // The value bubble's texts: digits, signs, the point and letters.
  for (char c :
       std::string("0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    EXPECT_NE(stbtt_FindGlyphIndex(&font, c), 0) << c;
  }
  std::ifstream licence(ResourcePath("Roboto-LICENSE.txt"));
  const std::string text{std::istreambuf_iterator<char>(licence), {}};
  EXPECT_NE(text.find("Apache License"), std::string::npos);
}

}  // namespace
