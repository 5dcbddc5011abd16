/*
 * Chooses one of three interchangeable sets of array math functions for the engine: eight-lane
 * AVX-512, four- and eight-lane AVX2, or the C library called value by value. The vector bodies
 * process whole lane groups and finish the last few values either in the library (AVX2) or under a
 * lane mask (AVX-512). A vector set is offered only if the processor reports its instructions and
 * MatchesLibrary finds every sampled result bit-identical to the library. Each getter caches its
 * verdict in a function-local static, so the check runs once. FastestFunctions prefers AVX-512,
 * then AVX2, then the library; on other architectures both vector getters return null.
 */
#include "VectorMath.h"

// GCC 12 reports its own AVX-512 conversion intrinsics as reading an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include "VectorMathLanes.h"
#include "VectorMathLanes512.h"
#define QUORVALE_VECTOR_TARGET __attribute__((target("avx2,fma")))
#define QUORVALE_VECTOR512_TARGET __attribute__((target("avx512f,avx512vl,avx2,fma")))
#endif

namespace vector_math
{

#if defined(__x86_64__)
namespace
{
// Four and eight lanes with AVX2; the last values of an array, fewer than four, through the library.
QUORVALE_VECTOR_TARGET void Avx2Logs(const float* in, float* out, int count)
{
  int i = 0;
  // Example with count 11: one Log8 covers 0..7, no group of four fits (8 + 4 > 11), and the
  // library does 8..10.
  for (; i + 8 <= count; i += 8)
    vector_math_lanes::Log8(in + i, out + i);
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Log4(in + i, out + i);
  LibraryLogs(in + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void Avx2Exps(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Exp4(in + i, out + i);
  LibraryExps(in + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void Avx2Pows(const float* x, const float* y, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Pow4(x + i, y + i, out + i);
  LibraryPows(x + i, y + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void Avx2SideMidPowers(const float* x, float* side, float* mid, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::PowSideMid4(x + i, side + i, mid + i);
  LibrarySideMidPowers(x + i, side + i, mid + i, count - i);
}

QUORVALE_VECTOR_TARGET void Avx2Log10s(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Log10x4(in + i, out + i);
  LibraryLog10s(in + i, out + i, count - i);
}

// Eight lanes with AVX-512; the last values of an array, fewer than eight, under a lane mask.
__mmask8 FirstLanes(int n)
{
  // Valid only for n from 1 to 7, the tail sizes the callers pass; for example, n = 3 gives
  // 0b00000111.
  return static_cast<__mmask8>((1u << n) - 1u);
}

QUORVALE_VECTOR512_TARGET void Avx512Logs(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes512::Log8(in + i, out + i, 0xff);
  // Example with count 11: one full group covers 0..7, then a single masked call covers lanes
  // 8..10.
  if (i < count) vector_math_lanes512::Log8(in + i, out + i, FirstLanes(count - i));
}

QUORVALE_VECTOR512_TARGET void Avx512Exps(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes512::Exp8(in + i, out + i, 0xff);
  if (i < count) vector_math_lanes512::Exp8(in + i, out + i, FirstLanes(count - i));
}

QUORVALE_VECTOR512_TARGET void Avx512Pows(const float* x, const float* y, float* out, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes512::Pow8(x + i, y + i, out + i, 0xff);
  if (i < count) vector_math_lanes512::Pow8(x + i, y + i, out + i, FirstLanes(count - i));
}

QUORVALE_VECTOR512_TARGET void Avx512SideMidPowers(const float* x, float* side, float* mid, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes512::PowSideMid8(x + i, side + i, mid + i, 0xff);
  if (i < count) vector_math_lanes512::PowSideMid8(x + i, side + i, mid + i, FirstLanes(count - i));
}

QUORVALE_VECTOR512_TARGET void Avx512Log10s(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes512::Log10x8(in + i, out + i, 0xff);
  if (i < count) vector_math_lanes512::Log10x8(in + i, out + i, FirstLanes(count - i));
}

bool Same(float a, float b)
{
  // Compares bits rather than values, so a NaN matches an identical NaN, and -0 differs from +0.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// A spread of each function's domain, enough to tell another library or another table apart.
bool MatchesLibrary(const MathFunctions& f)
{
  // A fixed seed and a linear congruential step that wraps modulo 2^32, so every process tests the
  // same inputs.
  uint32_t seed = 12345;
  const auto next = [&seed]
  {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  // With 11 values, the AVX-512 set runs one full group and a three-lane masked tail. The AVX2 set
  // also runs its library tail, so both kinds of path are compared.
  constexpr int kCount = 11; // whole groups and a partial one
  for (int n = 0; n < 2048; ++n)
  {
    float in[kCount], in2[kCount], out[kCount], out2[kCount];
    for (float& v : in)
      v = std::bit_cast<float>(0x35800000u + next() % (0x7f000000u - 0x35800000u)); // 1e-6 and up
    f.mLogs(in, out, kCount);
    for (int i = 0; i < kCount; ++i)
      if (!Same(out[i], std::log(in[i]))) return false;
    for (float& v : in)
      v = -std::bit_cast<float>(next() % 0x42a00000u); // 0 down to -80
    f.mExps(in, out, kCount);
    for (int i = 0; i < kCount; ++i)
      if (!Same(out[i], std::exp(in[i]))) return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x3dcccccdu + next() % (0x3f800000u - 0x3dcccccdu)); // 0.1 to 1
    f.mSideMidPowers(in, out, out2, kCount);
    for (int i = 0; i < kCount; ++i)
      if (!Same(out[i], std::pow(in[i], 0.67f)) || !Same(out2[i], std::pow(in[i], -0.33f))) return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x37000000u + next() % (0x7f000000u - 0x37000000u)); // 1e-5 and up
    f.mLog10s(in, out, kCount);
    for (int i = 0; i < kCount; ++i)
      if (!Same(out[i], std::log10(in[i]))) return false;
    for (int i = 0; i < kCount; ++i)
    {
      in[i] = std::bit_cast<float>(next() % 0x3f800000u); // 0 to 1
      // Exponents in steps of 0.001, from 0 to 0.999.
      in2[i] = static_cast<float>(next() % 1000) * 1e-3f;
    }
    f.mPows(in, in2, out, kCount);
    for (int i = 0; i < kCount; ++i)
      if (!Same(out[i], std::pow(in[i], in2[i]))) return false;
  }
  return true;
}

const MathFunctions kAvx2 = {&Avx2Logs, &Avx2Exps, &Avx2Pows, &Avx2SideMidPowers, &Avx2Log10s};
const MathFunctions kAvx512 = {&Avx512Logs, &Avx512Exps, &Avx512Pows, &Avx512SideMidPowers, &Avx512Log10s};
} // namespace

const MathFunctions* Avx2Functions()
{
  // The && short-circuits, so MatchesLibrary never executes AVX2 or FMA instructions on a
  // processor without them. The static makes the 2048-round check a one-time cost on the first
  // call.
  static const bool offered =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && MatchesLibrary(kAvx2);
  return offered ? &kAvx2 : nullptr;
}

namespace
{
// Intel's first AVX-512 server cores lower their clock for a while after 512-bit arithmetic, which would
// slow the host and every other plug-in on that core: there the AVX2 set serves.
bool SlowsTheClockFor512BitArithmetic()
{
  return __builtin_cpu_is("skylake-avx512") || __builtin_cpu_is("cascadelake") ||
         __builtin_cpu_is("cooperlake");
}
} // namespace

const MathFunctions* Avx512Functions()
{
  // The clock check comes before MatchesLibrary, so the listed cores never run any 512-bit code,
  // not even the test.
  static const bool offered = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                              !SlowsTheClockFor512BitArithmetic() && MatchesLibrary(kAvx512);
  return offered ? &kAvx512 : nullptr;
}
#else
// On other architectures there are no vector sets; FastestFunctions falls through to the library.
const MathFunctions* Avx2Functions()
{
  return nullptr;
}

const MathFunctions* Avx512Functions()
{
  return nullptr;
}
#endif

const MathFunctions& LibraryFunctions()
{
  // A function-local static, so it is ready before any caller's first use regardless of static
  // initialisation order.
  static constexpr MathFunctions kLibrary = {&LibraryLogs, &LibraryExps, &LibraryPows, &LibrarySideMidPowers,
                                             &LibraryLog10s};
  return kLibrary;
}

const MathFunctions& FastestFunctions()
{
  // The first non-null set wins; a failed library match on AVX-512 still leaves AVX2 to be tried.
  if (const MathFunctions* f = Avx512Functions()) return *f;
  if (const MathFunctions* f = Avx2Functions()) return *f;
  return LibraryFunctions();
}
} // namespace vector_math
