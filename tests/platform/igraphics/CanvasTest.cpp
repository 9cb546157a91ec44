// The software drawing surface: bitmap resampling (exact copy, area average, bilinear, frame
// edges), source-over compositing with opacity, the clip, exact-area anti-aliasing of rectangles,
// rounded rectangles and triangles, text placement.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FontStore.h"

namespace {

using iplug::igraphics::APIBitmap;
using iplug::igraphics::Canvas;
using iplug::igraphics::COLOR_BLACK;
using iplug::igraphics::COLOR_TRANSPARENT;
using iplug::igraphics::COLOR_WHITE;
using iplug::igraphics::EAlign;
using iplug::igraphics::EVAlign;
using iplug::igraphics::Font;
using iplug::igraphics::IColor;
using iplug::igraphics::IRECT;

std::string Str(const IColor& c) {
  return "(" + std::to_string(c.A) + ", " + std::to_string(c.R) + ", " + std::to_string(c.G) +
         ", " + std::to_string(c.B) + ")";
}

// A bitmap of width x height pixels given row by row, at scale 1.
std::unique_ptr<APIBitmap> MakeBitmap(int width, int height, const std::vector<IColor>& pixels) {
  std::vector<uint8_t> rgba;
  for (const IColor& p : pixels) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(p.R), static_cast<uint8_t>(p.G),
                             static_cast<uint8_t>(p.B), static_cast<uint8_t>(p.A)});
  }
  return std::make_unique<APIBitmap>(width, height, 1, std::move(rgba));
}

const Font* Roboto() {
  static const std::unique_ptr<Font> font = [] {
    std::ifstream file(std::string(KORVO_SOURCE_DIR) + "/resources/Roboto-Regular.ttf",
                       std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    return Font::FromBytes(bytes.data(), bytes.size());
  }();
  return font.get();
}

TEST(Canvas, DrawBitmapCopiesExactlyAtOneToOneOnWholePixels) {
  // Every pixel different, alphas from 1 to 255.
  std::vector<IColor> pixels;
  for (int i = 0; i < 20; ++i)
    pixels.push_back(IColor(i == 0 ? 255 : 1 + i * 13, 12 * i, 250 - 11 * i, (37 * i) % 256));
  const auto bitmap = MakeBitmap(5, 4, pixels);
  Canvas canvas(8, 8);
  canvas.DrawBitmap(*bitmap, 1, 1, 3, 2, IRECT(2, 3, 5, 5));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
      EXPECT_EQ(canvas.PixelAt(x, y),
                inside ? pixels[(y - 3 + 1) * 5 + (x - 2 + 1)] : COLOR_TRANSPARENT);
    }
  }
}

TEST(Canvas, DrawBitmapResamplesByAreaWhenShrinkingAndBilinearlyWhenEnlarging) {
  const IColor red{255, 255, 0, 0};
  const auto grey = [](int v) { return IColor(255, v, v, v); };
  const struct {
    const char* name;
    int srcW, srcH;
    std::vector<IColor> src;
    IRECT dest;
    std::vector<IColor> expected;  // the dest row, from x = 0
  } cases[] = {
      // 2:1 in both axes: each 2 x 2 block becomes its mean, averaged on premultiplied colour
      // (half of an opaque red block transparent gives half-covered red, not dark red).
      {"2:1 checker blocks",
       4,
       2,
       {IColor(255, 10, 20, 30), IColor(255, 50, 60, 70), red, COLOR_TRANSPARENT,
        IColor(255, 50, 60, 70), IColor(255, 10, 20, 30), COLOR_TRANSPARENT, red},
       IRECT(0, 0, 2, 1),
       {IColor(255, 30, 40, 50), IColor(128, 255, 0, 0)}},
      // 3:2: dest pixel 0 covers source [0, 1.5), pixel 1 covers [1.5, 3).
      {"3:2 box filter",
       3,
       1,
       {grey(0), grey(90), grey(180)},
       IRECT(0, 0, 2, 1),
       {grey(30), grey(150)}},
      // 1:2: centres at source -0.25 (held at 0), 0.25, 0.75, 1.25 (held at 1).
      {"1:2 bilinear",
       2,
       1,
       {grey(0), grey(255)},
       IRECT(0, 0, 4, 1),
       {grey(0), grey(64), grey(191), grey(255)}},
      // 1:1 half a pixel off: each dest pixel is the average of its two neighbours, the first
      // and last half covered.
      {"1:1 half a pixel off",
       2,
       1,
       {grey(0), grey(200)},
       IRECT(0.5f, 0, 2.5f, 1),
       {IColor(128, 0, 0, 0), grey(100), IColor(128, 200, 200, 200)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = MakeBitmap(c.srcW, c.srcH, c.src);
    Canvas canvas(static_cast<int>(c.expected.size()) + 1, 2);
    canvas.DrawBitmap(*bitmap, 0, 0, c.srcW, c.srcH, c.dest);
    for (size_t x = 0; x < c.expected.size(); ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(Str(canvas.PixelAt(static_cast<int>(x), 0)), Str(c.expected[x]));
    }
    EXPECT_EQ(canvas.PixelAt(static_cast<int>(c.expected.size()), 0), COLOR_TRANSPARENT);
    EXPECT_EQ(canvas.PixelAt(0, 1), COLOR_TRANSPARENT);
  }
}

TEST(Canvas, DrawBitmapNeverReadsTheNeighbouringFrame) {
  // Two 4 x 4 frames stacked: frame 0 red, frame 1 blue.
  std::vector<IColor> strip(16, IColor(255, 255, 0, 0));
  strip.resize(32, IColor(255, 0, 0, 255));
  const auto bitmap = MakeBitmap(4, 8, strip);
  const IRECT dests[] = {IRECT(1.3f, 0.6f, 11.3f, 10.6f), IRECT(0.25f, 0.75f, 3.25f, 3.75f),
                         IRECT(2.5f, 2.5f, 6.5f, 6.5f), IRECT(0, 0, 2, 2), IRECT(0, 0, 12, 3)};
  for (int frame = 0; frame < 2; ++frame) {
    for (const IRECT& dest : dests) {
      SCOPED_TRACE("frame " + std::to_string(frame) + " into " + std::to_string(dest.L) + ", " +
                   std::to_string(dest.T) + ", " + std::to_string(dest.R) + ", " +
                   std::to_string(dest.B));
      Canvas canvas(12, 12);
      canvas.DrawBitmap(*bitmap, 0, 4 * frame, 4, 4, dest);
      int drawn = 0;
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          const IColor p = canvas.PixelAt(x, y);
          if (p.A == 0) continue;
          ++drawn;
          EXPECT_EQ(frame == 0 ? p.B : p.R, 0) << x << ", " << y << " " << Str(p);
        }
      }
      EXPECT_GT(drawn, 0);
    }
  }
}

TEST(Canvas, CompositesSourceOverAKnownBackgroundWithOpacity) {
  const auto pixel = MakeBitmap(1, 1, {IColor(255, 0, 255, 0)});
  const struct {
    const char* name;
    IColor background;
    std::function<void(Canvas&)> draw;
    IColor expected;
  } cases[] = {
      {"white at half opacity over opaque", IColor(255, 0, 0, 200),
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), COLOR_WHITE, 0.5f); },
       IColor(255, 128, 128, 228)},
      {"half-alpha white over opaque black", COLOR_BLACK,
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), IColor(128, 255, 255, 255)); },
       IColor(255, 128, 128, 128)},
      {"colour kept over transparent", COLOR_TRANSPARENT,
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), IColor(255, 200, 100, 50), 0.25f); },
       IColor(64, 200, 100, 50)},
      // alpha 0.75 + 0.2 * 0.25 = 0.8; red 0.2 * 0.25 / 0.8, blue 0.75 / 0.8.
      {"over translucent", IColor(51, 255, 0, 0),
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), IColor(255, 0, 0, 255), 0.75f); },
       IColor(204, 16, 0, 239)},
      {"components limited to 0..255", COLOR_TRANSPARENT,
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), IColor(300, -5, 128, 999)); },
       IColor(255, 0, 128, 255)},
      {"opacity above 1 counts as 1", COLOR_BLACK,
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), COLOR_WHITE, 7.0f); }, COLOR_WHITE},
      {"opacity not a number draws nothing", COLOR_BLACK,
       [](Canvas& c) { c.FillRect(IRECT(0, 0, 2, 2), COLOR_WHITE, NAN); }, COLOR_BLACK},
      {"bitmap at half opacity", IColor(255, 0, 0, 255),
       [&](Canvas& c) { c.DrawBitmap(*pixel, 0, 0, 1, 1, IRECT(0, 0, 2, 2), 0.5f); },
       IColor(255, 0, 128, 128)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(2, 2);
    canvas.Clear(c.background);
    c.draw(canvas);
    EXPECT_EQ(Str(canvas.PixelAt(1, 1)), Str(c.expected));
  }
}

TEST(Canvas, EveryOperationStaysWithinTheClip) {
  const auto bitmap = MakeBitmap(1, 1, {COLOR_BLACK});
  const IColor blue(255, 0, 0, 255);
  const struct {
    const char* name;
    std::function<void(Canvas&)> draw;
  } ops[] = {
      {"Clear", [&](Canvas& c) { c.Clear(blue); }},
      {"FillRect", [&](Canvas& c) { c.FillRect(IRECT(-3, -3, 30, 30), blue); }},
      {"FillRoundRect", [&](Canvas& c) { c.FillRoundRect(IRECT(-3, -3, 30, 30), blue, 4); }},
      {"DrawRoundRect", [&](Canvas& c) { c.DrawRoundRect(IRECT(3, 3, 8, 8), blue, 1, 4); }},
      {"FillTriangle", [&](Canvas& c) { c.FillTriangle(-20, 30, 30, 30, 30, -20, blue); }},
      {"DrawBitmap", [&](Canvas& c) { c.DrawBitmap(*bitmap, 0, 0, 1, 1, IRECT(-1, -1, 11, 11)); }},
      {"DrawText",
       [&](Canvas& c) {
         c.DrawText(Roboto(), 16, blue, IRECT(0, 0, 10, 10), EAlign::Center, EVAlign::Middle,
                    "MMM");
       }},
  };
  // Pixel centres inside the clip: x 2..6 (centres 2.5..6.5 in [2.4, 7.5)), y 4..7.
  const IRECT clip(2.4f, 3.6f, 7.5f, 8.2f);
  for (const auto& op : ops) {
    SCOPED_TRACE(op.name);
    Canvas canvas(10, 10);
    canvas.SetClip(clip);
    op.draw(canvas);
    int inside = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool clipped = !(x >= 2 && x <= 6 && y >= 4 && y <= 7);
        if (clipped)
          EXPECT_EQ(canvas.PixelAt(x, y), COLOR_TRANSPARENT) << x << ", " << y;
        else
          inside += canvas.PixelAt(x, y).A > 0;
      }
    }
    EXPECT_GT(inside, 0);
    // Without the clip the whole surface is open again.
    canvas.ClearClip();
    canvas.Clear(blue);
    EXPECT_EQ(canvas.PixelAt(0, 0), blue);
    EXPECT_EQ(canvas.PixelAt(9, 9), blue);
  }

  // A clip reaching outside the surface is cut to it; one holding no pixel centre blocks all.
  Canvas canvas(4, 4);
  canvas.SetClip(IRECT(-5, -5, 2, 2));
  canvas.Clear(blue);
  EXPECT_EQ(canvas.PixelAt(1, 1), blue);
  EXPECT_EQ(canvas.PixelAt(2, 1), COLOR_TRANSPARENT);
  canvas.SetClip(IRECT(2.6f, 0, 3.4f, 4));
  canvas.FillRect(IRECT(0, 0, 4, 4), blue);
  EXPECT_EQ(canvas.PixelAt(2, 3), COLOR_TRANSPARENT);
  EXPECT_EQ(canvas.PixelAt(3, 3), COLOR_TRANSPARENT);
}

// A window redraws only the regions marked: each pixel must come out of a region as it comes out
// of the whole surface, whatever the region's edges cut through. Shapes, bitmaps and text at
// positions from a fixed sequence, drawn whole and through four regions split at a point.
TEST(Canvas, APixelIsTheSameInAnyRegionThatDrawsIt) {
  const auto bitmap = MakeBitmap(3, 2,
                                 {IColor(255, 200, 10, 10), IColor(90, 0, 200, 40), COLOR_BLACK,
                                  IColor(128, 30, 60, 90), COLOR_WHITE, IColor(255, 0, 0, 255)});
  uint32_t state = 12345;
  const auto next = [&](float lo, float hi) {
    state = state * 1664525u + 1013904223u;  // a linear congruential sequence
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int n = 0; n < 300; ++n) {
    float v[16];
    for (float& x : v) x = next(-10.0f, 90.0f);
    const IRECT r(v[0], v[1], v[0] + next(1, 70), v[1] + next(1, 70));
    const float radius = next(0, 20), thickness = next(0.3f, 4);
    const auto draw = [&](Canvas& c) {
      c.Clear(IColor(255, 40, 50, 60));
      c.DrawBitmap(*bitmap, 0, 0, 3, 2, IRECT(v[2], v[3], v[2] + 40, v[3] + 30), 0.8f);
      c.FillRoundRect(r, IColor(200, 250, 250, 250), radius, 0.9f);
      c.DrawRoundRect(r, COLOR_BLACK, radius, thickness);
      c.FillTriangle(v[4], v[5], v[6], v[7], v[8], v[9], IColor(90, 0, 200, 40));
      c.DrawText(Roboto(), 11.3f, COLOR_BLACK, r, EAlign::Center, EVAlign::Middle, "4.25");
    };
    Canvas whole(80, 80);
    draw(whole);
    Canvas regions(80, 80);
    const float x = std::floor(next(1, 79)), y = std::floor(next(1, 79));
    for (const IRECT& region :
         {IRECT(0, 0, x, y), IRECT(x, 0, 80, y), IRECT(0, y, x, 80), IRECT(x, y, 80, 80)}) {
      regions.SetClip(region);
      draw(regions);
    }
    ASSERT_TRUE(regions.StraightRGBA() == whole.StraightRGBA()) << "case " << n;
  }
}

TEST(Canvas, ShapesCoverEachPixelByTheirExactArea) {
  Canvas canvas(8, 4);
  canvas.FillRect(IRECT(2.25f, 1, 5.5f, 3), COLOR_BLACK);
  const int rowAlpha[] = {0, 0, 191, 255, 255, 128, 0, 0};  // 0.75 and 0.5 of a pixel at the ends
  for (int x = 0; x < 8; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(canvas.PixelAt(x, 1).A, rowAlpha[x]);
    EXPECT_EQ(canvas.PixelAt(x, 2).A, rowAlpha[x]);
    EXPECT_EQ(canvas.PixelAt(x, 0).A, 0);
    EXPECT_EQ(canvas.PixelAt(x, 3).A, 0);
  }

  // The corner handle's triangle: the lower-right half of the square, either winding. Pixels
  // on the diagonal are cut exactly in half.
  for (const bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    Canvas triangle(12, 12);
    if (clockwise)
      triangle.FillTriangle(1, 11, 11, 1, 11, 11, COLOR_BLACK);
    else
      triangle.FillTriangle(1, 11, 11, 11, 11, 1, COLOR_BLACK);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const int inSquare = x >= 1 && x < 11 && y >= 1 && y < 11;
        const int diagonal = (x - 1) + (y - 1);  // 9 on the diagonal
        const int expected = !inSquare ? 0 : diagonal >= 10 ? 255 : diagonal == 9 ? 128 : 0;
        EXPECT_EQ(triangle.PixelAt(x, y).A, expected) << x << ", " << y;
      }
    }
  }
}

TEST(Canvas, RoundRectsLeaveTheirCornersOpen) {
  // Filled, radius 6 (corner circles centred 6 pixels in from each side).
  Canvas fill(20, 20);
  fill.FillRoundRect(IRECT(2, 2, 18, 18), COLOR_BLACK, 6);
  EXPECT_EQ(fill.PixelAt(10, 10), COLOR_BLACK);
  EXPECT_EQ(fill.PixelAt(2, 10), COLOR_BLACK);
  EXPECT_EQ(fill.PixelAt(10, 17), COLOR_BLACK);
  EXPECT_EQ(fill.PixelAt(1, 10).A, 0);
  for (const auto& [x, y] : {std::pair{2, 2}, {17, 2}, {2, 17}, {17, 17}}) {
    EXPECT_EQ(fill.PixelAt(x, y).A, 0) << x << ", " << y;
  }
  // The arc crosses the pixel at (3, 3): in part covered.
  EXPECT_GT(fill.PixelAt(3, 3).A, 0);
  EXPECT_LT(fill.PixelAt(3, 3).A, 255);
  EXPECT_EQ(fill.PixelAt(3, 3), fill.PixelAt(16, 16));  // symmetric

  // Outlined, stroke 2 centred on the edge at 4 and 16: pixels 3 and 4, and 15 and 16, are
  // inked; inside and outside are not; the corner beyond the outer arc (radius 6) stays open.
  Canvas outline(20, 20);
  outline.DrawRoundRect(IRECT(4, 4, 16, 16), COLOR_BLACK, 5, 2);
  for (const int x : {3, 4, 15, 16}) EXPECT_EQ(outline.PixelAt(x, 10), COLOR_BLACK) << x;
  for (const int x : {2, 5, 10, 14, 17}) EXPECT_EQ(outline.PixelAt(x, 10).A, 0) << x;
  EXPECT_EQ(outline.PixelAt(10, 3), COLOR_BLACK);
  EXPECT_EQ(outline.PixelAt(3, 3).A, 0);
  EXPECT_GT(outline.PixelAt(4, 4).A, 0);

  // A radius beyond half the shorter side is limited to it (a pill).
  Canvas pill(20, 10);
  pill.FillRoundRect(IRECT(0, 0, 20, 10), COLOR_BLACK, 100);
  EXPECT_EQ(pill.PixelAt(10, 0), COLOR_BLACK);
  EXPECT_EQ(pill.PixelAt(0, 0).A, 0);
  EXPECT_EQ(pill.PixelAt(4, 5), COLOR_BLACK);
}

// The ink (alpha above 0) of a canvas: its bounds and its alpha-weighted centre.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  double cx = 0, cy = 0, weight = 0;
};

Ink InkOf(const Canvas& canvas) {
  Ink ink;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const int a = canvas.PixelAt(x, y).A;
      if (a == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.cx += a * (x + 0.5);
      ink.cy += a * (y + 0.5);
      ink.weight += a;
    }
  }
  if (ink.weight > 0) ink.cx /= ink.weight, ink.cy /= ink.weight;
  return ink;
}

TEST(Canvas, TextIsPlacedInItsBoxByItsAlignment) {
  ASSERT_NE(Roboto(), nullptr);
  const IRECT box(20, 10, 100, 40);
  const std::string text = "123.4";  // digits: no descender, ink from the baseline up
  const float width = Roboto()->MeasureWidth(text, 14);
  const float ascent = Roboto()->Ascent(14), descent = Roboto()->Descent(14);

  {
    SCOPED_TRACE("centred, as the value bubble draws it");
    Canvas canvas(120, 50);
    EXPECT_TRUE(
        canvas.DrawText(Roboto(), 14, COLOR_BLACK, box, EAlign::Center, EVAlign::Middle, text));
    const Ink ink = InkOf(canvas);
    ASSERT_GT(ink.weight, 0);
    EXPECT_GE(ink.left, box.L);
    EXPECT_LT(ink.right, box.R);
    EXPECT_GE(ink.top, box.T);
    EXPECT_LT(ink.bottom, box.B);
    EXPECT_NEAR(ink.cx, box.MW(), 1.0);
    EXPECT_NEAR(ink.cy, box.MH(), 1.0);
    EXPECT_NEAR(ink.right + 1 - ink.left, width, 2.0);
    EXPECT_EQ(canvas.PixelAt(static_cast<int>(ink.cx), ink.top).R, 0);  // black, not grey
  }

  // Near / Top and Far / Bottom draw the same ink, moved by the difference of the pen starts
  // (box.L and box.R - width) and of the baselines (box.T + ascent and box.B + descent).
  Canvas nearTop(120, 50), farBottom(120, 50);
  nearTop.DrawText(Roboto(), 14, COLOR_BLACK, box, EAlign::Near, EVAlign::Top, text);
  farBottom.DrawText(Roboto(), 14, COLOR_BLACK, box, EAlign::Far, EVAlign::Bottom, text);
  const Ink first = InkOf(nearTop), last = InkOf(farBottom);
  ASSERT_GT(first.weight, 0);
  ASSERT_GT(last.weight, 0);
  EXPECT_GE(first.left, box.L);
  EXPECT_LT(first.left, box.L + 3);
  EXPECT_GE(first.top, box.T);
  EXPECT_LE(last.right + 1, box.R);
  EXPECT_LE(last.bottom + 1, box.B + descent + 1);
  EXPECT_NEAR(last.cx - first.cx, box.R - width - box.L, 0.5);
  EXPECT_NEAR(last.cy - first.cy, (box.B + descent) - (box.T + ascent), 0.5);
  EXPECT_NEAR(first.bottom + 1, box.T + ascent, 1.0);  // digits stand on the baseline

  // No font: nothing drawn. Empty text or zero opacity: nothing drawn either, but not a failure.
  Canvas canvas(120, 50);
  EXPECT_FALSE(
      canvas.DrawText(nullptr, 14, COLOR_BLACK, box, EAlign::Center, EVAlign::Middle, text));
  EXPECT_TRUE(canvas.DrawText(Roboto(), 14, COLOR_BLACK, box, EAlign::Center, EVAlign::Middle, ""));
  EXPECT_TRUE(
      canvas.DrawText(Roboto(), 14, COLOR_BLACK, box, EAlign::Center, EVAlign::Middle, text, 0.0f));
  EXPECT_EQ(InkOf(canvas).weight, 0);
}

}  // namespace
