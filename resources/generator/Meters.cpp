/*
 * Renders the width-meter and correlation-meter film strips. Each frame turns its index into a
 * value from 0 to 1. The width meter turns that value into the half-angle of a fan that opens from
 * a bottom-centre origin onto an ellipse. The fan is teal within plus or minus 45 degrees and
 * amber beyond, and it sits over a fixed grid and labels. FanX and FanY are the shared mapping
 * from an angle and scale to a point on the ellipse, used by the sectors, rays, grid and labels.
 * The correlation meter turns its value into a bar running from the midpoint to the reading.
 */
#include "Bitmaps.h"
#include "Canvas.h"
#include "EditorGeometry.h"
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvale::resources
{

namespace
{

namespace g = geometry;

constexpr double kDegree = std::numbers::pi / 180.0;

// The width meter draws the stereo image as a fan opening upwards from the bottom centre: mono is a
// vertical line, 100 % width spans +-45 degrees (left and right speaker), 200 % the whole half ellipse.
constexpr double kOriginX = g::kWidthMeterW * 0.5;
constexpr double kOriginY = 59.0;
constexpr double kRadiusX = 108.0;
constexpr double kRadiusY = 52.0;
constexpr double kFullWidthAngle = 45.0 * kDegree;

// The angle is measured from vertical, positive to the right. At 45 degrees, x = origin + 108 ×
// 0.707 ≈ origin + 76.4.
double FanX(double angle, double scale = 1.0)
{
  return kOriginX + scale * kRadiusX * std::sin(angle);
}

double FanY(double angle, double scale = 1.0)
{
  // y grows downwards, so the cosine is subtracted. At 45 degrees, y = 59 − 52 × 0.707 ≈ 22.2.
  return kOriginY - scale * kRadiusY * std::cos(angle);
}

// The rim is elliptical, so it is sampled at 49 points rather than drawn with cairo_arc. The
// polygon runs from the origin out along the rim and closes back to the origin.
void Sector(cairo_t* cr, double from, double to)
{
  constexpr int kSteps = 48;
  cairo_new_path(cr);
  cairo_move_to(cr, kOriginX, kOriginY);
  for (int i = 0; i <= kSteps; ++i)
  {
    const double a = from + (to - from) * i / kSteps;
    cairo_line_to(cr, FanX(a), FanY(a));
  }
  cairo_close_path(cr);
}

void FillSector(cairo_t* cr, double from, double to, Colour colour)
{
  // Empty or reversed ranges draw nothing. This is what lets DrawWidthMeter request the amber
  // sectors for any spread: at 45 degrees or less, their ranges are empty or negative.
  if (to - from < 1e-6) return;
  Sector(cr, from, to);
  // Brighter towards the rim, as light spreading into the room.
  cairo_pattern_t* fill = cairo_pattern_create_radial(0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
  cairo_pattern_add_color_stop_rgba(fill, 0.0, colour.r, colour.g, colour.b, 0.10);
  cairo_pattern_add_color_stop_rgba(fill, 0.85, colour.r, colour.g, colour.b, 0.42);
  cairo_pattern_add_color_stop_rgba(fill, 1.0, colour.r, colour.g, colour.b, 0.62);
  cairo_matrix_t toUnit;
  cairo_matrix_init_scale(&toUnit, 1.0 / kRadiusX, 1.0 / kRadiusY);
  // cairo applies the translation before the scale. A user point first moves by minus the origin
  // and is then divided by the radii. The rim point (origin + 108, origin) becomes (1, 0) and gets
  // the 0.62-alpha stop.
  cairo_matrix_translate(&toUnit, -kOriginX, -kOriginY);
  cairo_pattern_set_matrix(fill, &toUnit);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
}

void Ray(cairo_t* cr, double angle, Colour colour, double width)
{
  cairo_move_to(cr, kOriginX, kOriginY);
  cairo_line_to(cr, FanX(angle), FanY(angle));
  SetColour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Samples 65 points from −90 to +90 degrees. The path is left open, so the floor line is not part
// of it.
void HalfEllipse(cairo_t* cr, double scale)
{
  cairo_new_path(cr);
  for (int i = 0; i <= 64; ++i)
  {
    const double a = (-90.0 + 180.0 * i / 64) * kDegree;
    if (i == 0)
      cairo_move_to(cr, FanX(a, scale), FanY(a, scale));
    else
      cairo_line_to(cr, FanX(a, scale), FanY(a, scale));
  }
}

void DrawWidthMeter(cairo_t* cr, const Font& font, double value)
{
  // The same outline is built twice because FillVerticalGradient uses up the path.
  RoundedRect(cr, 0.5, 0.5, g::kWidthMeterW - 1.0, g::kWidthMeterH - 1.0, 5.0);
  FillVerticalGradient(cr, 0.0, g::kWidthMeterH, Rgb(8, 9, 11), Rgb(16, 18, 22));
  RoundedRect(cr, 0.5, 0.5, g::kWidthMeterW - 1.0, g::kWidthMeterH - 1.0, 5.0);
  SetColour(cr, Rgb(0, 0, 0, 0.8));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // Grid: rim at 100 % and 50 % radius, floor, centre line and the speaker directions.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double scale : {1.0, 0.5})
  {
    HalfEllipse(cr, scale);
    SetColour(cr, Rgb(255, 255, 255, 0.07));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, kOriginX - kRadiusX, kOriginY);
  cairo_line_to(cr, kOriginX + kRadiusX, kOriginY);
  SetColour(cr, Rgb(255, 255, 255, 0.09));
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  const double dash[] = {1.5, 2.0};
  // The dash pattern is context state. It is cleared right after the three rays, so the later rays
  // and the text are drawn solid.
  cairo_set_dash(cr, dash, 2, 0.0);
  for (double a : {-kFullWidthAngle, 0.0, kFullWidthAngle})
    Ray(cr, a, Rgb(255, 255, 255, 0.12), 0.6);
  cairo_set_dash(cr, nullptr, 0, 0.0);

  // The image: teal up to full width, amber where it is wider than the source.
  const double spread = std::clamp(value, 0.0, 1.0) * 90.0 * kDegree;
  const double inner = std::min(spread, kFullWidthAngle);
  FillSector(cr, -inner, inner, palette::kWidth);
  FillSector(cr, kFullWidthAngle, spread, palette::kWidthWide);
  FillSector(cr, -spread, -kFullWidthAngle, palette::kWidthWide);
  // The edge turns amber only once the spread is past 45 degrees. The epsilon keeps a spread of
  // exactly 45 degrees teal.
  const Colour edge = spread > kFullWidthAngle + 1e-9 ? palette::kWidthWide : palette::kWidth;
  Glow(cr, kOriginX, kOriginY, 9.0, WithAlpha(palette::kWidth, 0.55));
  // At zero spread the two edge rays would coincide, so one vertical ray is drawn instead.
  if (spread < 1e-9)
  {
    Ray(cr, 0.0, WithAlpha(palette::kWidth, 0.25), 3.0);
    Ray(cr, 0.0, palette::kWidth, 1.2);
  }
  else
  {
    Ray(cr, -spread, WithAlpha(edge, 0.25), 3.0);
    Ray(cr, spread, WithAlpha(edge, 0.25), 3.0);
    Ray(cr, -spread, edge, 1.2);
    Ray(cr, spread, edge, 1.2);
  }

  // Scale: the speaker directions and the floor ends.
  SetColour(cr, palette::kScale);
  const TextStyle small{6.5, 0.3, EAlign::kCentre};
  // The "100" labels sit 9 points outside the rim at ±45 degrees and 1 point above it.
  DrawText(cr, font, "100", FanX(-kFullWidthAngle) - 9.0, FanY(-kFullWidthAngle) - 1.0, small);
  DrawText(cr, font, "100", FanX(kFullWidthAngle) + 9.0, FanY(kFullWidthAngle) - 1.0, small);
  const TextStyle left{6.5, 0.3, EAlign::kLeft};
  const TextStyle right{6.5, 0.3, EAlign::kRight};
  // The "200" labels are aligned inwards from 5 points inside each end of the floor, just above
  // it.
  DrawText(cr, font, "200", 5.0, kOriginY - 2.0, left);
  DrawText(cr, font, "200", g::kWidthMeterW - 5.0, kOriginY - 2.0, right);
  DrawText(cr, font, "0", kOriginX, FanY(0.0) - 1.2, small);
}

// The correlation meter: a bar from the centre (no correlation) towards +1 on the right or -1 on the left,
// with a bright marker at the reading.
void DrawCorrelationMeter(cairo_t* cr, double value)
{
  const double w = g::kCorrMeterW;
  const double h = g::kCorrMeterH;
  cairo_rectangle(cr, 0.0, 0.0, w, h);
  SetColour(cr, Rgb(6, 7, 9));
  cairo_fill(cr);
  cairo_rectangle(cr, 0.5, 0.5, w - 1.0, h - 1.0);
  SetColour(cr, Rgb(0, 0, 0, 0.9));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  const double left = 1.5;
  const double right = w - 1.5;
  const double centre = (left + right) * 0.5;
  // Maps the value across the inner width. Value 0.5 lands on the centre, 0 at the left end and 1
  // at the right end.
  const double position = left + (right - left) * std::clamp(value, 0.0, 1.0);
  // The bar is positive-coloured at or right of the centre and negative-coloured left of it.
  const Colour colour = position >= centre ? palette::kCorrPositive : palette::kCorrNegative;

  if (std::abs(position - centre) > 1e-9)
  {
    const double from = std::min(position, centre);
    const double to = std::max(position, centre);
    cairo_rectangle(cr, from, 2.0, to - from, h - 4.0);
    // The gradient runs from the centre towards the reading. The bar therefore brightens outwards
    // on either side, including when it points left.
    cairo_pattern_t* fill = cairo_pattern_create_linear(centre, 0.0, position, 0.0);
    cairo_pattern_add_color_stop_rgba(fill, 0.0, colour.r, colour.g, colour.b, 0.35);
    cairo_pattern_add_color_stop_rgba(fill, 1.0, colour.r, colour.g, colour.b, 0.9);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
  }
  // Segment gaps and the quarter ticks.
  for (double x = left + 3.0; x < right; x += 3.0)
    cairo_rectangle(cr, x - 0.35, 2.0, 0.7, h - 4.0);
  // The gap rectangles from the loop above are filled together in the background colour, which
  // splits the bar into segments.
  SetColour(cr, Rgb(6, 7, 9, 0.8));
  cairo_fill(cr);
  for (double q : {0.25, 0.5, 0.75})
    cairo_rectangle(cr, left + (right - left) * q - 0.4, 1.0, 0.8, h - 2.0);
  SetColour(cr, Rgb(255, 255, 255, 0.18));
  cairo_fill(cr);

  // A 2-point marker centred on the reading is drawn last, over the bar and the ticks.
  cairo_rectangle(cr, position - 1.0, 1.0, 2.0, h - 2.0);
  SetColour(cr, Rgb(255, 255, 255, 0.95));
  cairo_fill(cr);
}

} // namespace

// Each strip gets its own block, so each canvas lives only while its own strip is drawn and
// written.
void MakeMeters(const Font& font, const std::string& directory)
{
  {
    const Canvas canvas(kWidthMeter.widthPixels, kWidthMeter.heightPixels);
    ForEachFrame(canvas, kWidthMeter.frames, kWidthMeter.FrameHeightPixels(),
                 [&](cairo_t* cr, int frame)
                 { DrawWidthMeter(cr, font, static_cast<double>(frame) / (kWidthMeter.frames - 1)); });
    canvas.WritePng(directory + "/" + kWidthMeter.name);
  }
  {
    const Canvas canvas(kCorrMeter.widthPixels, kCorrMeter.heightPixels);
    ForEachFrame(canvas, kCorrMeter.frames, kCorrMeter.FrameHeightPixels(),
                 [&](cairo_t* cr, int frame)
                 { DrawCorrelationMeter(cr, static_cast<double>(frame) / (kCorrMeter.frames - 1)); });
    canvas.WritePng(directory + "/" + kCorrMeter.name);
  }
}

} // namespace quorvale::resources
