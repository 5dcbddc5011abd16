#pragma once

/** Tags of the editor's meters and overlays; every other control carries no tag. No control has 3. */
enum ECtrlTags
{
  kCtrlTagLWidthMeter = 0,
  kCtrlTagMWidthMeter = 1,
  kCtrlTagHWidthMeter = 2,
  kCtrlTagCorrMeter = 4,
  kCtrlTagBassOverlay = 5,
  kCtrlTagXoverOverlay = 6,
  kCtrlTagMeterMask = 7,
};
