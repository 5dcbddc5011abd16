#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TimedPlugin.h"

/** A VST 3 bundle's first audio effect, loaded with dlopen and driven through the SDK's interfaces as a
 * host drives it: stereo main buses, a silent side chain where there is one, 32-bit samples, real-time
 * mode. The settings are (parameter title, normalised value) pairs, sent with the first block. Throws
 * std::runtime_error when the bundle cannot be loaded or has no parameter of a title. */
std::unique_ptr<TimedPlugin> LoadVst3(const std::string& bundle, std::string name, double sampleRate,
                                      int maxBlock,
                                      const std::vector<std::pair<std::string, double>>& settings);
