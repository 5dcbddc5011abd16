#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ParameterText.h"
#include "Quorvale.h"

/** A plug-in created and initialised as a host does, with the preset and settings the command line asks
 * for, read and checked before anything is opened or written. */
struct StartingPoint
{
  std::unique_ptr<Quorvale> plug;
  int preset = -1; // none
  std::vector<ParameterSetting> settings;
};

/** Throws RenderError for a setting or preset it cannot take. */
StartingPoint CreatePlugin(const char* hostName, const std::optional<std::string>& preset,
                           const std::vector<std::string>& settings);

/** How the settings reach the plug-in: as host changes, or as the editor sends a user's edits. */
enum class SettingRoute
{
  kFromHost,
  kFromEditor,
};

/** Restores the preset, then applies the settings in the order given. */
void ApplyPresetAndSettings(const StartingPoint& start, SettingRoute route);
