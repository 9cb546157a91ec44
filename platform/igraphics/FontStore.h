#pragma once
// TrueType faces and the process-wide store of the fonts registered by name.
//
// Sizes are pixel heights: a face at size s is scaled so that its ascent minus its descent (the
// 'hhea' line extents) spans s pixels. Text is laid out on one line from a pen position of 0:
// each glyph's pen position is the previous one plus the previous glyph's advance plus the pair's
// kerning, all scaled to the size; the line's width is the pen position after the last glyph.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace iplug::igraphics {

// The code points of UTF-8 text. A byte that does not start a well-formed sequence, and each
// maximal prefix of a well-formed sequence cut short (by the end of the text or by a byte that
// cannot continue it), stands for one U+FFFD; overlong forms, surrogates and values above
// U+10FFFF are not well-formed. Any thread.
std::vector<char32_t> DecodeUtf8(const std::string& utf8);

// A TrueType (or CFF-flavoured OpenType) face, holding its own copy of the file's bytes. Immutable
// once made: any thread may use it, several at once.
class Font {
 public:
  // One glyph of a laid-out line: the face's glyph index and its pen position in pixels.
  struct PlacedGlyph {
    int glyph = 0;
    float x = 0.0f;
  };

  // A glyph's coverage, 0 to 255 per pixel, rows top to bottom; (left, top) is the position of
  // its first pixel relative to the whole pixel at or left of / above the glyph's origin.
  struct GlyphMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
  };

  // The face in the first font of the file, or null when the bytes are no font that can be read:
  // the table directory and the tables it lists must lie within the bytes and the tables that
  // hold the metrics and the character map must be there. Collections ('ttcf') are refused.
  static std::unique_ptr<Font> FromBytes(const uint8_t* data, size_t size);

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  // Width in pixels of the line `utf8` at pixel height sizePx (0 for a size that is not
  // positive and finite).
  float MeasureWidth(const std::string& utf8, float sizePx) const;
  // Ascent above the baseline (positive) and descent (negative), in pixels at sizePx.
  float Ascent(float sizePx) const;
  float Descent(float sizePx) const;

  // The glyph that the face's character map gives for a code point (0, the missing glyph, when
  // it has none).
  int GlyphIndex(char32_t codepoint) const;
  // The glyphs of the line `utf8` at sizePx with their pen positions (see above); *width, when
  // given, receives the line's width. Empty for a size that is not positive and finite.
  std::vector<PlacedGlyph> Layout(const std::string& utf8, float sizePx,
                                  float* width = nullptr) const;
  // The coverage of `glyph` at sizePx with its origin shifted right by shiftX and down by shiftY
  // pixels (each in [0, 1)); empty for a glyph without outline (a blank).
  GlyphMask Rasterize(int glyph, float sizePx, float shiftX, float shiftY) const;

 private:
  Font();

  // The scale from font units to pixels at sizePx.
  float Scale(float sizePx) const;

  std::vector<uint8_t> mBytes;
  std::unique_ptr<stbtt_fontinfo> mInfo;
};

// The fonts registered by name for the whole module (the library's editors share them). Every
// member takes the store's lock, so any thread may register and find.
class FontStore {
 public:
  // The one store, destroyed with the module: at its unload, or at exit, when no editor of the
  // module is open any more.
  static FontStore& Get();

  // Registers the font in `data` under `name`, replacing nothing: when `name` is already
  // registered the font held stays (the bytes are not looked at) and the answer is true. False
  // when the bytes are no font (see Font::FromBytes).
  bool Register(const std::string& name, const uint8_t* data, size_t size);
  // The font registered under `name` (names compared exactly), or null. It lives as long as the
  // store.
  const Font* Find(const std::string& name) const;

 private:
  FontStore() = default;

  mutable std::mutex mMutex;
  std::map<std::string, std::unique_ptr<Font>> mFonts;
};

}  // namespace iplug::igraphics
