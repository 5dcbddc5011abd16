#include "Bitmaps.h"
#include "Canvas.h"
#include "EditorGeometry.h"
#include "Paint.h"

namespace quorvale::resources
{

namespace
{

namespace g = geometry;

// The handle's centre travels from half a handle inside the left end of the track to half a handle
// inside the right end; the groove and the scale follow that travel.
constexpr double kTravelLeft = g::kSliderHandleW * 0.5;
constexpr double kTravelRight = g::kSliderTrackW - g::kSliderHandleW * 0.5;
constexpr double kGrooveY = g::kSliderHandleH * 0.5;

double ScaleX(double fraction)
{
  return kTravelLeft + (kTravelRight - kTravelLeft) * fraction;
}

void DrawTrack(cairo_t* cr, const Font& font)
{
  // Scale: 0 to 200 % in steps of 25, labelled every 50; 100 % marked in the width colour.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (int step = 0; step <= 8; ++step)
  {
    const double x = ScaleX(step / 8.0);
    const bool major = step % 2 == 0;
    const double length = major ? 4.0 : 2.5;
    cairo_move_to(cr, x, kGrooveY + 5.0);
    cairo_line_to(cr, x, kGrooveY + 5.0 + length);
    cairo_move_to(cr, x, kGrooveY - 5.0);
    cairo_line_to(cr, x, kGrooveY - 5.0 - length);
    SetColour(cr, step == 4 ? WithAlpha(palette::kWidth, 0.8) : (major ? palette::kScale : palette::kFaint));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  SetColour(cr, palette::kScale);
  const char* labels[] = {"0", "50", "100", "150", "200"};
  for (int i = 0; i < 5; ++i)
    DrawText(cr, font, labels[i], ScaleX(i / 4.0), kGrooveY + 16.5, {7.0, 0.3, EAlign::kCentre});

  // Groove.
  RoundedRect(cr, kTravelLeft - 4.0, kGrooveY - 2.5 + 0.6, kTravelRight - kTravelLeft + 8.0, 5.0, 2.5);
  SetColour(cr, Rgb(255, 255, 255, 0.06));
  cairo_fill(cr);
  RoundedRect(cr, kTravelLeft - 4.0, kGrooveY - 2.5, kTravelRight - kTravelLeft + 8.0, 5.0, 2.5);
  SetColour(cr, palette::kGroove);
  cairo_fill(cr);
  cairo_move_to(cr, ScaleX(0.5), kGrooveY - 1.5);
  cairo_line_to(cr, ScaleX(0.5), kGrooveY + 1.5);
  SetColour(cr, WithAlpha(palette::kWidth, 0.6));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  // The width-out switch sits in the lower left corner.
  SetColour(cr, palette::kLabel);
  DrawText(cr, font, "OUT", g::kSwitchSize + 4.0, 36.5 + g::kSwitchSize * 0.5 + 3.0,
           {7.0, 1.2, EAlign::kLeft});
}

// Fader cap: a light grip with a dark centre line; drawn inside the 18 points that the editor shows.
void DrawHandle(cairo_t* cr)
{
  const double w = g::kSliderHandleW;
  const double h = g::kSliderHandleH;
  const double cx = w * 0.5;

  RoundedRect(cr, 1.5, 3.0, w - 3.0, h - 3.5, 3.0);
  SetColour(cr, Rgb(0, 0, 0, 0.5));
  cairo_fill(cr);

  RoundedRect(cr, 2.0, 1.5, w - 4.0, h - 4.0, 2.5);
  cairo_pattern_t* body = cairo_pattern_create_linear(0.0, 1.5, 0.0, h - 2.5);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 0.88, 0.90, 0.92);
  cairo_pattern_add_color_stop_rgb(body, 0.48, 0.66, 0.69, 0.73);
  cairo_pattern_add_color_stop_rgb(body, 0.52, 0.56, 0.59, 0.63);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 0.42, 0.45, 0.50);
  FillAndOutline(cr, body, Rgb(0, 0, 0, 0.85), 0.8);

  // Grip ridges above and below the centre line.
  for (double y : {6.0, 9.0, 25.0, 28.0})
  {
    cairo_move_to(cr, 4.5, y);
    cairo_line_to(cr, w - 4.5, y);
  }
  SetColour(cr, Rgb(0, 0, 0, 0.25));
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);

  cairo_move_to(cr, cx, 3.0);
  cairo_line_to(cr, cx, h - 4.0);
  SetColour(cr, Rgb(20, 22, 26));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, 12.0);
  cairo_line_to(cr, cx, h - 13.0);
  SetColour(cr, palette::kWidth);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

} // namespace

void MakeSlider(const Font& font, const std::string& directory)
{
  {
    const Canvas canvas(kSliderHandle.widthPixels, kSliderHandle.heightPixels);
    DrawHandle(canvas.Context());
    canvas.WritePng(directory + "/" + kSliderHandle.name);
  }
  {
    const Canvas canvas(kSliderTrack.widthPixels, kSliderTrack.heightPixels);
    DrawTrack(canvas.Context(), font);
    canvas.WritePng(directory + "/" + kSliderTrack.name);
  }
}

} // namespace quorvale::resources
