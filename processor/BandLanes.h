#pragma once

// Up to three bands side by side in the lanes of one SSE register (low, mid, high; the fourth lane spare),
// for the engine's steps that treat every band alike. Each lane takes exactly the scalar steps.

#include <immintrin.h>

/** mask ? ifSet : ifClear, lane by lane, for masks of all ones or all zeros. */
inline __m128 SelectLanes(__m128 mask, __m128 ifSet, __m128 ifClear)
{
  return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

/** All ones in the lanes whose flag is set. */
inline __m128 LaneMask(bool b0, bool b1, bool b2)
{
  return _mm_castsi128_ps(
      _mm_setr_epi32(-static_cast<int>(b0), -static_cast<int>(b1), -static_cast<int>(b2), 0));
}

/** The first kBands lanes of a and b written as pairs: a0 b0 a1 b1 a2 b2. */
template <int kBands> inline void StoreInterleaved(float* out, __m128 a, __m128 b)
{
  const __m128 low = _mm_unpacklo_ps(a, b);
  if constexpr (kBands == 1)
    _mm_storel_pi(reinterpret_cast<__m64*>(out), low);
  else
    _mm_storeu_ps(out, low);
  if constexpr (kBands == 3) _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), _mm_unpackhi_ps(a, b));
}

/** DetectorMagnitude lane by lane: |x| raised to 1e-6 (max with the floor first keeps a NaN, as the scalar
 * comparison does). */
inline __m128 DetectorMagnitudes(__m128 x)
{
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.f), x);
  return _mm_max_ps(_mm_set1_ps(1e-6f), magnitude);
}
