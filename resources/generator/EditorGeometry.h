#pragma once

// Where the editor places its controls, in points of the 1010 x 440 editor. The background and the
// overlays draw their titles, wells and labels around these positions.
namespace quorvale::resources::geometry
{

inline constexpr double kEditorWidth = 1010.0;
inline constexpr double kEditorHeight = 440.0;

struct Point
{
  double x, y;
};

// Band rows, top to bottom: H, M, L.
inline constexpr int kRows = 3;
inline constexpr const char* kRowLetters[kRows] = {"H", "M", "L"};
inline constexpr double kWidthMeterY[kRows] = {58.0, 151.0, 244.0};
inline constexpr double kWidthMeterX = 103.0;
inline constexpr double kWidthMeterW = 240.0;
inline constexpr double kWidthMeterH = 65.0;
inline constexpr double kSliderY[kRows] = {72.5, 165.5, 258.5};
inline constexpr double kSliderX = 369.0;
inline constexpr double kKnobRowY[kRows] = {63.0, 158.0, 249.0};
inline constexpr double kBandSwitchY[kRows] = {77.0, 172.0, 263.0};
inline constexpr double kWidthOutY[kRows] = {109.0, 202.0, 295.0};

// Band knob columns (left edge of the 60-point knob frame) and band switch columns.
inline constexpr double kReleaseX = 664.0;
inline constexpr double kRatioX = 735.0;
inline constexpr double kOffsetX = 806.0;
inline constexpr double kTrimX = 880.0;
inline constexpr double kLimiterSwitchX = 632.0;
inline constexpr double kSoloSwitchX = 961.0;

inline constexpr Point kMeterMask = {101.0, 47.0};
inline constexpr Point kXoverOverlay = {11.0, 49.0};
inline constexpr Point kBassOverlay = {110.0, 325.0};
inline constexpr Point kCorrMeter = {455.0, 397.0};
inline constexpr double kCorrMeterW = 229.0;
inline constexpr double kCorrMeterH = 9.0;

inline constexpr Point kMHXoverKnob = {18.0, 67.5};
inline constexpr Point kLMXoverKnob = {18.0, 160.5};
inline constexpr Point kBassMonoFreqKnob = {18.0, 267.0};
inline constexpr Point kIOTrimKnob = {842.0, 376.0};

inline constexpr Point kBassMonoSwitch = {50.0, 324.0};
inline constexpr Point kCorrSourceSwitch = {390.0, 391.0};
inline constexpr Point kAdvancedSwitch = {821.0, 324.0};
inline constexpr Point kDeltaSwitch = {728.0, 391.0};
inline constexpr Point kMonoOutSwitch = {781.0, 391.0};
inline constexpr Point kExtScSwitch = {923.0, 324.0};
inline constexpr Point kBypassSwitch = {946.0, 391.0};

// Radio groups: drawn by the editor as vectors with gray and white option names.
struct Rect
{
  double left, top, right, bottom;
};
inline constexpr Rect kBandsRadio = {265.0, 368.0, 353.0, 423.0};
inline constexpr Rect kLinkRadio = {468.0, 328.0, 737.0, 346.0};

// Knob frames are 60 points square; the dial sits in the upper part so that the value text that the knob
// writes from 16 points above its bottom edge stays clear of it.
inline constexpr double kKnobSize = 60.0;
inline constexpr double kKnobCentreX = 30.0;
inline constexpr double kKnobCentreY = 25.0;
inline constexpr double kKnobRingRadius = 21.0;
inline constexpr double kSwitchSize = 23.0;

// Slider: the handle travels along the top 34 points of the track bitmap.
inline constexpr double kSliderTrackW = 242.0;
inline constexpr double kSliderTrackH = 60.0;
inline constexpr double kSliderHandleW = 18.0;
inline constexpr double kSliderHandleH = 34.0;

} // namespace quorvale::resources::geometry
