/*
 * Provides cairo drawing helpers shared by the generators. RoundedRect only adds to the current
 * path. FillVerticalGradient and Glow fill and use up the path. FillAndOutline fills and strokes
 * it.
 */
#include "Paint.h"

#include <numbers>

namespace quorvale::resources
{

void SetColour(cairo_t* cr, Colour c)
{
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Starts a new sub-path, so several rectangles can share one path without joining lines. The
// corners run clockwise from top right, and cairo_arc adds the straight edges as lines from each
// arc's end. The radius should not exceed half of w or h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
  constexpr double kQuarter = std::numbers::pi / 2.0;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -kQuarter, 0.0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0.0, kQuarter);
  cairo_arc(cr, x + radius, y + h - radius, radius, kQuarter, 2.0 * kQuarter);
  cairo_arc(cr, x + radius, y + radius, radius, 2.0 * kQuarter, 3.0 * kQuarter);
  cairo_close_path(cr);
}

// Only y matters to the gradient. It fills whatever path is current.
void FillVerticalGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom)
{
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, y0, 0.0, y1);
  cairo_pattern_add_color_stop_rgba(gradient, 0.0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1.0, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

void FillAndOutline(cairo_t* cr, cairo_pattern_t* fill, Colour outline, double lineWidth)
{
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  // The pattern is released right after the fill. Callers hand it over and must not use it
  // afterwards.
  cairo_pattern_destroy(fill);
  SetColour(cr, outline);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

void Well(cairo_t* cr, double x, double y, double w, double h, double radius)
{
  // A light copy half a point lower goes first. The dark body drawn over it leaves a light sliver
  // along the bottom edge.
  RoundedRect(cr, x, y + 0.5, w, h, radius);
  SetColour(cr, palette::kDividerLight);
  cairo_fill(cr);
  RoundedRect(cr, x, y, w, h, radius);
  SetColour(cr, palette::kWell);
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb(0, 0, 0, 0.6));
  cairo_set_line_width(cr, 0.75);
  cairo_stroke(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double radius, Colour c)
{
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius);
  // Alpha falls to 35 % of c.a at 40 % of the radius, then to zero at the radius.
  cairo_pattern_add_color_stop_rgba(glow, 0.0, c.r, c.g, c.b, c.a);
  cairo_pattern_add_color_stop_rgba(glow, 0.4, c.r, c.g, c.b, c.a * 0.35);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, c.r, c.g, c.b, 0.0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * std::numbers::pi);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

} // namespace quorvale::resources
