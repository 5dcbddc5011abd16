#pragma once

#include <cairo.h>

namespace quorvale::resources
{

struct Colour
{
  double r, g, b, a = 1.0;
};

constexpr Colour Rgb(int r, int g, int b, double a = 1.0)
{
  return {r / 255.0, g / 255.0, b / 255.0, a};
}

constexpr Colour WithAlpha(Colour c, double a)
{
  return {c.r, c.g, c.b, a};
}

// The editor's palette. The value texts that the controls draw are pure red and the radio-button options
// gray and white, so the panel stays dark and the accents keep away from red.
namespace palette
{
inline constexpr Colour kPanelTop = Rgb(30, 33, 39);
inline constexpr Colour kPanelBottom = Rgb(21, 23, 28);
inline constexpr Colour kHeaderTop = Rgb(40, 44, 52);
inline constexpr Colour kHeaderBottom = Rgb(27, 30, 36);
inline constexpr Colour kWell = Rgb(11, 12, 15);
inline constexpr Colour kWellEdge = Rgb(50, 55, 64);
inline constexpr Colour kGroove = Rgb(8, 9, 11);
inline constexpr Colour kDivider = Rgb(9, 10, 12);
inline constexpr Colour kDividerLight = Rgb(255, 255, 255, 0.05);
inline constexpr Colour kTitle = Rgb(206, 212, 222);
inline constexpr Colour kLabel = Rgb(150, 158, 172);
inline constexpr Colour kScale = Rgb(104, 112, 126);
inline constexpr Colour kFaint = Rgb(66, 72, 83);
inline constexpr Colour kWidth = Rgb(54, 208, 192);     // width: teal
inline constexpr Colour kWidthWide = Rgb(255, 178, 64); // width beyond 100 %: amber
inline constexpr Colour kTrim = Rgb(255, 178, 64);      // trims: amber
inline constexpr Colour kLed = Rgb(255, 178, 64);
inline constexpr Colour kLedOff = Rgb(58, 46, 30);
inline constexpr Colour kCorrPositive = Rgb(92, 214, 120);
inline constexpr Colour kCorrNegative = Rgb(255, 120, 64);
} // namespace palette

void SetColour(cairo_t* cr, Colour c);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void FillVerticalGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom);
// Fills the current path with `fill`, which it releases, then strokes the path in `outline`.
void FillAndOutline(cairo_t* cr, cairo_pattern_t* fill, Colour outline, double lineWidth);

// A recessed area: dark fill, darker top edge, faint light bottom edge.
void Well(cairo_t* cr, double x, double y, double w, double h, double radius);
// Soft glow around a point, fading to nothing at `radius`.
void Glow(cairo_t* cr, double cx, double cy, double radius, Colour c);

} // namespace quorvale::resources
