/*
 * Defines the plain value types the graphics code passes around. These are colours, rectangles in
 * points with geometry helpers, mouse modifiers, alignment, blend and shape enums, text styles,
 * and the colour slots and style of vector controls. They carry no resources and behave only
 * through simple arithmetic, so they copy freely. The DEFAULT_ constants give the starting values
 * that IText, IVColorSpec and IVStyle take when nothing else is supplied.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace iplug::igraphics
{

/** A colour as alpha, red, green, blue, each 0 to 255. */
struct IColor
{
  // A default-built colour is opaque black: alpha 255, every channel 0.
  int A = 255, R = 0, G = 0, B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor&) const = default;
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_GRAY(255, 127, 127, 127);
inline constexpr IColor COLOR_LIGHT_GRAY(255, 240, 240, 240);
inline constexpr IColor COLOR_MID_GRAY(255, 200, 200, 200);
inline constexpr IColor COLOR_DARK_GRAY(255, 70, 70, 70);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);
inline constexpr IColor COLOR_RED(255, 255, 0, 0);
inline constexpr IColor COLOR_GREEN(255, 0, 255, 0);
inline constexpr IColor COLOR_BLUE(255, 0, 0, 255);

inline constexpr IColor DEFAULT_BGCOLOR = COLOR_TRANSPARENT;
inline constexpr IColor DEFAULT_FGCOLOR = COLOR_MID_GRAY;
inline constexpr IColor DEFAULT_PRCOLOR = COLOR_LIGHT_GRAY;
inline constexpr IColor DEFAULT_FRCOLOR = COLOR_DARK_GRAY;
inline constexpr IColor DEFAULT_HLCOLOR = COLOR_TRANSLUCENT;
inline constexpr IColor DEFAULT_SHCOLOR(60, 0, 0, 0);
inline constexpr IColor DEFAULT_X1COLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_X2COLOR = COLOR_GREEN;
inline constexpr IColor DEFAULT_X3COLOR = COLOR_BLUE;
inline constexpr IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
inline constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
inline constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;

/** A rectangle in points: left, top, right, bottom. */
struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  constexpr bool operator==(const IRECT&) const = default;

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }
  constexpr float MH() const { return 0.5f * (T + B); }
  // Zero or negative width or height counts as empty, so an inverted rectangle is empty too.
  constexpr bool Empty() const { return W() <= 0.f || H() <= 0.f; }
  // Half-open: the left and top edges are inside, the right and bottom outside. {0,0,10,10}
  // contains (0,0) but not (10,5).
  constexpr bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  // Comparisons are strict, so rectangles that only share an edge do not intersect.
  constexpr bool Intersects(const IRECT& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }

  IRECT Union(const IRECT& o) const
  {
    // An empty side is ignored instead of stretching the result toward the origin: {} united with
    // {5,5,10,10} gives {5,5,10,10}.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
  }
  IRECT Intersect(const IRECT& o) const
  {
    // With no overlap, the result is the empty default {0,0,0,0} rather than an inverted
    // rectangle.
    IRECT r{std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
    return r.Empty() ? IRECT{} : r;
  }
  /** A rectangle of the given size with the same centre. */
  IRECT GetCentredInside(float w, float h) const
  {
    // Inside {0,0,100,50}, a 20 by 10 box becomes {40,20,60,30}.
    const float l = MW() - 0.5f * w, t = MH() - 0.5f * h;
    return {l, t, l + w, t + h};
  }
  IRECT GetPadded(float p) const { return {L - p, T - p, R + p, B + p}; }
  IRECT GetTranslated(float x, float y) const { return {L + x, T + y, R + x, B + y}; }
  // All four edges scale from the origin, not from the centre, so the rectangle moves as well as
  // grows.
  IRECT GetScaled(float s) const { return {L * s, T * s, R * s, B * s}; }
  /** Cell i of n equal cells stacked top to bottom. */
  IRECT SubRectVertical(int n, int i) const
  {
    // With n 4 on a 100-high rectangle, cell 1 spans T+25 to T+50. Cells 0 to n-1 tile the
    // rectangle exactly.
    const float h = H() / static_cast<float>(n);
    return {L, T + h * static_cast<float>(i), R, T + h * static_cast<float>(i + 1)};
  }
  /** Cell i of n equal cells side by side, left to right. */
  IRECT SubRectHorizontal(int n, int i) const
  {
    const float w = W() / static_cast<float>(n);
    return {L + w * static_cast<float>(i), T, L + w * static_cast<float>(i + 1), B};
  }
};

/** The modifier keys and buttons of a mouse event. */
struct IMouseMod
{
  // By default an event is a plain left-button event with no modifier keys.
  bool L = true, R = false, S = false, C = false, A = false;
};

enum class EDirection
{
  Vertical = 0,
  Horizontal = 1
};

enum class EAlign
{
  Near = 0,
  Center = 1,
  Far = 2
};

enum class EVAlign
{
  Top = 0,
  Middle = 1,
  Bottom = 2
};

enum class EBlend
{
  Default = 0,
  Clobber,
  Add
};

/** How a drawing is composited: the method and an opacity weight, 0 to 1. */
struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;
};

enum class EVShape
{
  Rectangle = 0,
  Ellipse,
  Triangle,
  EndsRounded,
  AllRounded
};

enum class EUIResizerMode
{
  Scale = 0,
  Size = 1
};

inline constexpr int kMaxFontNameLength = 64;

/** A text style: font, size, colours, angle and alignment. */
struct IText
{
  float mSize = 17.f;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;
  float mAngle = 0.f;
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  char mFont[kMaxFontNameLength] = {};

  IText() = default;
  IText(float size, const IColor& color, const char* font, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& teBG = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& teFG = DEFAULT_TEXTENTRY_FGCOLOR)
      : mSize(size), mFGColor(color), mTextEntryBGColor(teBG), mTextEntryFGColor(teFG), mAngle(angle),
        mAlign(align), mVAlign(valign)
  {
    // At most 63 characters are copied into an array that starts zeroed, so mFont always ends in a
    // null. Longer names are cut off.
    std::strncpy(mFont, font ? font : "", kMaxFontNameLength - 1);
  }
};

/** The platform's text defaults, configured for this system's font. */
inline constexpr const char* DEFAULT_FONT = "Poppins-Medium";
inline constexpr float DEFAULT_TEXT_SIZE = 17.f;
inline const IText DEFAULT_TEXT{DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT, EAlign::Center,
                                EVAlign::Middle};
// Labels are 5 points larger than the default text and sit at the top of their area; value text
// sits at the bottom.
inline const IText DEFAULT_LABEL_TEXT{DEFAULT_TEXT_SIZE + 5.f, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT,
                                      EAlign::Center, EVAlign::Top};
inline const IText DEFAULT_VALUE_TEXT{DEFAULT_TEXT_SIZE, DEFAULT_TEXT_FGCOLOR, DEFAULT_FONT, EAlign::Center,
                                      EVAlign::Bottom};

/** Colour slots of a vector control, in this order. */
enum EVColor
{
  // Slot values index IVColorSpec::mColors, so this order must match that array's initializer
  // list.
  kBG = 0,
  kFG,
  kPR,
  kFR,
  kHL,
  kSH,
  kX1,
  kX2,
  kX3,
  // The number of slots, which sizes the colour array.
  kNumVColors
};

struct IVColorSpec
{
  IColor mColors[kNumVColors] = {DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR,
                                 DEFAULT_FRCOLOR, DEFAULT_HLCOLOR, DEFAULT_SHCOLOR,
                                 DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};

  IVColorSpec() = default;
  /** Colours in slot order; slots not given keep their defaults. */
  IVColorSpec(std::initializer_list<IColor> colors)
  {
    int i = 0;
    // Colours past kNumVColors are ignored, and a short list of 3 sets only kBG, kFG and kPR.
    for (const IColor& c : colors)
      if (i < kNumVColors) mColors[i++] = c;
  }
  const IColor& GetColor(EVColor slot) const { return mColors[slot]; }
};

/** The look of a vector control. */
struct IVStyle
{
  bool hideCursor = true;
  bool showLabel = true;
  bool showValue = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  float roundness = 0.f;
  float frameThickness = 1.f;
  float shadowOffset = 3.f;
  float widgetFrac = 1.f;
  float angle = 0.f;
  IVColorSpec colorSpec;
  IText labelText = DEFAULT_LABEL_TEXT;
  IText valueText = DEFAULT_VALUE_TEXT;
};

} // namespace iplug::igraphics
