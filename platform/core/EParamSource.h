#pragma once

namespace iplug
{

/** Where a parameter change came from. */
enum EParamSource
{
  kReset = 0,        // the platform's parameter reset at initialisation
  kHost = 1,         // host automation or a host update
  kPresetRecall = 2, // preset recall or state restore
  kUI = 3,           // editor gestures and the plug-in's own sends
  kDelegate = 4,     // values pushed to the editor
  kRecompile = 5,
  kUnknown = 6
};

} // namespace iplug
