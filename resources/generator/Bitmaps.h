/*
 * Lists each bitmap file the generator writes, with its pixel size and vertical frame count, and
 * declares the functions that draw them. Each Make function takes the output directory, and the
 * ones that draw text also take the Font.
 */
#pragma once

#include "Font.h"

#include <string>

namespace quorvale::resources
{

// Pixel size and frame count of one bitmap file; frames are stacked vertically.
struct BitmapFile
{
  const char* name;
  int widthPixels;
  int heightPixels;
  int frames;

  // Integer division, so frames must be at least 1. For kKnob, 12120 / 101 gives 120 pixels, which
  // is the 60-point knob frame at 2 pixels per point.
  int FrameHeightPixels() const { return heightPixels / frames; }
};

// A single 2020 by 880 pixel frame covers the full 1010 by 440 point editor.
inline constexpr BitmapFile kBackground = {"Background@2x.png", 2020, 880, 1};
inline constexpr BitmapFile kCorrMeter = {"corrMeter@2x.png", 459, 1818, 101};
inline constexpr BitmapFile kWidthMeter = {"widthMeter@2x.png", 480, 10530, 81};
inline constexpr BitmapFile kMeterMask = {"MeterMask@2x.png", 486, 1098, 3};
inline constexpr BitmapFile kBassOverlay = {"BassOvl@2x.png", 450, 80, 2};
inline constexpr BitmapFile kXoverOverlay = {"XoverOvl@2x.png", 144, 1128, 3};
inline constexpr BitmapFile kSliderHandle = {"widthKnob@2x.png", 37, 68, 1};
inline constexpr BitmapFile kSliderTrack = {"widthKnobBkg@2x.png", 485, 120, 1};
inline constexpr BitmapFile kKnob = {"Knob@2x.png", 120, 12120, 101};
inline constexpr BitmapFile kTrimKnob = {"trimKnob@2x.png", 120, 12120, 101};
inline constexpr BitmapFile kLimiterButton = {"limiterBtn@2x.png", 47, 94, 2};

// Each writes its file into `directory`.
void MakeBackground(const Font& font, const std::string& directory);
void MakeKnobs(const std::string& directory);
void MakeMeters(const Font& font, const std::string& directory);
void MakeOverlays(const Font& font, const std::string& directory);
void MakeSwitch(const std::string& directory);
void MakeSlider(const Font& font, const std::string& directory);

} // namespace quorvale::resources
