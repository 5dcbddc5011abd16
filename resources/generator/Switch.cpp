/*
 * Draws the limiter button's bitmap with cairo. MakeSwitch makes a canvas of kLimiterButton's size
 * and lets ForEachFrame call DrawButton once per frame, lit only for the frame it numbers 1, then
 * writes the canvas as a PNG into the given directory. DrawButton paints a shadow, a shaded face
 * with an outline and a top highlight, then an LED that glows and shades only when on.
 */
#include "Bitmaps.h"
#include "Canvas.h"
#include "EditorGeometry.h"
#include "Paint.h"

#include <numbers>

namespace quorvale::resources
{

namespace
{

namespace g = geometry;

// A square push button with an LED: frame 1 off, frame 2 on. The editor shows 23 of the 23.5 points,
// so everything stays inside the first 23.
void DrawButton(cairo_t* cr, bool on)
{
  const double s = g::kSwitchSize;
  const double c = s * 0.5;

  // The shadow sits 0.6 below the face drawn next, so a dark rim shows under its bottom edge.
  RoundedRect(cr, 1.0, 1.6, s - 2.0, s - 2.0, 4.0);
  SetColour(cr, Rgb(0, 0, 0, 0.55));
  cairo_fill(cr);

  RoundedRect(cr, 1.5, 1.0, s - 3.0, s - 3.0, 3.5);
  // A vertical gradient over the face; only its top stop brightens when on.
  cairo_pattern_t* face = cairo_pattern_create_linear(0.0, 1.0, 0.0, s - 2.0);
  cairo_pattern_add_color_stop_rgb(face, 0.0, on ? 0.30 : 0.27, on ? 0.31 : 0.29, on ? 0.33 : 0.33);
  cairo_pattern_add_color_stop_rgb(face, 1.0, 0.13, 0.14, 0.16);
  FillAndOutline(cr, face, Rgb(0, 0, 0, 0.9), 0.8);
  // The highlight stays inset from both sides so it keeps clear of the rounded corners.
  cairo_move_to(cr, 4.5, 1.9);
  cairo_line_to(cr, s - 4.5, 1.9);
  SetColour(cr, Rgb(255, 255, 255, 0.18));
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  const double ledY = c - 0.5;
  // The glow is painted first so the dark rim and the lens cover its centre.
  if (on) Glow(cr, c, ledY, 8.5, WithAlpha(palette::kLed, 0.85));
  cairo_arc(cr, c, ledY, 3.2, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, Rgb(0, 0, 0, 0.8));
  cairo_fill(cr);
  cairo_arc(cr, c, ledY, 2.5, 0.0, 2.0 * std::numbers::pi);
  if (on)
  {
    cairo_pattern_t* led = cairo_pattern_create_radial(c - 0.7, ledY - 0.8, 0.2, c, ledY, 2.5);
    cairo_pattern_add_color_stop_rgb(led, 0.0, 1.0, 0.95, 0.80);
    cairo_pattern_add_color_stop_rgb(led, 1.0, palette::kLed.r, palette::kLed.g, palette::kLed.b);
    cairo_set_source(cr, led);
    // Destroying right away is fine, since cairo_set_source keeps its own reference to the
    // pattern.
    cairo_pattern_destroy(led);
  }
  else
    SetColour(cr, palette::kLedOff);
  // One fill serves both branches and fills the 2.5-radius circle built before the branch.
  cairo_fill(cr);
}

} // namespace

void MakeSwitch(const std::string& directory)
{
  const Canvas canvas(kLimiterButton.widthPixels, kLimiterButton.heightPixels);
  ForEachFrame(canvas, kLimiterButton.frames, kLimiterButton.FrameHeightPixels(),
               [&](cairo_t* cr, int frame) { DrawButton(cr, frame == 1); });
  canvas.WritePng(directory + "/" + kLimiterButton.name);
}

} // namespace quorvale::resources
