#pragma once

// The C library's single-precision logf, log10f, expf and powf over arrays, giving the library's exact bits:
// the same tables, the same double-precision steps and the same fused multiply-adds as the library's own code
// for processors with AVX2 and FMA, which is what the library runs on such processors. Lanes outside the
// ranges the fast steps cover go to the library itself.
//
// Use only when Available() is true: on other processors, or where a spot check against the library finds a
// difference (another C library), the engine calls the library instead.

namespace vector_math
{
/** True when the processor has AVX2 and FMA and these functions matched the library on a spread of inputs at
 * the first call; thread-safe, and cheap after the first call. */
bool Available();

// The array functions below exist only on x86-64; the engine reaches them through MathFunctions.

/** out[i] = logf(in[i]) for i below count. */
void Logs(const float* in, float* out, int count);

/** out[i] = expf(in[i]) for i below count. */
void Exps(const float* in, float* out, int count);

/** out[i] = powf(x[i], y[i]) for i below count. */
void Pows(const float* x, const float* y, float* out, int count);

/** side[i] = powf(x[i], 0.67f) and mid[i] = powf(x[i], -0.33f) for i below count. */
void SideMidPowers(const float* x, float* side, float* mid, int count);

/** out[i] = log10f(in[i]) for i below count. */
void Log10s(const float* in, float* out, int count);

/** The five array functions, either the vector ones above or the library called value by value. */
struct MathFunctions
{
  void (*mLogs)(const float* in, float* out, int count);
  void (*mExps)(const float* in, float* out, int count);
  void (*mPows)(const float* x, const float* y, float* out, int count);
  void (*mSideMidPowers)(const float* x, float* side, float* mid, int count);
  void (*mLog10s)(const float* in, float* out, int count);
};

/** The library called value by value. */
const MathFunctions& LibraryFunctions();

/** The vector functions when Available(), else the library's. */
const MathFunctions& FastestFunctions();
} // namespace vector_math
