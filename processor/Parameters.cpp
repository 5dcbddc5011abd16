/*
 * Holds the table of every parameter's name, range, step, unit, flags and item names, one row per
 * EParams index, built at compile time by two helpers, one for each kind of parameter.
 * DefineParameters walks the table once and initialises the platform parameter of the same index,
 * so the row order must match EParams exactly: a row out of place gives one parameter another's
 * definition. Enumerated rows become two- or three-item enums; continuous rows become doubles with
 * an exponential or linear shape.
 */
#include "Parameters.h"

#include "IPluginBase.h"

namespace
{
using iplug::IParam;
constexpr int kMeta = IParam::kFlagMeta;
constexpr int kMetaFixed = IParam::kFlagMeta | IParam::kFlagCannotAutomate; // shown to hosts, never automated
constexpr int kNone = IParam::kFlagsNone;
// Every continuous row takes this unit unless it passes another; only "B-Mono" passes the
// frequency unit.
constexpr auto kCustom = IParam::kUnitCustom;

// A continuous row has no items and nItems 0, so IsEnum is false and DefineParameters sends it to
// InitDouble; exponential defaults to false, which gives the linear shape.
constexpr ParamDefinition Continuous(const char* name, double def, double min, double max, double step,
                                     const char* label, int flags, bool exponential = false,
                                     IParam::EParamUnit unit = kCustom)
{
  return {name, def, min, max, step, label, flags, exponential, unit, {}, 0};
}

// An enumerated row has default item 0, a range from 0 to the item count minus one, step 1 and an
// empty label. A null third item gives two items: "L-Solo" has max 1 and nItems 2, while "#Bands"
// has max 2 and nItems 3.
constexpr ParamDefinition Enumerated(const char* name, int flags, const char* item0, const char* item1,
                                     const char* item2 = nullptr)
{
  return {name,  0.0,   0.0,     item2 ? 2.0 : 1.0,     1.0,          "",
          flags, false, kCustom, {item0, item1, item2}, item2 ? 3 : 2};
}
} // namespace

// clang-format off
const std::array<ParamDefinition, kNumParams> kParamDefinitions = {{
  /* kBandMode        */ Enumerated("#Bands", kMetaFixed, "3-Bands", "2-Bands", "1-Band"),
  /* kBandLink        */ Enumerated("BandLink", kMetaFixed, "Indepen", "Relative", "Ganged"),
  /* kLMXover         */ Continuous("LMXovr", 300., 80., 4000., 1., "Hz", kMeta, true),
  /* kMHXover         */ Continuous("MHXovr", 3000., 160., 8000., 1., "Hz", kMeta, true),
  /* kLWidth          */ Continuous("L-Width", 100., 0., 200., 1., "%", kMeta),
  /* kMWidth          */ Continuous("M-Width", 100., 0., 200., 1., "%", kMeta),
  /* kHWidth          */ Continuous("H-Width", 100., 0., 200., 1., "%", kMeta),
  /* kLWidthOut       */ Enumerated("L-Width Out", kMeta, "On", "Out"),
  /* kMWidthOut       */ Enumerated("M-Width Out", kMeta, "On", "Out"),
  /* kHWidthOut       */ Enumerated("H-Width Out", kMeta, "On", "Out"),
  /* kLLimiter        */ Enumerated("L-Limiter", kMeta, "Limit", "Out"),
  /* kMLimiter        */ Enumerated("M-Limiter", kMeta, "Limit", "Out"),
  /* kHLimiter        */ Enumerated("H-Limiter", kMeta, "Limit", "Out"),
  /* kLRelease        */ Continuous("L-Release", 0.5, 0., 1., 0.01, "", kMeta),
  /* kMRelease        */ Continuous("M-Release", 0.5, 0., 1., 0.01, "", kMeta),
  /* kHRelease        */ Continuous("H-Release", 0.5, 0., 1., 0.01, "", kMeta),
  /* kLRatio          */ Continuous("L-Ratio", 10., 1., 10., 0.01, ": 1", kMeta, true),
  /* kMRatio          */ Continuous("M-Ratio", 10., 1., 10., 0.01, ": 1", kMeta, true),
  /* kHRatio          */ Continuous("H-Ratio", 10., 1., 10., 0.01, ": 1", kMeta, true),
  /* kLOffset         */ Continuous("L-Offset", 0., -10., 15., 0.1, "dB", kMeta),
  /* kMOffset         */ Continuous("M-Offset", 0., -10., 15., 0.1, "dB", kMeta),
  /* kHOffset         */ Continuous("H-Offset", 0., -10., 15., 0.1, "dB", kMeta),
  /* kLSolo           */ Enumerated("L-Solo", kNone, "Normal", "Solo"),
  /* kMSolo           */ Enumerated("M-Solo", kNone, "Normal", "Solo"),
  /* kHSolo           */ Enumerated("H-Solo", kNone, "Normal", "Solo"),
  /* kLTrim           */ Continuous("L-Trim", 0., -3., 3., 0.1, "dB", kNone),
  /* kMTrim           */ Continuous("M-Trim", 0., -3., 3., 0.1, "dB", kNone),
  /* kHTrim           */ Continuous("H-Trim", 0., -3., 3., 0.1, "dB", kNone),
  /* kBypass          */ Enumerated("Bypass", kNone, "Process", "Bypass"),
  /* kBassMonoFreq    */ Continuous("B-Mono", 90., 20., 325., 1., "Hz", kNone, true, IParam::kUnitFrequency),
  /* kBassMono        */ Enumerated("Bass Mono", kNone, "BassMono", "Out"),
  /* kCorrMeterSource */ Enumerated("Cmeter", kNone, "Output", "Input"),
  /* kAdvanced        */ Enumerated("Advanced", kMetaFixed, "Basic", "Advanced"),
  /* kExtSC           */ Enumerated("ExtSC", kMetaFixed, "Normal", "External SC"),
  /* kNormDelta       */ Enumerated("Norm/Delta", kNone, "Normal", "Delta"),
  /* kMonoOut         */ Enumerated("Output", kNone, "Stereo Out", "Mono Out"),
  /* kIOTrim          */ Continuous("IO Trim", 0., -5., 5., 0.1, "dB", kNone),
}};
// clang-format on

void DefineParameters(iplug::IPluginBase& plugin)
{
  for (int i = 0; i < kNumParams; ++i)
  {
    const ParamDefinition& def = kParamDefinitions[static_cast<size_t>(i)];
    // This is the parameter of index i, filled from row i. The table holds kNumParams rows, so
    // every parameter is initialised exactly once.
    IParam* param = plugin.GetParam(i);
    // The kind is chosen by nItems alone, not by the range: a continuous row with min 0 and step 1
    // would still become a double.
    if (def.IsEnum())
    {
      const auto& it = def.items;
      // Only two- and three-item enums exist, since Enumerated yields nItems of 2 or 3. The
      // default is truncated to an item index, which is always 0 here.
      if (def.nItems == 3)
        param->InitEnum(def.name, static_cast<int>(def.defaultValue), 3, "", def.flags, "",
                        {it[0], it[1], it[2]});
      else
        param->InitEnum(def.name, static_cast<int>(def.defaultValue), 2, "", def.flags, "", {it[0], it[1]});
    }
    else if (def.exponential)
      param->InitDouble(def.name, def.defaultValue, def.minValue, def.maxValue, def.step, def.label,
                        def.flags, "", IParam::ShapeExp(), def.unit);
    else
      param->InitDouble(def.name, def.defaultValue, def.minValue, def.maxValue, def.step, def.label,
                        def.flags, "", IParam::ShapeLinear(), def.unit);
  }
}
