#pragma once

#include <cmath>

/** The largest input magnitude the engine takes, +600 dBFS: far beyond any audio, and far enough below the
 * float maximum that no sum, filter, width gain, limiter factor, trim or delta on the way to the output can
 * overflow. */
constexpr float kLargestInputMagnitude = 1e30f;

/** An input sample in the engine's single precision. A NaN, an infinity, a 64-bit value beyond the float
 * range or a value beyond the largest magnitude would settle in the filter histories, rings and running means
 * and spoil every later sample, so it is taken as silence; every other value converts exactly as a plain cast
 * does. */
inline float InputSample(double sample)
{
  const float converted = static_cast<float>(sample);
  return std::fabs(converted) <= kLargestInputMagnitude ? converted : 0.f;
}
