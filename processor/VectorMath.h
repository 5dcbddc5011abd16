#pragma once

// The C library's single-precision logf, log10f, expf and powf, four lanes at a time, giving the library's
// exact bits: the same tables, the same double-precision steps and the same fused multiply-adds as the
// library's own code for processors with AVX2 and FMA, which is what the library runs on such processors.
// Lanes outside the ranges the fast steps cover go to the library itself.
//
// Use only when Available() is true: on other processors, or where a spot check against the library finds a
// difference (another C library), the engine calls the library instead.

namespace vector_math
{
/** True when the processor has AVX2 and FMA and these functions matched the library on a spread of inputs at
 * the first call; thread-safe, and cheap after the first call. */
bool Available();

/** out[i] = logf(in[i]) for four lanes. */
void Log4(const float* in, float* out);

/** out[i] = logf(in[i]) for eight lanes. */
void Log8(const float* in, float* out);

/** out[i] = expf(in[i]) for four lanes. */
void Exp4(const float* in, float* out);

/** out[i] = powf(x[i], y[i]) for four lanes. */
void Pow4(const float* x, const float* y, float* out);

/** out[i] = log10f(in[i]) for four lanes. */
void Log10x4(const float* in, float* out);

/** pos[i] = powf(x[i], 0.67f) and neg[i] = powf(x[i], -0.33f) for four lanes. */
void PowSideMid4(const float* x, float* pos, float* neg);
} // namespace vector_math
