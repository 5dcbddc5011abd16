#include "CrossoverFilters.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{

// Deliberately a little short of 2 pi: every corner sits that little below the requested frequency.
constexpr float kTwoPi = 6.28318f;
static_assert(std::bit_cast<std::uint32_t>(kTwoPi) == 0x40C90FD0u);

// A corner at or above half the sample rate (w >= pi, or NaN from a zero or NaN rate) would give a
// non-filter or an unstable one, so such a design is made at a fixed w instead: near enough to pi that the
// low-pass still passes nearly the whole band, far enough that the pole margin (about (pi - w)^2) stays
// well clear of single-precision rounding. Every w below pi is designed as given: the float pi lies just
// above the true pi, so the comparison splits the floats exactly at pi.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSafeW = 3.13f;

// Numerator before division by a0; b2 always equals b0.
struct Numerator
{
  float mB0;
  float mB1;
};

Numerator LowpassNumerator(float cosW)
{
  return {0.5f * (1.0f - cosW), 1.0f - cosW};
}
Numerator HighpassNumerator(float cosW)
{
  return {(1.0f + cosW) * 0.5f, -1.0f - cosW};
}

template <typename Filter> void DesignAt(Filter& f, float w, float q, Numerator (*numerator)(float))
{
  const float sinW = std::sin(w);
  const float cosW = std::cos(w);
  const float alpha = sinW / (q + q);
  const float a0 = 1.0f + alpha;
  const Numerator n = numerator(cosW);

  f.mA0 = a0;
  f.mA1 = (-2.0f * cosW) / a0;
  f.mA2 = (1.0f - alpha) / a0;
  f.mB0 = n.mB0 / a0;
  f.mB1 = n.mB1 / a0;
  f.mB2 = n.mB0 / a0;
  f.mW = w;
  f.mAlpha = alpha;
  f.mCosW = cosW;
}

template <typename Filter>
void Design(Filter& f, float sampleRate, float q, float freq, Numerator (*numerator)(float))
{
  const float w = (freq * kTwoPi) / sampleRate;
  if (!(w < kPi))
  {
    DesignAt(f, kSafeW, q, numerator);
    return;
  }
  DesignAt(f, w, q, numerator);
  // Corners within a hair of half the rate still round to a pole on or outside the unit circle; only those
  // designs, which could not run stably, move to the safe corner.
  if (!(f.mA1 < 1.0f + f.mA2)) DesignAt(f, kSafeW, q, numerator);
}

} // namespace

void LowpassFilter2::SetFilter(float sampleRate, float q, float freq)
{
  Design(*this, sampleRate, q, freq, LowpassNumerator);
}

void LowpassFilter2::ResetFilter(float sampleRate, float q, float freq)
{
  SetFilter(sampleRate, q, freq);
  BiquadClearState(*this);
}

void HighpassFilter2::SetFilter(float sampleRate, float q, float freq)
{
  Design(*this, sampleRate, q, freq, HighpassNumerator);
}

void HighpassFilter2::ResetFilter(float sampleRate, float q, float freq)
{
  SetFilter(sampleRate, q, freq);
  BiquadClearState(*this);
}
