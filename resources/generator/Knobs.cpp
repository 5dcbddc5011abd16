/*
 * Renders the two knob film strips, plain and trim. For each frame, DrawKnob turns the frame index
 * into a value from 0 to 1, then into an angle on a 270-degree sweep. It paints the layers in a
 * fixed order so that later ones sit on top: groove, value arc, the trim notch, body, pointer, and
 * a bead at the arc's end. The plain knob fills its arc in the width accent from the start of the
 * sweep. The trim knob fills it in amber from the top. Canvas, ForEachFrame and WritePng supply
 * the surface, place each frame in the strip and write the file.
 */
#include "Bitmaps.h"
#include "Canvas.h"
#include "EditorGeometry.h"
#include "Paint.h"

#include <cmath>
#include <numbers>

namespace quorvale::resources
{

namespace
{

namespace g = geometry;

// Radians per degree; cairo angles are in radians.
constexpr double kDegree = std::numbers::pi / 180.0;
// The sweep runs clockwise over 270 degrees from lower left (value 0) to lower right (value 1).
constexpr double kSweepStart = 135.0 * kDegree;
constexpr double kSweep = 270.0 * kDegree;
// In cairo's y-down space 270 degrees points straight up, and AngleFor(0.5) = 135 + 135 = 270, so
// a centred trim value sits at the top.
constexpr double kTop = 270.0 * kDegree;

double AngleFor(double value)
{
  // Angles are not wrapped. Value 0 gives 135 degrees and value 1 gives 405 degrees, so a single
  // increasing-angle arc covers the whole sweep.
  return kSweepStart + value * kSweep;
}

void Arc(cairo_t* cr, double radius, double from, double to, double width, Colour colour)
{
  // Clears any current point, since cairo_arc would otherwise join the arc to it with a straight
  // line.
  cairo_new_path(cr);
  // cairo_arc always runs towards increasing angles. The trim arc can start at the top and run
  // backwards: for value 0.25 the angle is 202.5, so the arc goes from 270 down to 202.5 with
  // cairo_arc_negative.
  if (to >= from)
    cairo_arc(cr, g::kKnobCentreX, g::kKnobCentreY, radius, from, to);
  else
    cairo_arc_negative(cr, g::kKnobCentreX, g::kKnobCentreY, radius, from, to);
  cairo_set_line_width(cr, width);
  SetColour(cr, colour);
  cairo_stroke(cr);
}

void Body(cairo_t* cr, bool trim)
{
  const double cx = g::kKnobCentreX;
  const double cy = g::kKnobCentreY;
  // Drop shadow, a few soft rings below the cap.
  for (int i = 0; i < 4; ++i)
  {
    // Radii run from 20.3 (i = 0) down to 16.7 (i = 3), with alpha rising from 0.08 to 0.20. The
    // rings overlap, so the shadow darkens towards the cap and sits 1.6 points low.
    cairo_arc(cr, cx, cy + 1.6, 15.5 + 1.2 * (4 - i), 0.0, 2.0 * std::numbers::pi);
    SetColour(cr, Rgb(0, 0, 0, 0.08 + 0.04 * i));
    cairo_fill(cr);
  }
  // Knurled skirt.
  cairo_arc(cr, cx, cy, 16.0, 0.0, 2.0 * std::numbers::pi);
  // The gradient spans the skirt's diameter from top to bottom, which lights it from above.
  cairo_pattern_t* skirt = cairo_pattern_create_linear(0.0, cy - 16.0, 0.0, cy + 16.0);
  cairo_pattern_add_color_stop_rgb(skirt, 0.0, 0.36, 0.38, 0.43);
  cairo_pattern_add_color_stop_rgb(skirt, 1.0, 0.12, 0.13, 0.15);
  // FillAndOutline releases the skirt pattern, so it is not destroyed here.
  FillAndOutline(cr, skirt, Rgb(0, 0, 0, 0.85), 0.8);
  // 36 tick marks, 10 degrees apart, go into one path and are stroked once.
  for (int i = 0; i < 36; ++i)
  {
    const double a = i * 10.0 * kDegree;
    cairo_move_to(cr, cx + 14.4 * std::cos(a), cy + 14.4 * std::sin(a));
    cairo_line_to(cr, cx + 15.6 * std::cos(a), cy + 15.6 * std::sin(a));
  }
  SetColour(cr, Rgb(0, 0, 0, 0.35));
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  // Cap: a shallow dish lit from above.
  cairo_arc(cr, cx, cy, 13.2, 0.0, 2.0 * std::numbers::pi);
  // The inner circle sits up and left of the centre, which places the highlight off-centre on the
  // dish.
  cairo_pattern_t* cap = cairo_pattern_create_radial(cx - 3.0, cy - 5.0, 1.0, cx, cy, 13.2);
  if (trim)
  {
    cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.36, 0.34, 0.31);
    cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.17, 0.16, 0.15);
  }
  else
  {
    cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.33, 0.35, 0.39);
    cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.15, 0.16, 0.19);
  }
  cairo_set_source(cr, cap);
  cairo_fill(cr);
  cairo_pattern_destroy(cap);
  // With y pointing down, 200 to 340 degrees is the upper rim, where the light line goes.
  cairo_arc(cr, cx, cy, 13.2, 200.0 * kDegree, 340.0 * kDegree);
  SetColour(cr, Rgb(255, 255, 255, 0.16));
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
}

// Draws a line from radius 5 to radius 12 along the angle. A wider dark copy, 0.6 points lower, is
// stroked first as a shadow.
void Pointer(cairo_t* cr, double angle, Colour tip)
{
  const double cx = g::kKnobCentreX;
  const double cy = g::kKnobCentreY;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx + 5.0 * c, cy + 5.0 * s + 0.6);
  cairo_line_to(cr, cx + 12.0 * c, cy + 12.0 * s + 0.6);
  SetColour(cr, Rgb(0, 0, 0, 0.5));
  cairo_set_line_width(cr, 2.8);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + 5.0 * c, cy + 5.0 * s);
  cairo_line_to(cr, cx + 12.0 * c, cy + 12.0 * s);
  SetColour(cr, tip);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

void DrawKnob(cairo_t* cr, double value, bool trim)
{
  const Colour accent = trim ? palette::kTrim : palette::kWidth;
  const double angle = AngleFor(value);
  const double r = g::kKnobRingRadius;

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The full-sweep groove comes first, then a faint light line along its middle.
  Arc(cr, r, kSweepStart, kSweepStart + kSweep, 3.4, palette::kGroove);
  Arc(cr, r, kSweepStart, kSweepStart + kSweep, 0.6, Rgb(255, 255, 255, 0.05));

  // Value arc: from the start for the plain knob, from the centre for the trim knob.
  const double from = trim ? kTop : kSweepStart;
  // Skips the value arc when the value sits within half a degree of where the arc starts: value 0
  // for the plain knob, 0.5 for the trim knob. No arc stub shows there.
  if (std::abs(angle - from) > 0.5 * kDegree)
  {
    // A wide, faint, butt-capped halo goes under the narrow round-capped arc.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Arc(cr, r, from, angle, 5.5, WithAlpha(accent, 0.16));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Arc(cr, r, from, angle, 2.4, accent);
  }
  if (trim)
  {
    // Centre notch at 0 dB.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The notch straddles the ring at the top, 2.6 points inside and 2.6 points outside the ring
    // radius.
    cairo_move_to(cr, g::kKnobCentreX, g::kKnobCentreY - r + 2.6);
    cairo_line_to(cr, g::kKnobCentreX, g::kKnobCentreY - r - 2.6);
    SetColour(cr, palette::kLabel);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }

  Body(cr, trim);
  Pointer(cr, angle, Rgb(240, 243, 247));

  // Bright bead where the arc ends.
  const double bx = g::kKnobCentreX + r * std::cos(angle);
  const double by = g::kKnobCentreY + r * std::sin(angle);
  Glow(cr, bx, by, 4.0, WithAlpha(accent, 0.7));
  cairo_arc(cr, bx, by, 1.6, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, Rgb(255, 255, 255, 0.95));
  cairo_fill(cr);
}

void MakeKnobStrip(const BitmapFile& file, bool trim, const std::string& directory)
{
  const Canvas canvas(file.widthPixels, file.heightPixels);
  ForEachFrame(canvas, file.frames, file.FrameHeightPixels(),
               [&](cairo_t* cr, int frame)
               { DrawKnob(cr, static_cast<double>(frame) / (file.frames - 1), trim); });
  canvas.WritePng(directory + "/" + file.name);
}

} // namespace

void MakeKnobs(const std::string& directory)
{
  MakeKnobStrip(kKnob, false, directory);
  MakeKnobStrip(kTrimKnob, true, directory);
}

} // namespace quorvale::resources
