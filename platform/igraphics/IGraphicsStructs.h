#pragma once
// The graphics layer's plain value types: colours, rectangles, text styles, pointer modifiers.

#include <algorithm>
#include <cmath>
#include <string>

namespace iplug::igraphics {

// A colour: alpha, red, green, blue, each 0 to 255 (straight, not premultiplied).
struct IColor {
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor&) const = default;
};

inline constexpr IColor COLOR_TRANSPARENT{0, 0, 0, 0};
inline constexpr IColor COLOR_BLACK{255, 0, 0, 0};
inline constexpr IColor COLOR_WHITE{255, 255, 255, 255};

// A rectangle: left, top, right, bottom, in whatever space its user works in (editor units or
// pixels); y grows downward.
struct IRECT {
  float L = 0.0f;
  float T = 0.0f;
  float R = 0.0f;
  float B = 0.0f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  // left, top and a size.
  static constexpr IRECT MakeXYWH(float l, float t, float w, float h) {
    return IRECT(l, t, l + w, t + h);
  }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  constexpr bool Empty() const { return !(R > L && B > T); }
  // Left and top edges inside, right and bottom outside.
  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  constexpr bool Intersects(const IRECT& o) const {
    return L < o.R && o.L < R && T < o.B && o.T < B;
  }
  constexpr IRECT Intersect(const IRECT& o) const {
    return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
  }
  // The smallest rectangle that holds both; an empty operand counts for nothing.
  constexpr IRECT Union(const IRECT& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  constexpr IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  constexpr IRECT GetTranslated(float x, float y) const {
    return IRECT(L + x, T + y, R + x, B + y);
  }
  constexpr IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  // Grown outwards to whole numbers.
  IRECT GetPixelAligned() const {
    return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B));
  }
  constexpr bool operator==(const IRECT&) const = default;
};

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };
enum class EDirection { Vertical, Horizontal };

// A text style: font name, size in units (the font's pixel height at scale 1), colours for
// drawing and for a text-entry field, alignment and rotation in degrees.
struct IText {
  float mSize = 14.0f;
  IColor mFGColor = COLOR_BLACK;
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.0f;
  IColor mTextEntryBGColor = COLOR_WHITE;
  IColor mTextEntryFGColor = COLOR_BLACK;

  IText() = default;
  IText(float size, const IColor& color, const std::string& font = "Roboto-Regular",
        EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle, float angle = 0.0f,
        const IColor& textEntryBG = COLOR_WHITE, const IColor& textEntryFG = COLOR_BLACK)
      : mSize(size),
        mFGColor(color),
        mFont(font),
        mAlign(align),
        mVAlign(valign),
        mAngle(angle),
        mTextEntryBGColor(textEntryBG),
        mTextEntryFGColor(textEntryFG) {}
};

// The pointer's buttons and the keyboard modifiers held during a pointer event; touchID is the
// touch that the event belongs to (0 for the mouse).
struct IMouseMod {
  bool L = false;
  bool R = false;
  bool S = false;  // Shift
  bool C = false;  // Ctrl
  bool A = false;  // Alt
  int touchID = 0;
};

}  // namespace iplug::igraphics
