/*
 * Builds a Quorvale plug together with a preset index and parsed parameter settings, then applies
 * them in a fixed order. All settings are parsed before the plug is created and initialized.
 */
#include "StartingPoint.h"

StartingPoint CreatePlugin(const char* hostName, const std::optional<std::string>& preset,
                           const std::vector<std::string>& settings)
{
  StartingPoint start;
  for (const std::string& text : settings)
    start.settings.push_back(ParseSetting(text));
  start.plug = std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug({})));
  start.plug->Initialize(hostName);
  if (preset) start.preset = FindPreset(*start.plug, *preset);
  return start;
}

void ApplyPresetAndSettings(const StartingPoint& start, SettingRoute route)
{
  Quorvale& plug = *start.plug;
  // The preset goes first so that explicit settings override its values; a negative index applies
  // none.
  if (start.preset >= 0) plug.RestorePreset(start.preset);
  for (const ParameterSetting& setting : start.settings)
  {
    // Settings hold plain values; both routes take normalized ones.
    const double normalized = plug.GetParam(setting.paramIdx)->ToNormalized(setting.value);
    if (route == SettingRoute::kFromHost)
      plug.SetParameterFromHost(setting.paramIdx, normalized);
    else
      plug.SendParameterValueFromUI(setting.paramIdx, normalized);
  }
}
