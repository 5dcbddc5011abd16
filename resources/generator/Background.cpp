/*
 * Paints the editor's fixed background into one PNG, working in the 1010 by 440 point editor space
 * that the canvas scale maps onto 2020 by 880 pixels. MakeBackground lays a vertical panel
 * gradient and shades it with Vignette. It then calls DrawHeader, DrawBandRows, DrawOptionsRow and
 * DrawFooter in that order, so each later layer paints over the earlier ones. The section painters
 * share a few primitives: Title, Label and RuledTitle for text, Groove and its two divider
 * wrappers for engraved lines, and KnobSeat, SwitchSeat and RadioWell for the recesses placed at
 * the geometry positions of the controls.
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

// Layout edges in points: kBandBottom, kOptionsBottom and kBassMonoBottom are where horizontal
// grooves fall, and kFooterBottom is where the footer's vertical grooves end.
constexpr double kTitleBaseline = 45.0;
constexpr double kColumnBaseline = 57.0;
constexpr double kBandTop = 36.0;
constexpr double kBandBottom = 320.0; // bottom of the three band rows
constexpr double kOptionsBottom = 353.0;
constexpr double kBassMonoBottom = 363.0; // the bass-mono column reaches below the options row
constexpr double kFooterBottom = 436.0;

// Each style gives size, tracking and alignment, in that order.
const TextStyle kTitleStyle{9.0, 1.8, EAlign::kCentre};
const TextStyle kColumnStyle{7.5, 1.2, EAlign::kCentre};
const TextStyle kLabelStyle{8.0, 1.2, EAlign::kCentre};

void Title(cairo_t* cr, const Font& font, const char* text, double cx, double baseline)
{
  SetColour(cr, palette::kTitle);
  DrawText(cr, font, text, cx, baseline, kTitleStyle);
}

void Label(cairo_t* cr, const Font& font, const char* text, double x, double baseline, EAlign align)
{
  SetColour(cr, palette::kLabel);
  // kLabelStyle is const, so the caller's alignment goes into a local copy.
  TextStyle style = kLabelStyle;
  style.align = align;
  DrawText(cr, font, text, x, baseline, style);
}

// Title with thin rules reaching out to both ends of its section.
void RuledTitle(cairo_t* cr, const Font& font, const char* text, double left, double right, double baseline)
{
  const double cx = (left + right) * 0.5;
  // The gap's half-width is half the tracked title width plus 6 points of clear space. A 40-point
  // title centred at 749 gives half = 26, so the left rule ends at 723 and the right one starts at
  // 775.
  const double half = TextWidth(cr, font, text, kTitleStyle) * 0.5 + 6.0;
  // The rules sit 2.5 points above the baseline. Both segments go into one path and are stroked
  // once.
  cairo_move_to(cr, left, baseline - 2.5);
  cairo_line_to(cr, cx - half, baseline - 2.5);
  cairo_move_to(cr, cx + half, baseline - 2.5);
  cairo_line_to(cr, right, baseline - 2.5);
  SetColour(cr, palette::kFaint);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  Title(cr, font, text, cx, baseline);
}

// An engraved groove: a dark line from (x0, y0) to (x1, y1), and a light one offset by (dx, dy).
void Groove(cairo_t* cr, double x0, double y0, double x1, double y1, double dx, double dy)
{
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetColour(cr, palette::kDivider);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // The second stroke reuses the 1-point width set for the first.
  cairo_move_to(cr, x0 + dx, y0 + dy);
  cairo_line_to(cr, x1 + dx, y1 + dy);
  SetColour(cr, palette::kDividerLight);
  cairo_stroke(cr);
}

// The light line lies below a horizontal groove and right of a vertical one.
void HorizontalDivider(cairo_t* cr, double left, double right, double y)
{
  Groove(cr, left, y, right, y, 0.0, 1.0);
}

void VerticalDivider(cairo_t* cr, double x, double top, double bottom)
{
  Groove(cr, x, top, x, bottom, 1.0, 0.0);
}

// A shallow dish under a knob dial, so that a disabled (faded) knob still reads as a place.
void KnobSeat(cairo_t* cr, double x, double y)
{
  // The dial centre is 30 points right of and 25 points below the knob frame's corner. The seat's
  // radius of 24.5 is wider than the 21-point ring.
  const double cx = x + g::kKnobCentreX;
  const double cy = y + g::kKnobCentreY;
  // A faint light disc drawn 0.6 points lower, with the dark disc painted over it, leaves only a
  // thin bright rim along the seat's lower edge.
  cairo_arc(cr, cx, cy + 0.6, 24.5, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, Rgb(255, 255, 255, 0.035));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 24.5, 0.0, 2.0 * std::numbers::pi);
  SetColour(cr, Rgb(0, 0, 0, 0.22));
  cairo_fill(cr);
}

void SwitchSeat(cairo_t* cr, double x, double y)
{
  // Both rectangles are 26 points square, 1.5 points wider than the switch on each side. The light
  // one sits 0.5 points lower, so a half-point bright lip shows below the dark seat.
  RoundedRect(cr, x - 1.5, y - 1.0, g::kSwitchSize + 3.0, g::kSwitchSize + 3.0, 5.0);
  SetColour(cr, Rgb(255, 255, 255, 0.03));
  cairo_fill(cr);
  RoundedRect(cr, x - 1.5, y - 1.5, g::kSwitchSize + 3.0, g::kSwitchSize + 3.0, 5.0);
  SetColour(cr, Rgb(0, 0, 0, 0.35));
  cairo_fill(cr);
}

// The maker's mark: a small stereo fan.
void FanMark(cairo_t* cr, double x, double baseline, double size, Colour colour)
{
  // a is 45 degrees. The arc runs from -135 to -45 degrees around (x + size, baseline). Because y
  // grows downward, this is a 90-degree wedge that opens upward from its apex on the baseline.
  const double a = 0.25 * std::numbers::pi;
  // Starting at the apex and closing the path turns the arc into a pie slice.
  cairo_move_to(cr, x + size, baseline);
  cairo_arc(cr, x + size, baseline, size, -std::numbers::pi * 0.5 - a, -std::numbers::pi * 0.5 + a);
  cairo_close_path(cr);
  SetColour(cr, WithAlpha(colour, 0.35));
  // fill_preserve keeps the path, so the same outline is then stroked in full colour. The line
  // width is 9% of size, about 1 point for the header's 11-point mark.
  cairo_fill_preserve(cr);
  SetColour(cr, colour);
  cairo_set_line_width(cr, size * 0.09);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Light falls from above the centre; the corners stay darker.
void Vignette(cairo_t* cr)
{
  // The radial pattern is built in a unit space: faint white at the centre, clear at 0.6, and
  // black at 0.28 alpha on radius 1.
  cairo_pattern_t* shade = cairo_pattern_create_radial(0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
  cairo_pattern_add_color_stop_rgba(shade, 0.0, 1.0, 1.0, 1.0, 0.025);
  cairo_pattern_add_color_stop_rgba(shade, 0.6, 0.0, 0.0, 0.0, 0.0);
  cairo_pattern_add_color_stop_rgba(shade, 1.0, 0.0, 0.0, 0.0, 0.28);
  cairo_matrix_t toUnit;
  // The pattern matrix translates first, then scales, so the point (505, 120) becomes the centre
  // and radius 1 spans 640 points across and 420 down. Corner (0, 0) falls at about 0.84, giving
  // alpha near 0.17. Corner (0, 440) falls at about 1.10, past the last stop, which the default
  // pad extend holds at 0.28.
  cairo_matrix_init_scale(&toUnit, 1.0 / 640.0, 1.0 / 420.0);
  cairo_matrix_translate(&toUnit, -g::kEditorWidth * 0.5, -120.0);
  cairo_pattern_set_matrix(shade, &toUnit);
  cairo_rectangle(cr, 0.0, 0.0, g::kEditorWidth, g::kEditorHeight);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

void DrawHeader(cairo_t* cr, const Font& font)
{
  // The header strip is the top 30 points. The groove below it sits at 30.5, so its 1-point dark
  // line covers 30 to 31.
  cairo_rectangle(cr, 0.0, 0.0, g::kEditorWidth, 30.0);
  FillVerticalGradient(cr, 0.0, 30.0, palette::kHeaderTop, palette::kHeaderBottom);
  HorizontalDivider(cr, 0.0, g::kEditorWidth, 30.5);
  // The accent uses one colour whose alpha rises from 0 at both ends to 0.45 between 30% and 70%
  // of the width, which is full strength from 303 to 707 points.
  cairo_pattern_t* accent = cairo_pattern_create_linear(0.0, 0.0, g::kEditorWidth, 0.0);
  cairo_pattern_add_color_stop_rgba(accent, 0.0, palette::kWidth.r, palette::kWidth.g, palette::kWidth.b,
                                    0.0);
  cairo_pattern_add_color_stop_rgba(accent, 0.3, palette::kWidth.r, palette::kWidth.g, palette::kWidth.b,
                                    0.45);
  cairo_pattern_add_color_stop_rgba(accent, 0.7, palette::kWidth.r, palette::kWidth.g, palette::kWidth.b,
                                    0.45);
  cairo_pattern_add_color_stop_rgba(accent, 1.0, palette::kWidth.r, palette::kWidth.g, palette::kWidth.b,
                                    0.0);
  // This half-point band at y 30 is painted after the groove, so it covers the groove's upper
  // half.
  cairo_rectangle(cr, 0.0, 30.0, g::kEditorWidth, 0.5);
  cairo_set_source(cr, accent);
  cairo_fill(cr);
  cairo_pattern_destroy(accent);

  // The mark's apex is at (25, 22), and its wedge spans roughly 17 to 33 across.
  FanMark(cr, 14.0, 22.0, 11.0, palette::kWidth);
  SetColour(cr, palette::kTitle);
  DrawText(cr, font, "QUORVALE", 42.0, 21.5, {16.0, 4.5, EAlign::kLeft});
  SetColour(cr, palette::kScale);
  DrawText(cr, font, "MULTIBAND STEREO WIDTH", 190.0, 20.0, {7.5, 2.2, EAlign::kLeft});
  SetColour(cr, palette::kLabel);
  DrawText(cr, font, "HALVERCON", g::kEditorWidth - 16.0, 20.0, {8.0, 3.5, EAlign::kRight});
}

void DrawBandRows(cairo_t* cr, const Font& font)
{
  // Section structure: crossover column, stereo image, width, limiter and band output.
  VerticalDivider(cr, 86.0, kBandTop, kBassMonoBottom);
  // Three vertical grooves split the columns. The groove at 86 runs down to 363 so it also bounds
  // the bass mono column, while the other two stop at the band rows' bottom at 320.
  VerticalDivider(cr, 356.0, kBandTop, kBandBottom);
  VerticalDivider(cr, 622.0, kBandTop, kBandBottom);
  // This short groove separates the crossover knobs from the bass mono section titled at 256.
  HorizontalDivider(cr, 6.0, 84.0, 241.5);
  // Grooves between rows H and M and between M and L.
  for (double y : {139.5, 232.5})
    HorizontalDivider(cr, 90.0, 1004.0, y);
  HorizontalDivider(cr, 88.0, 1004.0, kBandBottom);

  Title(cr, font, "CROSSOVER", 47.0, kTitleBaseline);
  Title(cr, font, "BASS MONO", 47.0, 256.0);
  // Titles centre over their controls: the meter centre is 103 + 120 = 223, and the slider track
  // centre is 369 + 121 = 490.
  Title(cr, font, "STEREO IMAGE", g::kWidthMeterX + g::kWidthMeterW * 0.5, kTitleBaseline);
  Title(cr, font, "WIDTH", g::kSliderX + g::kSliderTrackW * 0.5, kTitleBaseline);
  // The limiter rule spans from the OUT switch's left edge to the OFFSET knob's right edge, 632 to
  // 866, so its title centres at 749. BAND spans 880 to 984.
  RuledTitle(cr, font, "SIDE LIMITER", g::kLimiterSwitchX, g::kOffsetX + g::kKnobSize, kTitleBaseline);
  RuledTitle(cr, font, "BAND", g::kTrimX, g::kSoloSwitchX + g::kSwitchSize, kTitleBaseline);

  SetColour(cr, palette::kScale);
  // A caption centres on a control by adding half its frame width, 11.5 for switches and 30 for
  // knobs, so RELEASE centres at 694.
  const double switchCentre = g::kSwitchSize * 0.5;
  const double knobCentre = g::kKnobSize * 0.5;
  DrawText(cr, font, "OUT", g::kLimiterSwitchX + switchCentre, kColumnBaseline, kColumnStyle);
  DrawText(cr, font, "RELEASE", g::kReleaseX + knobCentre, kColumnBaseline, kColumnStyle);
  DrawText(cr, font, "RATIO", g::kRatioX + knobCentre, kColumnBaseline, kColumnStyle);
  DrawText(cr, font, "OFFSET", g::kOffsetX + knobCentre, kColumnBaseline, kColumnStyle);
  DrawText(cr, font, "TRIM", g::kTrimX + knobCentre, kColumnBaseline, kColumnStyle);
  DrawText(cr, font, "SOLO", g::kSoloSwitchX + switchCentre, kColumnBaseline, kColumnStyle);

  for (int row = 0; row < g::kRows; ++row)
  {
    const double meterY = g::kWidthMeterY[row];
    // This is the vertical middle of the row's meter, for example 58 + 32.5 = 90.5 for row H. The
    // letter plaques centre on it.
    const double centre = meterY + g::kWidthMeterH * 0.5;

    // Band letter at both ends of the row.
    for (double cx : {94.5, 996.0})
    {
      // A 13 by 20 dark plaque centred on cx. At 94.5 it spans 88 to 101, which ends before the
      // bezel at 101.5 and the meter at 103.
      RoundedRect(cr, cx - 6.5, centre - 10.0, 13.0, 20.0, 3.0);
      SetColour(cr, Rgb(0, 0, 0, 0.3));
      cairo_fill(cr);
      SetColour(cr, palette::kTitle);
      // Tracking has no effect on a single letter, since it only enters between characters.
      DrawText(cr, font, g::kRowLetters[row], cx, centre + 4.2, {11.5, 0.0, EAlign::kCentre});
    }

    // Bezel around the meter.
    RoundedRect(cr, g::kWidthMeterX - 1.5, meterY - 1.5, g::kWidthMeterW + 3.0, g::kWidthMeterH + 3.0, 6.0);
    // The bezel is stroked only, 1.5 points outside the meter on every side, and its inside is
    // left unpainted.
    SetColour(cr, palette::kWellEdge);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    // All four knob seats in a row share one top edge. The third switch seat sits in the slider's
    // column at kWidthOutY.
    const double knobY = g::kKnobRowY[row];
    for (double x : {g::kReleaseX, g::kRatioX, g::kOffsetX, g::kTrimX})
      KnobSeat(cr, x, knobY);
    SwitchSeat(cr, g::kLimiterSwitchX, g::kBandSwitchY[row]);
    SwitchSeat(cr, g::kSoloSwitchX, g::kBandSwitchY[row]);
    SwitchSeat(cr, g::kSliderX, g::kWidthOutY[row]);
  }

  // The bass mono controls sit outside the row loop. Their switch caption sits 9.5 points below
  // the switch's bottom edge, at 356.5.
  KnobSeat(cr, g::kBassMonoFreqKnob.x, g::kBassMonoFreqKnob.y);
  SwitchSeat(cr, g::kBassMonoSwitch.x, g::kBassMonoSwitch.y);
  Label(cr, font, "OUT", g::kBassMonoSwitch.x + g::kSwitchSize * 0.5,
        g::kBassMonoSwitch.y + g::kSwitchSize + 9.5, EAlign::kCentre);
}

void RadioWell(cairo_t* cr, const geometry::Rect& r)
{
  // Grows the rectangle by 3 points left and right and by 2.5 points top and bottom. For
  // kLinkRadio the well spans 465 to 740 across and 325.5 to 348.5 down.
  Well(cr, r.left - 3.0, r.top - 2.5, r.right - r.left + 6.0, r.bottom - r.top + 5.0, 4.0);
}

void DrawOptionsRow(cairo_t* cr, const Font& font)
{
  // Shared baseline for this row's right-aligned captions.
  const double baseline = 339.5;
  // Closes the options row at 353 on the right, and the taller left column at 363.
  HorizontalDivider(cr, 88.0, 1004.0, kOptionsBottom);
  HorizontalDivider(cr, 6.0, 88.0, kBassMonoBottom);

  RadioWell(cr, g::kLinkRadio);
  // This caption ends 9 points left of the radio group, at 459. The switch captions end 6 points
  // left of their switches.
  Label(cr, font, "BAND LINK", g::kLinkRadio.left - 9.0, baseline, EAlign::kRight);

  SwitchSeat(cr, g::kAdvancedSwitch.x, g::kAdvancedSwitch.y);
  Label(cr, font, "ADVANCED", g::kAdvancedSwitch.x - 6.0, baseline, EAlign::kRight);
  SwitchSeat(cr, g::kExtScSwitch.x, g::kExtScSwitch.y);
  Label(cr, font, "EXT SC", g::kExtScSwitch.x - 6.0, baseline, EAlign::kRight);
}

void DrawFooter(cairo_t* cr, const Font& font)
{
  // Footer grooves start 4 points below the options groove, at 357.
  const double top = kOptionsBottom + 4.0;
  const double labelBaseline = 384.0;
  for (double x : {360.0, 712.0, 823.0, 930.0})
    VerticalDivider(cr, x, top, kFooterBottom);

  // Bands.
  RadioWell(cr, g::kBandsRadio);
  // The BANDS title centres over its radio group, at 309.
  Title(cr, font, "BANDS", (g::kBandsRadio.left + g::kBandsRadio.right) * 0.5, 363.0);

  // Engraved product mark.
  FanMark(cr, 22.0, 418.0, 26.0, palette::kFaint);
  SetColour(cr, palette::kFaint);
  DrawText(cr, font, "QUORVALE", 86.0, 408.0, {19.0, 5.5, EAlign::kLeft});
  DrawText(cr, font, "STEREO WIDTH  ·  SIDE LIMITER", 87.0, 422.0, {6.0, 1.6, EAlign::kLeft});

  // Correlation.
  const double meterLeft = g::kCorrMeter.x;
  const double meterRight = meterLeft + g::kCorrMeterW;
  // The well is 2 points larger than the 229 by 9 meter on every side.
  Well(cr, meterLeft - 2.0, g::kCorrMeter.y - 2.0, g::kCorrMeterW + 4.0, g::kCorrMeterH + 4.0, 2.0);
  SetColour(cr, palette::kTitle);
  // Left-aligned at the meter's left edge, but with the title's size and tracking.
  DrawText(cr, font, "CORRELATION", meterLeft, 388.0,
           {kTitleStyle.size, kTitleStyle.tracking, EAlign::kLeft});
  SetColour(cr, palette::kScale);
  // The scale baseline is 11 points below the meter's bottom, at 417. The minus sign is a
  // multi-byte character, which DrawText steps over as a whole.
  const double scaleBaseline = g::kCorrMeter.y + g::kCorrMeterH + 11.0;
  const TextStyle scale{6.5, 0.5, EAlign::kCentre};
  // The end marks sit 1.5 points in from the meter's ends, at 456.5 and 682.5, and 0 sits at the
  // midpoint, 569.5.
  DrawText(cr, font, "−1", meterLeft + 1.5, scaleBaseline, scale);
  DrawText(cr, font, "0", (meterLeft + meterRight) * 0.5, scaleBaseline, scale);
  DrawText(cr, font, "+1", meterRight - 1.5, scaleBaseline, scale);
  SwitchSeat(cr, g::kCorrSourceSwitch.x, g::kCorrSourceSwitch.y);
  // The footer switch captions share baseline 384. OUTPUT sits at 371 instead, above the trim knob
  // whose frame starts at 376.
  Label(cr, font, "INPUT", g::kCorrSourceSwitch.x + g::kSwitchSize * 0.5, labelBaseline, EAlign::kCentre);

  // Monitoring and output.
  SwitchSeat(cr, g::kDeltaSwitch.x, g::kDeltaSwitch.y);
  Label(cr, font, "DELTA", g::kDeltaSwitch.x + g::kSwitchSize * 0.5, labelBaseline, EAlign::kCentre);
  SwitchSeat(cr, g::kMonoOutSwitch.x, g::kMonoOutSwitch.y);
  Label(cr, font, "MONO", g::kMonoOutSwitch.x + g::kSwitchSize * 0.5, labelBaseline, EAlign::kCentre);
  KnobSeat(cr, g::kIOTrimKnob.x, g::kIOTrimKnob.y);
  Label(cr, font, "OUTPUT", g::kIOTrimKnob.x + g::kKnobSize * 0.5, 371.0, EAlign::kCentre);
  SwitchSeat(cr, g::kBypassSwitch.x, g::kBypassSwitch.y);
  Label(cr, font, "BYPASS", g::kBypassSwitch.x + g::kSwitchSize * 0.5, labelBaseline, EAlign::kCentre);
}

} // namespace

void MakeBackground(const Font& font, const std::string& directory)
{
  // 2020 by 880 pixels is the 1010 by 440 point editor at 2 pixels per point, so every call below
  // uses editor coordinates directly.
  const Canvas canvas(kBackground.widthPixels, kBackground.heightPixels);
  cairo_t* cr = canvas.Context();
  cairo_rectangle(cr, 0.0, 0.0, g::kEditorWidth, g::kEditorHeight);
  FillVerticalGradient(cr, 0.0, g::kEditorHeight, palette::kPanelTop, palette::kPanelBottom);
  // The vignette goes over the panel gradient but before every section, so grooves and text drawn
  // later keep their own colours.
  Vignette(cr);
  DrawHeader(cr, font);
  DrawBandRows(cr, font);
  DrawOptionsRow(cr, font);
  DrawFooter(cr, font);
  // The output path is the directory and the file name joined by a slash.
  canvas.WritePng(directory + "/" + kBackground.name);
}

} // namespace quorvale::resources
