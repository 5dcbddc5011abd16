/*
 * Renders three overlay strips that show state over parts of the editor. The meter mask covers
 * unused meter rows with hatched plates. The crossover overlay dims the two crossover knobs and
 * rings each one in use. The bass overlay draws a mono or stereo status pill. Positions are taken
 * in editor coordinates and moved into each overlay's own coordinates by subtracting the overlay's
 * origin, g::kMeterMask or g::kXoverOverlay.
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

// Meter mask: frame 1 for one band (high and mid rows covered), 2 for two bands (high row covered),
// 3 for three bands (nothing covered).
void DrawMaskPlate(cairo_t* cr, const Font& font, double meterY)
{
  // Moves the meter's editor position into mask coordinates and adds a 1-point margin on every
  // side. That margin is why w and h are 2 points larger.
  const double x = g::kWidthMeterX - g::kMeterMask.x - 1.0;
  const double y = meterY - g::kMeterMask.y - 1.0;
  const double w = g::kWidthMeterW + 2.0;
  const double h = g::kWidthMeterH + 2.0;
  RoundedRect(cr, x, y, w, h, 5.5);
  SetColour(cr, Rgb(17, 19, 23, 0.97));
  // The plate path is kept for the clip and again for the outline. save and restore drop the clip
  // before the outline is stroked.
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // Diagonals run 6 points apart. Each rises at 45 degrees from the bottom edge to the top.
  // Starting at d = −h makes the first line end exactly at the top-left corner, so the plate's
  // left part is hatched too.
  for (double d = -h; d < w; d += 6.0)
  {
    cairo_move_to(cr, x + d, y + h);
    cairo_line_to(cr, x + d + h, y);
  }
  SetColour(cr, Rgb(255, 255, 255, 0.025));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  SetColour(cr, Rgb(0, 0, 0, 0.7));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  const double cx = x + w * 0.5;
  const double cy = y + h * 0.5;
  SetColour(cr, palette::kFaint);
  // Adding 3 points to the baseline roughly centres the 8-point capitals on the plate.
  DrawText(cr, font, "BAND NOT IN USE", cx, cy + 3.0, {8.0, 1.6, EAlign::kCentre});
}

void MakeMeterMask(const Font& font, const std::string& directory)
{
  const Canvas canvas(kMeterMask.widthPixels, kMeterMask.heightPixels);
  ForEachFrame(canvas, kMeterMask.frames, kMeterMask.FrameHeightPixels(),
               [&](cairo_t* cr, int frame)
               {
                 // Frame 0 covers rows 0 and 1, frame 1 covers only row 0, and frame 2 covers
                 // nothing.
                 const int hiddenRows = 2 - frame; // H first, then M
                 for (int row = 0; row < hiddenRows; ++row)
                   DrawMaskPlate(cr, font, g::kWidthMeterY[row]);
               });
  canvas.WritePng(directory + "/" + kMeterMask.name);
}

// Crossover overlay, behind the two crossover knobs: frame 1 for one band (neither crossover in use),
// 2 for two bands (low/mid only), 3 for three bands (both).
void DrawCrossoverSlot(cairo_t* cr, const Font& font, geometry::Point knob, const char* label, bool active)
{
  // Knob centre in overlay coordinates: the knob's editor position, plus the centre inside its
  // bitmap, minus the overlay origin.
  const double cx = knob.x - g::kXoverOverlay.x + g::kKnobCentreX;
  const double cy = knob.y - g::kXoverOverlay.y + g::kKnobCentreY;
  const double labelY = cy - 30.5;

  // An unused crossover gets a darker disc (alpha 0.45 against 0.25). Only a used one gets the
  // teal ring.
  cairo_arc(cr, cx, cy, 25.5, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, Rgb(0, 0, 0, active ? 0.25 : 0.45));
  cairo_fill(cr);
  if (active)
  {
    cairo_arc(cr, cx, cy, 25.5, 0.0, 2.0 * std::numbers::pi);
    SetColour(cr, WithAlpha(palette::kWidth, 0.35));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }

  const TextStyle style{7.0, 1.0, EAlign::kCentre};
  // The LED goes 5 points left of the label's measured left edge. A 40-point label puts it at cx −
  // 25.
  const double textWidth = TextWidth(cr, font, label, style);
  const double ledX = cx - textWidth * 0.5 - 5.0;
  if (active) Glow(cr, ledX, labelY - 2.4, 4.5, WithAlpha(palette::kWidth, 0.6));
  cairo_arc(cr, ledX, labelY - 2.4, 1.6, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, active ? palette::kWidth : Rgb(40, 44, 50));
  cairo_fill(cr);
  SetColour(cr, active ? palette::kTitle : palette::kFaint);
  DrawText(cr, font, label, cx + 2.5, labelY, style);
}

void MakeCrossoverOverlay(const Font& font, const std::string& directory)
{
  const Canvas canvas(kXoverOverlay.widthPixels, kXoverOverlay.heightPixels);
  ForEachFrame(canvas, kXoverOverlay.frames, kXoverOverlay.FrameHeightPixels(),
               [&](cairo_t* cr, int frame)
               {
                 // Frame 2 lights both crossovers, frame 1 only low/mid, and frame 0 neither.
                 DrawCrossoverSlot(cr, font, g::kMHXoverKnob, "MID · HIGH", frame == 2);
                 DrawCrossoverSlot(cr, font, g::kLMXoverKnob, "LOW · MID", frame >= 1);
               });
  canvas.WritePng(directory + "/" + kXoverOverlay.name);
}

// Bass-mono overlay: frame 1 while the low end is summed to mono, frame 2 while bass mono is out.
void DrawBassStatus(cairo_t* cr, const Font& font, bool mono)
{
  // The pill is 225 by 20 points. It is inset 2 points top and bottom, and its 8-point radius
  // makes the ends round.
  const double w = 225.0;
  const double h = 20.0;
  RoundedRect(cr, 0.5, 2.0, w - 1.0, h - 4.0, 8.0);
  SetColour(cr, mono ? WithAlpha(palette::kWidth, 0.10) : Rgb(0, 0, 0, 0.25));
  cairo_fill_preserve(cr);
  SetColour(cr, mono ? WithAlpha(palette::kWidth, 0.55) : Rgb(255, 255, 255, 0.08));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);

  const double ledX = 11.0;
  const double cy = h * 0.5;
  if (mono) Glow(cr, ledX, cy, 6.0, WithAlpha(palette::kWidth, 0.7));
  cairo_arc(cr, ledX, cy, 2.2, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, mono ? palette::kWidth : Rgb(44, 48, 55));
  cairo_fill(cr);

  SetColour(cr, mono ? palette::kTitle : palette::kFaint);
  DrawText(cr, font, mono ? "LOW END IN MONO" : "LOW END IN STEREO", 21.0, cy + 2.7,
           {7.5, 1.4, EAlign::kLeft});

  // Icon at the right: one line for mono, an open fan for stereo.
  const double ix = w - 16.0;
  const double iy = h - 5.0;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.2);
  if (mono)
  {
    cairo_move_to(cr, ix, iy);
    cairo_line_to(cr, ix, iy - 10.0);
    SetColour(cr, palette::kWidth);
  }
  else
  {
    cairo_move_to(cr, ix - 7.0, iy - 7.0);
    cairo_line_to(cr, ix, iy);
    cairo_line_to(cr, ix + 7.0, iy - 7.0);
    SetColour(cr, palette::kFaint);
  }
  cairo_stroke(cr);
}

void MakeBassOverlay(const Font& font, const std::string& directory)
{
  const Canvas canvas(kBassOverlay.widthPixels, kBassOverlay.heightPixels);
  ForEachFrame(canvas, kBassOverlay.frames, kBassOverlay.FrameHeightPixels(),
               [&](cairo_t* cr, int frame) { DrawBassStatus(cr, font, frame == 0); });
  canvas.WritePng(directory + "/" + kBassOverlay.name);
}

} // namespace

void MakeOverlays(const Font& font, const std::string& directory)
{
  MakeMeterMask(font, directory);
  MakeCrossoverOverlay(font, directory);
  MakeBassOverlay(font, directory);
}

} // namespace quorvale::resources
