#pragma once

#include <cmath>

// The powers of ten and of two that the reactions and the correlation meter take, as each deliverable
// evaluates them: the Windows C library has no exp10f, so the AAX deliverable uses powf there.

/** 10 to the power x. */
inline float PowerOfTen(float x)
{
#if defined(QUORVALE_API_AAX)
  return powf(10.f, x);
#else
  return exp10f(x);
#endif
}

/** 2 to the power (r - 0.5) × 4, the release factor of release position r. */
inline float ReleaseFactor(float r)
{
#if defined(QUORVALE_API_AAX)
  return powf(16.f, r - 0.5f);
#else
  return exp2f((r - 0.5f) * 4.f);
#endif
}
