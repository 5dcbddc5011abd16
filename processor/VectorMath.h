#pragma once

#include <cmath>

// The C library's single-precision logf, log10f, expf and powf over arrays, giving the library's exact bits:
// the same tables, the same double-precision steps and the same fused multiply-adds as the library's own code
// for processors with AVX2 and FMA, which is what the library runs on such processors. Lanes outside the
// ranges the fast steps cover go to the library itself.
//
// A set of vector functions is offered only where the processor has its instructions and a spot check
// against the library at the first call finds no difference (another C library would differ); elsewhere the
// engine calls the library value by value.

namespace vector_math
{
/** The five array functions the engine calls over its chunks: out[i] = f(in[i]) for i below count. */
struct MathFunctions
{
  void (*mLogs)(const float* in, float* out, int count);
  void (*mExps)(const float* in, float* out, int count);
  void (*mPows)(const float* x, const float* y, float* out, int count);
  /** side[i] = powf(x[i], 0.67f), mid[i] = powf(x[i], -0.33f). */
  void (*mSideMidPowers)(const float* x, float* side, float* mid, int count);
  void (*mLog10s)(const float* in, float* out, int count);
};

// The library itself, one call per value, in plain loops of one function each, so that the calls overlap.
// Inline, so that callers with only a few values pay no call of their own around the library's.
inline void LibraryLogs(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log(in[i]);
}
inline void LibraryExps(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::exp(in[i]);
}
inline void LibraryPows(const float* x, const float* y, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::pow(x[i], y[i]);
}
inline void LibrarySideMidPowers(const float* x, float* side, float* mid, int count)
{
  for (int i = 0; i < count; ++i)
  {
    side[i] = std::pow(x[i], 0.67f);
    mid[i] = std::pow(x[i], -0.33f);
  }
}
inline void LibraryLog10s(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log10(in[i]);
}

/** The library called value by value: the functions above. */
const MathFunctions& LibraryFunctions();

/** Four and eight lanes with AVX2 and FMA, or null where not offered (see above). Thread-safe. */
const MathFunctions* Avx2Functions();

/** Eight lanes with AVX-512, or null where not offered. Thread-safe. */
const MathFunctions* Avx512Functions();

/** The fastest set offered here. */
const MathFunctions& FastestFunctions();
} // namespace vector_math
