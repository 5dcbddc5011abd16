/*
 * Builds the editor inside a fresh graphics object. The position tables below drive loops that
 * attach the sliders, knobs and switches, and each of those is found later by its parameter index.
 * The seven bitmap meters and overlays are found by tag, through GetControlWithTag. Once every
 * control exists, the meters are set from the engine's readings. Then, under the parameter gate,
 * the editor is marked laid out and the band-link reaction runs.
 */
#include <string>
#include <vector>

#include "ECtrlTags.h"
#include "Editor.h"
#include "IBitmapControls.h"
#include "IGraphics.h"
#include "IKnobControl.h"
#include "ISliderControl.h"
#include "IVRadioButtonControl.h"
#include "Quorvale.h"

using namespace iplug::igraphics;

namespace
{
// A bitmap's top-left corner and the tag it is attached under, which is how the meter and reaction
// code finds it again.
struct BitmapPlace
{
  float x, y;
  int tag;
};

// A parameter index and the top-left corner of its control; these controls carry kNoTag, so
// DisableControl reaches them by parameter index.
struct ParamPlace
{
  int paramIdx;
  float x, y;
};

// The three width sliders share x 369 and sit 93 px apart, with the high band on top (y 72.5) and
// the low band at the bottom (y 258.5).
constexpr ParamPlace kSliders[] = {
    {kLWidth, 369.f, 258.5f}, {kMWidth, 369.f, 165.5f}, {kHWidth, 369.f, 72.5f}};

// The columns are the crossover knobs at x 18, release at 664, ratio at 735 and offset at 806; the
// rows go high, mid and low from top to bottom.
constexpr ParamPlace kKnobs[] = {
    {kBassMonoFreq, 18.f, 267.f}, {kLMXover, 18.f, 160.5f},  {kMHXover, 18.f, 67.5f},
    {kLRatio, 735.f, 249.f},      {kMRatio, 735.f, 158.f},   {kHRatio, 735.f, 63.f},
    {kLRelease, 664.f, 249.f},    {kMRelease, 664.f, 158.f}, {kHRelease, 664.f, 63.f},
    {kLOffset, 806.f, 249.f},     {kMOffset, 806.f, 158.f},  {kHOffset, 806.f, 63.f},
};

// These use trimKnob.png instead of Knob.png, so they get their own table and loop.
constexpr ParamPlace kTrimKnobs[] = {
    {kLTrim, 880.f, 249.f}, {kMTrim, 880.f, 158.f}, {kHTrim, 880.f, 63.f}, {kIOTrim, 842.f, 376.f}};

// All sixteen switches share the two-frame limiterBtn.png bitmap.
constexpr ParamPlace kSwitches[] = {
    {kBassMono, 50.f, 324.f},   {kCorrMeterSource, 390.f, 391.f}, {kAdvanced, 821.f, 324.f},
    {kNormDelta, 728.f, 391.f}, {kMonoOut, 781.f, 391.f},         {kExtSC, 923.f, 324.f},
    {kBypass, 946.f, 391.f},    {kLLimiter, 632.f, 263.f},        {kMLimiter, 632.f, 172.f},
    {kHLimiter, 632.f, 77.f},   {kLSolo, 961.f, 263.f},           {kMSolo, 961.f, 172.f},
    {kHSolo, 961.f, 77.f},      {kLWidthOut, 369.f, 295.f},       {kMWidthOut, 369.f, 202.f},
    {kHWidthOut, 369.f, 109.f},
};

// The control is bound to kNoParameter, so its frame changes only when a value is pushed to its
// tag.
void AttachBitmapControl(IGraphics& g, const IBitmap& bitmap, const BitmapPlace& place)
{
  g.AttachControl(new IBitmapControl(place.x, place.y, bitmap, kNoParameter, EBlend::Default), place.tag);
}

template <size_t N>
void AttachKnobs(IGraphics& g, const IBitmap& bitmap, const ParamPlace (&places)[N], const IText& text)
{
  for (const ParamPlace& p : places)
  {
    // The bounds are exactly one frame of the strip, so a 101-frame knob bitmap is hit-tested and
    // drawn at single-frame size.
    const IRECT bounds{p.x, p.y, p.x + static_cast<float>(bitmap.FW()),
                       p.y + static_cast<float>(bitmap.FH())};
    g.AttachControl(new IKnobControl(bounds, bitmap, p.paramIdx, text), kNoTag);
  }
}

// The value is shown and the label is hidden; the transparent entries in the colour spec leave the
// background image visible behind the buttons.
IVStyle RadioButtonStyle()
{
  IVStyle style;
  style.hideCursor = true;
  style.showLabel = false;
  style.showValue = true;
  style.drawFrame = true;
  style.drawShadows = true;
  style.emboss = false;
  style.roundness = 0.f;
  style.frameThickness = 1.f;
  style.shadowOffset = 3.f;
  style.widgetFrac = 1.f;
  style.angle = 0.f;
  style.colorSpec =
      IVColorSpec{COLOR_TRANSPARENT, COLOR_GRAY, COLOR_WHITE,     COLOR_GRAY,     DEFAULT_HLCOLOR,
                  COLOR_TRANSPARENT, COLOR_GRAY, DEFAULT_X2COLOR, DEFAULT_X3COLOR};
  style.labelText = IText(16.f, DEFAULT_TEXT_FGCOLOR, "Poppins-Medium", EAlign::Near, EVAlign::Middle, 0.f);
  style.valueText = DEFAULT_VALUE_TEXT;
  return style;
}
} // namespace

void BuildEditorLayout(Quorvale& plug, IGraphics* graphics)
{
  IGraphics& g = *graphics;

  g.AttachBackground("Background.png");
  g.LoadFont("Poppins-Medium", "Poppins-Medium.ttf");
  // Scale mode resizes by scaling the whole layout rather than reflowing it; 17 px is the handle's
  // size.
  g.AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);

  // Meters and overlays: the mask over the width meters, the crossover overlay under the crossover knobs.
  AttachBitmapControl(g, g.LoadBitmap("corrMeter.png", 101, false, 0), {455.f, 397.f, kCtrlTagCorrMeter});
  // One bitmap serves all three band meters, placed 93 px apart like the sliders they sit beside.
  const IBitmap widthMeter = g.LoadBitmap("widthMeter.png", 81, false, 0);
  AttachBitmapControl(g, widthMeter, {103.f, 244.f, kCtrlTagLWidthMeter});
  AttachBitmapControl(g, widthMeter, {103.f, 151.f, kCtrlTagMWidthMeter});
  AttachBitmapControl(g, widthMeter, {103.f, 58.f, kCtrlTagHWidthMeter});
  // The mask and crossover overlay have three frames, which reactions select with 0, 0.5 and 1 for
  // one, two and three bands; the bass overlay's two frames take 0 or 1.
  AttachBitmapControl(g, g.LoadBitmap("MeterMask.png", 3, false, 0), {101.f, 47.f, kCtrlTagMeterMask});
  AttachBitmapControl(g, g.LoadBitmap("BassOvl.png", 2, false, 0), {110.f, 325.f, kCtrlTagBassOverlay});
  AttachBitmapControl(g, g.LoadBitmap("XoverOvl.png", 3, false, 0), {11.f, 49.f, kCtrlTagXoverOverlay});

  // The value-text style shared by every slider and knob; the text-entry colours apply to the
  // typed-value field.
  const IText valueText(17.f, COLOR_RED, "Poppins-Medium", EAlign::Center, EVAlign::Top, 0.f,
                        DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);

  const IBitmap handle = g.LoadBitmap("widthKnob.png", 1, false, 0);
  const IBitmap track = g.LoadBitmap("widthKnobBkg.png", 1, false, 0);
  // Each slider gets a 242.5 px track at gearing 1.0.
  for (const ParamPlace& p : kSliders)
    g.AttachControl(new ISliderControl(p.x, p.y, 242.5f, handle, track, p.paramIdx, EDirection::Horizontal,
                                       1.0, valueText),
                    kNoTag);

  // The template deduces each table's length, so adding a row to a table adds a knob.
  AttachKnobs(g, g.LoadBitmap("Knob.png", 101, false, 0), kKnobs, valueText);
  AttachKnobs(g, g.LoadBitmap("trimKnob.png", 101, false, 0), kTrimKnobs, valueText);

  const IBitmap switchBitmap = g.LoadBitmap("limiterBtn.png", 2, false, 0);
  for (const ParamPlace& p : kSwitches)
    g.AttachControl(new IBSwitchControl(p.x, p.y, switchBitmap, p.paramIdx), kNoTag);

  const IVStyle style = RadioButtonStyle();
  // The button order from top to bottom is 3, 2, 1 bands.
  g.AttachControl(new IVRadioButtonControl({265.f, 368.f, 353.f, 423.f}, kBandMode,
                                           {"3-Bands", "2-Bands", "1-Band"}, "", style, EVShape::Rectangle,
                                           EDirection::Vertical, 14.f),
                  kNoTag);
  g.AttachControl(new IVRadioButtonControl({468.f, 328.f, 737.f, 346.f}, kBandLink,
                                           {"Indepen", "Relative", "Ganged"}, "", style, EVShape::Rectangle,
                                           EDirection::Horizontal, 14.f),
                  kNoTag);

  // This limits the window to about 677 x 295 up to 1515 x 660 (1010 x 440 times 0.67 and 1.5).
  g.SetScaleConstraints(0.67f, 1.5f);
  g.EnableMouseOver(true);

  // The meters start where the engine's readings put them (a reset engine: correlation 0, full gains), not
  // at the controls' zero; the idle ticks move them from the next block on.
  plug.ShowMeterReadings();

  // Laid out first, so that the band-link reaction follows "BandLink" and its push reaches the new controls.
  iplug::ParamGateScope gate(plug.GetParamGate());
  // The release store pairs with the acquire load in OnParamChangeUI, which returns early until
  // this flag is seen as true.
  plug.mEditorLaidOut.store(true, std::memory_order_release);
  // An unknown source with sample offset -1 marks this as a call from the editor rather than the
  // host.
  plug.OnParamChange(kBandLink, iplug::kUnknown, -1);
}
