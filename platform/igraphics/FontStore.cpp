#include "FontStore.h"

#include <stb/stb_truetype.h>

#include <cmath>

namespace iplug::igraphics {

std::vector<char32_t> DecodeUtf8(const std::string& utf8) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::vector<char32_t> out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<uint8_t>(utf8[i++]);
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    // The number of continuation bytes, the lead's value bits, and the range the first
    // continuation byte must lie in (narrowed where the lead alone would allow overlong forms,
    // surrogates or values above U+10FFFF).
    int need = 0;
    char32_t cp = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      cp = lead & 0x0Fu;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      cp = lead & 0x07u;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      continue;
    }
    bool complete = true;
    for (int k = 0; k < need; ++k) {
      const auto b = i < n ? static_cast<uint8_t>(utf8[i]) : uint8_t{0};
      if (i >= n || b < lo || b > hi) {
        complete = false;  // the byte that broke the sequence is read again as a lead
        break;
      }
      cp = (cp << 6) | (b & 0x3Fu);
      ++i;
      lo = 0x80;
      hi = 0xBF;
    }
    out.push_back(complete ? cp : kReplacement);
  }
  return out;
}

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

constexpr uint32_t Tag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
         (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// A structural check of a single-font file before the parser, which takes no length, reads it:
// the offset table, the table records and every table they list lie within the bytes, the tables
// the parser reads without further checks are there and long enough for the fields it reads (the
// character map's encoding records and subtable offsets, the header's location format, the
// horizontal metrics' counts, the location table for every glyph). The outlines and the kerning
// tables are trusted (the file is the module's own resource).
bool IsReadableFontFile(const uint8_t* data, size_t size) {
  if (!data || size < 12) return false;
  const uint32_t version = ReadU32(data);
  if (version != 0x00010000u && version != Tag("true") && version != Tag("OTTO")) return false;
  const size_t numTables = ReadU16(data + 4);
  if (numTables == 0 || 12 + 16 * numTables > size) return false;

  for (size_t t = 0; t < numTables; ++t) {
    const uint8_t* record = data + 12 + 16 * t;
    if (uint64_t{ReadU32(record + 8)} + ReadU32(record + 12) > size) return false;
  }

  struct Table {
    const uint8_t* data = nullptr;
    size_t length = 0;
  };
  const auto find = [&](uint32_t tag) {
    for (size_t t = 0; t < numTables; ++t) {
      const uint8_t* record = data + 12 + 16 * t;
      if (ReadU32(record) != tag) continue;
      return Table{data + ReadU32(record + 8), ReadU32(record + 12)};
    }
    return Table{};
  };

  const Table cmap = find(Tag("cmap")), head = find(Tag("head")), hhea = find(Tag("hhea")),
              hmtx = find(Tag("hmtx")), maxp = find(Tag("maxp"));
  if (!cmap.data || !head.data || !hhea.data || !hmtx.data || !maxp.data) return false;
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4) return false;

  const size_t subtables = ReadU16(cmap.data + 2);
  if (cmap.length < 4 + 8 * subtables) return false;
  for (size_t s = 0; s < subtables; ++s) {
    if (ReadU32(cmap.data + 4 + 8 * s + 4) + uint64_t{4} > cmap.length) return false;
  }

  const size_t numGlyphs = ReadU16(maxp.data + 4);
  const size_t longMetrics = ReadU16(hhea.data + 34);
  if (longMetrics == 0 || hmtx.length < 4 * longMetrics) return false;

  if (version != Tag("OTTO")) {
    const Table loca = find(Tag("loca")), glyf = find(Tag("glyf"));
    if (!loca.data || !glyf.data) return false;
    const size_t entry = ReadU16(head.data + 50) == 0 ? 2 : 4;
    if (loca.length < entry * (numGlyphs + 1)) return false;
  } else if (!find(Tag("CFF ")).data) {
    return false;
  }
  return true;
}

}  // namespace

Font::Font() : mInfo(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::FromBytes(const uint8_t* data, size_t size) {
  if (!IsReadableFontFile(data, size)) return nullptr;
  std::unique_ptr<Font> font(new Font());
  font->mBytes.assign(data, data + size);
  if (!stbtt_InitFont(font->mInfo.get(), font->mBytes.data(), 0)) return nullptr;
  return font;
}

float Font::Scale(float sizePx) const {
  return stbtt_ScaleForPixelHeight(mInfo.get(), sizePx);
}

float Font::Ascent(float sizePx) const {
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(mInfo.get(), &ascent, &descent, &lineGap);
  return static_cast<float>(ascent) * Scale(sizePx);
}

float Font::Descent(float sizePx) const {
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(mInfo.get(), &ascent, &descent, &lineGap);
  return static_cast<float>(descent) * Scale(sizePx);
}

int Font::GlyphIndex(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(mInfo.get(), static_cast<int>(codepoint));
}

std::vector<Font::PlacedGlyph> Font::Layout(const std::string& utf8, float sizePx,
                                            float* width) const {
  std::vector<PlacedGlyph> glyphs;
  float pen = 0.0f;
  if (std::isfinite(sizePx) && sizePx > 0.0f) {
    const float scale = Scale(sizePx);
    int previous = -1;
    for (const char32_t cp : DecodeUtf8(utf8)) {
      const int glyph = GlyphIndex(cp);
      if (previous >= 0) {
        pen += static_cast<float>(stbtt_GetGlyphKernAdvance(mInfo.get(), previous, glyph)) * scale;
      }
      glyphs.push_back({glyph, pen});
      int advance = 0, leftBearing = 0;
      stbtt_GetGlyphHMetrics(mInfo.get(), glyph, &advance, &leftBearing);
      pen += static_cast<float>(advance) * scale;
      previous = glyph;
    }
  }
  if (width) *width = pen;
  return glyphs;
}

float Font::MeasureWidth(const std::string& utf8, float sizePx) const {
  float width = 0.0f;
  Layout(utf8, sizePx, &width);
  return width;
}

Font::GlyphMask Font::Rasterize(int glyph, float sizePx, float shiftX, float shiftY) const {
  GlyphMask mask;
  if (!(std::isfinite(sizePx) && sizePx > 0.0f) || stbtt_IsGlyphEmpty(mInfo.get(), glyph)) {
    return mask;
  }
  const float scale = Scale(sizePx);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(mInfo.get(), glyph, scale, scale, shiftX, shiftY, &x0, &y0, &x1,
                                  &y1);
  if (x1 <= x0 || y1 <= y0) return mask;
  mask.left = x0;
  mask.top = y0;
  mask.width = x1 - x0;
  mask.height = y1 - y0;
  mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  stbtt_MakeGlyphBitmapSubpixel(mInfo.get(), mask.coverage.data(), mask.width, mask.height,
                                mask.width, scale, scale, shiftX, shiftY, glyph);
  return mask;
}

// Destroyed with the module (at its unload or at exit), after every editor of the module has
// closed: a library that is unloaded gives its fonts back.
FontStore& FontStore::Get() {
  static FontStore store;
  return store;
}

bool FontStore::Register(const std::string& name, const uint8_t* data, size_t size) {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mFonts.count(name)) return true;
  }
  // Parsed outside the lock; when another thread registered the name meanwhile, its font stays.
  std::unique_ptr<Font> font = Font::FromBytes(data, size);
  if (!font) return false;
  const std::lock_guard<std::mutex> lock(mMutex);
  mFonts.try_emplace(name, std::move(font));
  return true;
}

const Font* FontStore::Find(const std::string& name) const {
  const std::lock_guard<std::mutex> lock(mMutex);
  const auto it = mFonts.find(name);
  return it == mFonts.end() ? nullptr : it->second.get();
}

}  // namespace iplug::igraphics
