// Fonts: the metrics and line layout of the editor's face, UTF-8 decoding, refusing bytes that
// are no font, and the process-wide store that keeps the first font registered under a name.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FontStore.h"

namespace {

using iplug::igraphics::DecodeUtf8;
using iplug::igraphics::Font;
using iplug::igraphics::FontStore;

// Reads the font file once per process into a static local, so every test and thread shares one
// byte buffer. If the file cannot be opened, the buffer is empty, and the tests that need a font
// fail at their first ASSERT.
const std::vector<uint8_t>& RobotoBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream file(std::string(KORVO_SOURCE_DIR) + "/resources/Roboto-Regular.ttf",
                       std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return bytes;
}

std::unique_ptr<Font> Roboto() {
  // Each call parses the shared bytes into a new Font owned by the caller, so a test cannot see
  // another test's font.
  return Font::FromBytes(RobotoBytes().data(), RobotoBytes().size());
}

TEST(Font, MetricsAndWidthsScaleWithThePixelHeight) {
  const std::unique_ptr<Font> font = Roboto();
  ASSERT_NE(font, nullptr);
  for (const float size : {14.0f, 28.0f, 7.5f}) {
    SCOPED_TRACE(size);
    EXPECT_GT(font->Ascent(size), 0.0f);
    EXPECT_LT(font->Descent(size), 0.0f);
    // The pixel height is the distance from descent to ascent, so at 28 the ascent minus the
    // descent is 28 within a relative tolerance of 1e-4.
    EXPECT_NEAR(font->Ascent(size) - font->Descent(size), size, 1e-4f * size);
    // Widths are linear in the size: at 28 the text measures twice its width at 14, and at 7.5 it
    // measures 7.5 / 14 of it.
    EXPECT_NEAR(font->MeasureWidth("50.0 %", size), font->MeasureWidth("50.0 %", 14.0f) * size / 14,
                1e-4f * size);
  }
  // Each character adds its advance.
  float previous = 0.0f;
  for (const char* text : {"5", "50", "50.", "50.0", "50.0 ", "50.0 %"}) {
    SCOPED_TRACE(text);
    const float width = font->MeasureWidth(text, 14.0f);
    EXPECT_GT(width, previous);
    previous = width;
  }
  EXPECT_EQ(font->MeasureWidth("", 14.0f), 0.0f);
  // A size that is zero, negative, NaN or infinite measures as nothing and lays out no glyph,
  // instead of producing a width from it.
  for (const float size : {0.0f, -14.0f, NAN, INFINITY}) {
    EXPECT_EQ(font->MeasureWidth("50.0", size), 0.0f);
    EXPECT_TRUE(font->Layout("50.0", size).empty());
  }
}

TEST(Font, LaysOutEachGlyphAfterThePreviousAdvanceAndKerning) {
  const std::unique_ptr<Font> font = Roboto();
  ASSERT_NE(font, nullptr);
  // Seeded with -1 so that the check below proves Layout wrote the line's width through the
  // pointer.
  float width = -1.0f;
  const std::vector<Font::PlacedGlyph> line = font->Layout("AVA", 20.0f, &width);
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[0].glyph, font->GlyphIndex('A'));
  EXPECT_EQ(line[1].glyph, font->GlyphIndex('V'));
  EXPECT_EQ(line[0].x, 0.0f);
  // The width Layout reports and MeasureWidth agree exactly, kerning included.
  EXPECT_EQ(width, font->MeasureWidth("AVA", 20.0f));
  // The face kerns "AV" tighter than the two advances.
  const float a = font->MeasureWidth("A", 20.0f), v = font->MeasureWidth("V", 20.0f);
  EXPECT_LT(line[1].x, a);
  EXPECT_LT(font->MeasureWidth("AV", 20.0f), a + v);
  EXPECT_LT(width, 2 * a + v);
}

// Each case follows the standard UTF-8 lead ranges. For example, E0 accepts only A0 to BF next, so
// in E0 80 AF the E0 is one replacement and 80 and AF are lone continuations: three in all.
TEST(Font, DecodesUtf8AndStandsOneReplacementForEachBrokenSequence) {
  // Broken sequences after the Unicode practice of maximal subparts: a cut-short sequence is one
  // U+FFFD, and the byte that broke it starts afresh.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
  } cases[] = {
      {"ASCII", "A1 %", {'A', '1', ' ', '%'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"lone continuation and invalid lead", "\x80\xFF", {0xFFFD, 0xFFFD}},
      {"overlong two bytes", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"cut short by a letter",
       "\xE2\x82"
       "A",
       {0xFFFD, 'A'}},
      {"cut short by the end", "A\xF0\x9F\x98", {'A', 0xFFFD}},
      {"largest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.expected);
  }

  const std::unique_ptr<Font> font = Roboto();
  ASSERT_NE(font, nullptr);
  // Layout decodes its text first, so these five bytes become two glyphs, not five.
  const std::vector<Font::PlacedGlyph> line = font->Layout("\xC3\xA9\xE2\x82\xAC", 14.0f);
  ASSERT_EQ(line.size(), 2u);
  // Glyph 0 is the face's missing-glyph mark, so a nonzero index shows the face has a glyph for
  // U+00E9.
  EXPECT_NE(line[0].glyph, 0);
  EXPECT_EQ(line[0].glyph, font->GlyphIndex(0xE9));
  EXPECT_EQ(line[1].glyph, font->GlyphIndex(0x20AC));
}

TEST(Font, RefusesBytesThatAreNoReadableFont) {
  const std::vector<uint8_t>& roboto = RobotoBytes();
  ASSERT_GT(roboto.size(), 4096u);
  const auto prefix = [&](size_t n) {
    return std::vector<uint8_t>(roboto.begin(), roboto.begin() + n);
  };
  std::vector<uint8_t> collection = roboto;
  // The four bytes "ttcf" open a font collection, which FromBytes must turn down even though the
  // rest is a whole font.
  collection[0] = 't', collection[1] = 't', collection[2] = 'c', collection[3] = 'f';
  // The first table record's offset pointed far beyond the end.
  std::vector<uint8_t> farTable = roboto;
  // The 12-byte header is followed by 16-byte table records: tag, checksum, offset and length.
  // Index 12 + 8 is therefore the high byte of the first offset, which is big-endian.
  farTable[12 + 8] = 0x7F;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
      {"header only", prefix(12)},
      {"cut within the table directory", prefix(64)},
      {"cut after the table directory", prefix(4096)},
      {"missing its last byte", prefix(roboto.size() - 1)},
      {"a collection", collection},
      {"a table beyond the end", farTable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied to a block of exactly that size, so that a read past it is caught.
    const std::vector<uint8_t> exact(c.bytes);
    EXPECT_EQ(Font::FromBytes(exact.data(), exact.size()), nullptr);
  }
  // A null pointer with a nonzero size gives no font instead of a read.
  EXPECT_EQ(Font::FromBytes(nullptr, 100), nullptr);
  // The same bytes, whole, do parse, so each refusal above comes from the damage alone.
  EXPECT_NE(Font::FromBytes(roboto.data(), roboto.size()), nullptr);
}

TEST(FontStore, KeepsTheFirstFontRegisteredUnderAName) {
  FontStore& store = FontStore::Get();
  EXPECT_EQ(&store, &FontStore::Get());
  const std::vector<uint8_t>& roboto = RobotoBytes();
  // The store is process-wide and outlives each test, so every test uses names of its own.
  const std::string name = "FontStoreTest-first";

  ASSERT_TRUE(store.Register(name, roboto.data(), roboto.size()));
  const Font* first = store.Find(name);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(store.Find("FontStoreTest-FIRST"), nullptr);  // names compare exactly
  // Registering a taken name again still succeeds but keeps the first font, so pointers handed out
  // earlier stay the ones Find returns.
  EXPECT_TRUE(store.Register(name, roboto.data(), roboto.size()));
  EXPECT_EQ(store.Find(name), first);
  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Under a taken name even bytes that are no font report success, because the first font is kept.
  EXPECT_TRUE(store.Register(name, garbage, sizeof garbage));
  EXPECT_EQ(store.Find(name), first);

  // Under a free name, unreadable bytes fail and leave the name unregistered.
  EXPECT_FALSE(store.Register("FontStoreTest-garbage", garbage, sizeof garbage));
  EXPECT_EQ(store.Find("FontStoreTest-garbage"), nullptr);
  EXPECT_EQ(store.Find("FontStoreTest-never-registered"), nullptr);
}

TEST(FontStore, ThreadsRegisteringOneNameAtOnceShareOneFont) {
  FontStore& store = FontStore::Get();
  const std::vector<uint8_t>& roboto = RobotoBytes();
  const std::string name = "FontStoreTest-threads";
  constexpr int kThreads = 8;
  std::vector<const Font*> found(kThreads, nullptr);
  // Kept as int rather than bool, because std::vector<bool> packs its elements into shared words,
  // and threads writing neighbouring elements would then touch the same memory.
  std::vector<int> registered(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      registered[t] = store.Register(name, roboto.data(), roboto.size());
      found[t] = store.Find(name);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(registered[t]);
    EXPECT_NE(found[t], nullptr);
    // Every thread, winner or not, finds the one font that the first registration stored.
    EXPECT_EQ(found[t], found[0]);
  }
}

}  // namespace
