// The signal and settings with which the AAX build and the VST 3 build are compared: the same input, the same
// parameter values set in the same order before the first block. The input is made of exact single-precision
// values so that both builds see identical samples.
#pragma once

#include <cstdint>
#include <vector>

namespace aaxtest
{

struct ParamSetting
{
  int paramIdx;
  double normalized;
};

/** Several bands moved apart, Advanced mode with offsets and ratios, bass mono, trims: most of the engine. */
inline const std::vector<ParamSetting>& ScenarioSettings()
{
  static const std::vector<ParamSetting> settings = {
      {0, 0.0},   // #Bands: 3-Bands
      {2, 0.3},   // LMXovr
      {3, 0.6},   // MHXovr
      {4, 0.2},   // L-Width
      {5, 0.7},   // M-Width
      {6, 0.95},  // H-Width
      {13, 0.25}, // L-Release
      {15, 0.8},  // H-Release
      {32, 1.0},  // Advanced
      {17, 0.3},  // M-Ratio
      {19, 0.65}, // L-Offset
      {21, 0.2},  // H-Offset
      {26, 0.4},  // M-Trim
      {29, 0.5},  // B-Mono
      {30, 1.0},  // Bass Mono
      {36, 0.55}, // IO Trim
  };
  return settings;
}

constexpr int kScenarioFrames = 24000;
constexpr int kScenarioBlock = 512;
constexpr float kScenarioRates[] = {44100.f, 48000.f, 96000.f};

/** Noise with a slow decorrelating drift between the channels, exactly representable in single precision. */
inline void ScenarioInput(std::vector<float>& left, std::vector<float>& right)
{
  left.resize(kScenarioFrames);
  right.resize(kScenarioFrames);
  uint32_t state = 12345u;
  const auto next = [&state]
  {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < kScenarioFrames; ++i)
  {
    const float common = next();
    const float side = next() * static_cast<float>((i / 1000) % 4) * 0.25f;
    left[static_cast<size_t>(i)] = common + side;
    right[static_cast<size_t>(i)] = common - side;
  }
}

} // namespace aaxtest
