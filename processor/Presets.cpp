/*
 * Builds the factory preset list in a fixed order: "Default" first, then eight named presets, nine
 * in all to match kNumPresets, which the build configuration reports as the preset count. Each
 * named call takes a pair count followed by that many parameter-index and value pairs. The count
 * must equal the pairs listed, or the variadic read runs past them or stops short of them.
 * Parameters a preset leaves out keep the values that are current when it is made.
 */
#include "Presets.h"

#include "IPluginBase.h"
#include "Parameters.h"

// Enumerated values are passed as int, continuous ones as double: the store reads each by its parameter's
// kind.
void DefineFactoryPresets(iplug::IPluginBase& plugin)
{
  // This is one preset from the parameters' current values. The constructor calls this right after
  // DefineParameters, so these are the table defaults.
  plugin.MakeDefaultPreset("Default", 1);

  // clang-format off

  plugin.MakePresetFromNamedParams("Safe Track", 21,
    kBandMode, 2, kBandLink, 0, kLMXover, 300.0, kMHXover, 3000.0,
    kLWidth, 100.0, kMWidth, 100.0, kHWidth, 100.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.5, kMRelease, 0.5, kHRelease, 0.5,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 100.0, kBassMono, 0, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  // kBandMode 1 is "2-Bands" and kBandLink 2 is "Ganged"; enumerated values are item indices in
  // the table's order.
  plugin.MakePresetFromNamedParams("2-Band Safe", 21,
    kBandMode, 1, kBandLink, 2, kLMXover, 700.0, kMHXover, 3000.0,
    kLWidth, 100.0, kMWidth, 100.0, kHWidth, 100.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.5, kMRelease, 0.5, kHRelease, 0.5,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 50.0, kBassMono, 0, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  // This preset has three bands, and "MHXovr" 2500 is at least twice "LMXovr" 330 (660), so the
  // crossover rule needs no repair on recall.
  plugin.MakePresetFromNamedParams("3-Band Safe", 21,
    kBandMode, 0, kBandLink, 2, kLMXover, 330.0, kMHXover, 2500.0,
    kLWidth, 100.0, kMWidth, 100.0, kHWidth, 100.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.5, kMRelease, 0.5, kHRelease, 0.5,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 50.0, kBassMono, 0, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  // kBandLink 1 is "Relative"; "MHXovr" 3200 is well above twice "LMXovr" 130 (260).
  plugin.MakePresetFromNamedParams("Vinyl Prep", 21,
    kBandMode, 0, kBandLink, 1, kLMXover, 130.0, kMHXover, 3200.0,
    kLWidth, 50.0, kMWidth, 150.0, kHWidth, 100.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.25, kMRelease, 0.5, kHRelease, 0.75,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 300.0, kBassMono, 0, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  plugin.MakePresetFromNamedParams("WideNSolid", 21,
    kBandMode, 0, kBandLink, 0, kLMXover, 300.0, kMHXover, 3000.0,
    kLWidth, 100.0, kMWidth, 200.0, kHWidth, 200.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.5, kMRelease, 0.75, kHRelease, 1.0,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 300.0, kBassMono, 0, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  // kBassMono 1 selects "Out".
  plugin.MakePresetFromNamedParams("Max Wide", 21,
    kBandMode, 0, kBandLink, 1, kLMXover, 300.0, kMHXover, 3000.0,
    kLWidth, 200.0, kMWidth, 200.0, kHWidth, 200.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.5, kMRelease, 0.75, kHRelease, 1.0,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 20.0, kBassMono, 1, kCorrMeterSource, 0, kAdvanced, 0, kIOTrim, 0.0);

  // It has 27 pairs: the 21 of the presets above plus all three ratios and all three offsets.
  // "Advanced" 1 selects "Advanced".
  plugin.MakePresetFromNamedParams("Soft3Boost", 27,
    kBandMode, 0, kBandLink, 0, kLMXover, 250.0, kMHXover, 2500.0,
    kLWidth, 100.0, kMWidth, 150.0, kHWidth, 150.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.0, kMRelease, 0.25, kHRelease, 0.5,
    kLRatio, 4.0, kMRatio, 4.0, kHRatio, 4.0,
    kLOffset, 2.0, kMOffset, 2.0, kHOffset, 2.0,
    kLTrim, 0.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 20.0, kBassMono, 1, kCorrMeterSource, 0, kAdvanced, 1, kIOTrim, 0.0);

  // The ratio and offset here are single-precision 1.7 and 4.7 widened to double, as stored in projects.
  plugin.MakePresetFromNamedParams("ExtSC Mod", 24,
    kBandMode, 2, kBandLink, 0, kLMXover, 300.0, kMHXover, 3000.0,
    kLWidth, 135.0, kMWidth, 100.0, kHWidth, 100.0,
    kLLimiter, 0, kMLimiter, 0, kHLimiter, 0,
    kLRelease, 0.0, kMRelease, 0.75, kHRelease, 1.0,
    kLRatio, static_cast<double>(1.7f), kLOffset, static_cast<double>(4.7f),
    kLTrim, -2.0, kMTrim, 0.0, kHTrim, 0.0,
    kBassMonoFreq, 20.0, kBassMono, 1, kCorrMeterSource, 0, kAdvanced, 1, kExtSC, 1, kIOTrim, 0.0);
  // clang-format on
}
