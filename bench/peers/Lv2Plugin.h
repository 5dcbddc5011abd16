#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TimedPlugin.h"

/** An installed LV2 plug-in, by URI, run through lilv as a host runs it: the first two audio inputs take
 * the signal, other audio inputs silence, each control input its default or the setting (port symbol,
 * value), atom inputs an empty sequence. Throws std::runtime_error when it is not installed or needs a
 * feature this host does not give. */
std::unique_ptr<TimedPlugin> LoadLv2(const std::string& uri, std::string name, double sampleRate,
                                     int maxBlock,
                                     const std::vector<std::pair<std::string, float>>& settings);
