#pragma once

#include <cmath>

/** An input sample in the engine's single precision. A NaN or an infinity (or a 64-bit value beyond the
 * float range) would settle in the filter histories, rings and running means and spoil every later sample,
 * so it is taken as silence; every finite value converts exactly as a plain cast does. */
inline float InputSample(double sample)
{
  const float converted = static_cast<float>(sample);
  return std::isfinite(converted) ? converted : 0.f;
}
