#pragma once

namespace iplug
{
class IPluginBase;
}

constexpr int kNumPresets = 9;

/** Makes the nine factory presets from the current parameter values: "Default", then the named ones. */
void DefineFactoryPresets(iplug::IPluginBase& plugin);
