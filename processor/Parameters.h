#pragma once

#include <array>

#include "IParam.h"

namespace iplug
{
class IPluginBase;
}

/** Parameter indices in host order; also the order of the state chunk. Never renumber. */
enum EParams
{
  kBandMode = 0,
  kBandLink,
  kLMXover,
  kMHXover,
  kLWidth,
  kMWidth,
  kHWidth,
  kLWidthOut,
  kMWidthOut,
  kHWidthOut,
  kLLimiter,
  kMLimiter,
  kHLimiter,
  kLRelease,
  kMRelease,
  kHRelease,
  kLRatio,
  kMRatio,
  kHRatio,
  kLOffset,
  kMOffset,
  kHOffset,
  kLSolo,
  kMSolo,
  kHSolo,
  kLTrim,
  kMTrim,
  kHTrim,
  kBypass,
  kBassMonoFreq,
  kBassMono,
  kCorrMeterSource,
  kAdvanced,
  kExtSC,
  kNormDelta,
  kMonoOut,
  kIOTrim,
  kNumParams
};

/** One row of the parameter table. Enumerated parameters have items; continuous ones a range and step. */
struct ParamDefinition
{
  const char* name;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  const char* label;
  int flags;
  bool exponential;
  iplug::IParam::EParamUnit unit;
  std::array<const char*, 3> items; // empty for a continuous parameter
  int nItems;                       // 0 for a continuous parameter

  constexpr bool IsEnum() const { return nItems > 0; }
};

extern const std::array<ParamDefinition, kNumParams> kParamDefinitions;

/** Initialises every parameter of the plug-in from the table. */
void DefineParameters(iplug::IPluginBase& plugin);
