#pragma once

#include <string>

namespace iplug
{
class IPluginBase;
}

/** A parameter and a plain value in its own unit (the item index of an enumerated one). */
struct ParameterSetting
{
  int paramIdx;
  double value;
};

/** Reads "NAME=VALUE" against the parameter table; throws RenderError naming the valid names, items or
 * range when it cannot. */
ParameterSetting ParseSetting(const std::string& text);

/** A factory preset by name or number; throws RenderError listing the presets when there is none. */
int FindPreset(const iplug::IPluginBase& plugin, const std::string& nameOrIndex);

/** "NAME=VALUE UNIT", or "NAME=ITEM" for an enumerated parameter. */
std::string DescribeSetting(int paramIdx, double value);
