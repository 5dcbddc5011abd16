/*
 * Builds the comparison signal from two seeded pink-noise generators used as mid and side, the
 * side scaled by a slow cosine sweep, then turned into left (mid plus side) and right (mid minus
 * side). Equal arguments give equal samples, since both generators start from fixed seeds.
 */
#include "TestSignal.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
/** White noise from a fixed seed through Paul Kellet's economy pink filter (-3 dB per octave). */
class PinkNoise
{
public:
  explicit PinkNoise(uint32_t seed) : mState(seed) {}

  float Next()
  {
    // A linear congruential step; unsigned overflow wraps it modulo 2^32.
    mState = mState * 1664525u + 1013904223u;
    // The top 24 bits, up to 16777215, divided by 8388608 give a white sample in [-1, 1).
    const float white = static_cast<float>(mState >> 8) / 8388608.f - 1.f;
    mB0 = 0.99765f * mB0 + white * 0.0990460f;
    mB1 = 0.96300f * mB1 + white * 0.2965164f;
    mB2 = 0.57000f * mB2 + white * 1.0526913f;
    return 0.05f * (mB0 + mB1 + mB2 + white * 0.1848f);
  }

private:
  uint32_t mState;
  float mB0 = 0.f, mB1 = 0.f, mB2 = 0.f;
};
} // namespace

TestSignal MakeTestSignal(int sampleRate, double seconds)
{
  const auto frames = static_cast<size_t>(seconds * sampleRate);
  TestSignal signal{std::vector<float>(frames), std::vector<float>(frames)};
  PinkNoise mid(1), side(2);
  constexpr double kSweepSeconds = 10.0;
  for (size_t i = 0; i < frames; ++i)
  {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / (kSweepSeconds * sampleRate);
    // At 48 kHz, i = 0 gives a gain of 0.1 and i = 240000 gives phase pi and 1.4.
    const auto sideGain = static_cast<float>(0.75 - 0.65 * std::cos(phase));
    const float m = mid.Next(), s = sideGain * side.Next();
    signal.left[i] = m + s;
    signal.right[i] = m - s;
  }
  return signal;
}
