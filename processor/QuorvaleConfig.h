/*
 * Picks the deliverable from the same build macro that Plugin.h tests, and builds the constexpr
 * platform configuration for it. The parameter and preset counts come from kNumParams and
 * kNumPresets, so adding a parameter or preset changes them here too.
 */
#pragma once

#include "Config.h"
#include "Parameters.h"
#include "Presets.h"

enum class EDeliverable
{
  kVST3,
  kAAX
};

#if defined(QUORVALE_API_AAX)
constexpr EDeliverable kDeliverable = EDeliverable::kAAX;
#else
constexpr EDeliverable kDeliverable = EDeliverable::kVST3;
#endif

/** The build configuration each deliverable hands to its platform base. Only the channel I/O and the
 * bundle identifier differ between them. */
constexpr iplug::Config MakeConfig(EDeliverable deliverable)
{
  iplug::Config config;
  config.nParams = kNumParams;
  config.nPresets = kNumPresets;
  /* VST3 also offers a layout with a second two-channel input bus. */
  config.channelIOStr = deliverable == EDeliverable::kVST3 ? "2-2 2.2-2" : "2-2";
  config.pluginName = "Quorvale";
  config.productName = "Quorvale";
  config.mfrName = "Halvercon";
  config.vendorVersion = 0x00010005;
  config.uniqueID = iplug::FourCharCode("qvle");
  config.mfrID = iplug::FourCharCode("Hvrc");
  config.latency = 0;
  config.plugDoesMidiIn = false;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = false;
  config.plugType = 0;
  config.plugHasUI = true;
  /* This is the default editor size; the limits are half and double it. */
  config.plugWidth = 1010;
  config.plugHeight = 440;
  config.plugMinWidth = 505;
  config.plugMaxWidth = 2020;
  config.plugMinHeight = 220;
  config.plugMaxHeight = 880;
  config.plugHostResize = false;
  /* AAX gets an empty bundle identifier. */
  config.bundleID = deliverable == EDeliverable::kVST3 ? "com.Halvercon.vst3.Quorvale" : "";
  config.sharedResourcesSubPath = "Quorvale";
  return config;
}
