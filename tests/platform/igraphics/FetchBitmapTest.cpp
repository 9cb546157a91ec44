// Fetching images by name: the editor's five images from the test program's own resources (it
// links the static core, so it carries the editor's resource table), and the order of resolution
// factors from small resource tables registered under made-up module handles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ImageCache.h"
#include "support/TestPng.h"
#include "support/ThisModule.h"
#include "windows.h"

namespace {

using iplug::igraphics::APIBitmap;
using iplug::igraphics::BitmapHandle;
using iplug::igraphics::ImageCache;

using korvo_test::ThisModule;

struct EditorImage {
  const char* name;
  int frames;
  int pixelW, pixelH;
  int unitW, unitH;
  int frameW, frameH;
};

const EditorImage kEditorImages[] = {
    {"BG.png", 1, 1200, 1200, 600, 600, 600, 600},
    {"KNOB.png", 61, 212, 12932, 106, 6466, 106, 106},
    {"SW.png", 2, 187, 392, 93, 196, 93, 98},  // 93.5 units, truncated
    {"SW2.png", 2, 120, 72, 60, 36, 60, 18},
    {"BUTTON.png", 4, 164, 920, 82, 460, 82, 115},
};

TEST(FetchBitmap, EveryEditorImageComesFromItsDoubleResolutionResourceAtScreenScales1And2) {
  const HMODULE module = ThisModule();
  ASSERT_NE(module, nullptr);
  ImageCache cache;
  std::vector<const APIBitmap*> first;
  for (const float screenScale : {1.0f, 2.0f}) {
    for (const EditorImage& image : kEditorImages) {
      SCOPED_TRACE(std::string(image.name) + " at screen scale " + std::to_string(screenScale));
      const BitmapHandle handle = cache.FetchBitmap(module, screenScale, image.name, image.frames);
      ASSERT_TRUE(handle.IsValid());
      const APIBitmap* bitmap = handle.GetAPIBitmap();
      EXPECT_EQ(bitmap->GetWidth(), image.pixelW);
      EXPECT_EQ(bitmap->GetHeight(), image.pixelH);
      EXPECT_EQ(bitmap->GetScale(), 2);
      EXPECT_EQ(handle.GetScale(), 2);
      EXPECT_EQ(handle.W(), image.unitW);
      EXPECT_EQ(handle.H(), image.unitH);
      EXPECT_EQ(handle.N(), image.frames);
      EXPECT_FALSE(handle.GetFramesAreHorizontal());
      EXPECT_EQ(handle.FW(), image.frameW);
      EXPECT_EQ(handle.FH(), image.frameH);
      EXPECT_EQ(handle.GetResourceName(), image.name);
      // Decoded once per cache: a second fetch, and the fetch at the other screen scale (the same
      // resource at the same factor), give the image already held.
      EXPECT_EQ(cache.FetchBitmap(module, screenScale, image.name, image.frames).GetAPIBitmap(),
                bitmap);
      if (screenScale == 1.0f)
        first.push_back(bitmap);
      else
        EXPECT_EQ(bitmap, first[&image - kEditorImages]);
    }
  }
  EXPECT_EQ(cache.Count(), 5);

  // Another cache decodes its own; the copies of a handle share the image and keep the name.
  ImageCache other;
  const BitmapHandle knob = other.FetchBitmap(module, 1.0f, "KNOB.png", 61);
  EXPECT_NE(knob.GetAPIBitmap(), first[1]);
  BitmapHandle copy;
  copy = knob;
  EXPECT_EQ(copy.GetAPIBitmap(), knob.GetAPIBitmap());
  EXPECT_EQ(copy.GetResourceName(), "KNOB.png");
  EXPECT_EQ(copy.N(), 61);
}

TEST(FetchBitmap, ScreenScalesWithoutTheirOwnResourceFallBackToTheDoubleResolutionOne) {
  const HMODULE module = ThisModule();
  ImageCache cache;
  // Scale 3: factors 3, 4, then 2; scale 4: 4, 3, 2; 1.5 rounds up to a target of 2; an explicit
  // target overrides the screen scale.
  const struct {
    float screenScale;
    int targetScale;
  } cases[] = {{3.0f, 0}, {4.0f, 0}, {1.5f, 0}, {1.0f, 3}, {8.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenScale) + " / target " + std::to_string(c.targetScale));
    const BitmapHandle handle =
        cache.FetchBitmap(module, c.screenScale, "SW.png", 2, false, c.targetScale);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.GetScale(), 2);
    EXPECT_EQ(handle.W(), 93);
    EXPECT_EQ(handle.FH(), 98);
  }
  EXPECT_EQ(cache.Count(), 1);
}

TEST(FetchBitmap, NamesNotFoundGiveAnEmptyHandleAndDecodeNothing) {
  const HMODULE module = ThisModule();
  ImageCache cache;
  const struct {
    HMODULE module;
    const char* name;
  } misses[] = {
      {module, "NOSUCH.png"},         {module, "BG"},  // the extension is part of the name
      {module, "Roboto-Regular.ttf"},                  // a resource, but not of type PNG
      {module, "BG@2x@2x.png"},       {module, ""},   {nullptr, "BG.png"},  // no module
  };
  for (const auto& miss : misses) {
    SCOPED_TRACE(miss.name);
    const BitmapHandle handle = cache.FetchBitmap(miss.module, 2.0f, miss.name, 2);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.GetAPIBitmap(), nullptr);
    EXPECT_EQ(handle.N(), 0);
    EXPECT_EQ(handle.W(), 0);
    EXPECT_EQ(handle.H(), 0);
    EXPECT_EQ(handle.FW(), 0);
    EXPECT_EQ(handle.FH(), 0);
    EXPECT_EQ(handle.GetScale(), 0);
  }
  EXPECT_EQ(cache.Count(), 0);
}

TEST(FetchBitmap, ConcurrentFetchesShareOneDecodedImage) {
  const HMODULE module = ThisModule();
  ImageCache cache;
  constexpr int kThreads = 8;
  std::vector<const APIBitmap*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(
        [&, i] { seen[i] = cache.FetchBitmap(module, 1.0f, "BUTTON.png", 4).GetAPIBitmap(); });
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (const APIBitmap* bitmap : seen) EXPECT_EQ(bitmap, seen[0]);
  EXPECT_EQ(cache.Count(), 1);
}

// A PNG of width x height whose every pixel is (r, g, b, a).
std::vector<unsigned char> Png(int width, int height, uint32_t rgba) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < width * height; ++i)
    for (int shift : {24, 16, 8, 0}) pixels.push_back(static_cast<unsigned char>(rgba >> shift));
  return korvo_test::EncodeTestPng(width, height, pixels.data());
}

// A resource table under a made-up handle, registered while the fixture lives. Each image is
// 10 units square at its factor, so the pixel width tells which resource was found.
class FactorOrder : public testing::Test {
 protected:
  struct Stored {
    std::string name;
    std::vector<unsigned char> bytes;
  };

  void Register(std::vector<Stored> stored) {
    mStored = std::move(stored);
    for (const Stored& s : mStored)
      mEntries.push_back(
          {s.name.c_str(), "PNG", s.bytes.data(), static_cast<DWORD>(s.bytes.size())});
    mTable = {mEntries.data(), static_cast<int>(mEntries.size())};
    korvo_win::RegisterModuleResources(Module(), &mTable);
  }
  void TearDown() override { korvo_win::UnregisterModuleResources(Module()); }
  HMODULE Module() { return reinterpret_cast<HMODULE>(&mTable); }

  static Stored At(const char* name, int pixels) {
    return {name, Png(pixels, pixels, 0x204080ffu)};
  }

  // The pixel width of the image found, 0 when none.
  int Found(float screenScale, int targetScale = 0, const char* name = "Img.png") {
    ImageCache cache;
    const BitmapHandle handle =
        cache.FetchBitmap(Module(), screenScale, name, 1, false, targetScale);
    if (!handle.IsValid()) return 0;
    EXPECT_EQ(handle.W(), handle.GetAPIBitmap()->GetWidth() / handle.GetScale());
    return handle.GetAPIBitmap()->GetWidth();
  }

  std::vector<Stored> mStored;
  std::vector<korvo_win::EmbeddedResource> mEntries;
  korvo_win::ResourceTable mTable{};
};

TEST_F(FactorOrder, TargetThenHigherFactorsThenLowerOnes) {
  // The unchanged name (11 px) and the factor-1 name (10 px), factors 2 and 4.
  Register({At("\"IMG.PNG\"", 11), At("\"IMG@1X.PNG\"", 10), At("\"IMG@2X.PNG\"", 20),
            At("\"IMG@4X.PNG\"", 40)});
  const struct {
    float screenScale;
    int targetScale;
    int pixels;
  } cases[] = {
      {1.0f, 0, 11},                  // factor 1: the unchanged name before "@1x"
      {0.5f, 0, 11},                  // below 1 the target is 1
      {2.0f, 0, 20}, {1.01f, 0, 20},  // the smallest whole number not below the scale
      {3.0f, 0, 40},                  // no factor 3: 4 comes before 2
      {4.0f, 0, 40}, {6.0f, 0, 40},   // the target is at most 4
      {1.0f, 2, 20},                  // an explicit target overrides the screen scale
      {4.0f, 1, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenScale) + " / target " + std::to_string(c.targetScale));
    EXPECT_EQ(Found(c.screenScale, c.targetScale), c.pixels);
  }
}

TEST_F(FactorOrder, LowerFactorsAreTriedWhenNoHigherOneIsStored) {
  Register({At("img@1x.png", 10), At("img@3x.png", 30), At("two@1x.png", 10), At("two@4x.png", 40),
            At("noext@2x", 20)});
  EXPECT_EQ(Found(1.0f), 10);  // "@1x" alone serves factor 1
  EXPECT_EQ(Found(2.0f), 30);
  EXPECT_EQ(Found(4.0f), 30);  // 4, then 3
  EXPECT_EQ(Found(4.0f, 2), 30);
  EXPECT_EQ(Found(2.0f, 0, "two.png"), 40);  // 2, 3, 4 before 1
  EXPECT_EQ(Found(2.0f, 0, "NoExt"), 20);    // without an extension the factor is appended
}

TEST_F(FactorOrder, DecodesToStraightRgbaAndRejectsBytesThatAreNoPng) {
  Register({{"IMG@2x.png", Png(4, 2, 0x11223380u)}, {"BAD@2x.png", {'n', 'o', 't', ' ', 'p'}}});
  ImageCache cache;
  const BitmapHandle handle = cache.FetchBitmap(Module(), 2.0f, "img.png", 2, true);
  ASSERT_TRUE(handle.IsValid());
  EXPECT_EQ(handle.W(), 2);
  EXPECT_EQ(handle.H(), 1);
  EXPECT_EQ(handle.FW(), 1);  // frames side by side
  EXPECT_EQ(handle.FH(), 1);
  // Stacked, 1 unit over 2 frames truncates to 0; the same image, fetched again.
  const BitmapHandle stacked = cache.FetchBitmap(Module(), 2.0f, "IMG.png", 2, false);
  EXPECT_EQ(stacked.GetAPIBitmap(), handle.GetAPIBitmap());
  EXPECT_EQ(stacked.FW(), 2);
  EXPECT_EQ(stacked.FH(), 0);
  const uint8_t* pixels = handle.GetAPIBitmap()->GetPixels();
  for (int i = 0; i < 4 * 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pixels[4 * i + 0], 0x11);
    EXPECT_EQ(pixels[4 * i + 1], 0x22);
    EXPECT_EQ(pixels[4 * i + 2], 0x33);
    EXPECT_EQ(pixels[4 * i + 3], 0x80);
  }
  EXPECT_FALSE(cache.FetchBitmap(Module(), 2.0f, "BAD.png").IsValid());
  EXPECT_EQ(cache.Count(), 1);
}

}  // namespace
