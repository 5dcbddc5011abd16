#pragma once

// Eight-lane bodies of the vector functions for processors with AVX-512: the same steps, tables and fused
// multiply-adds as the four-lane ones in VectorMathLanes.h, with the table look-ups done by two-register
// permutes instead of loads lane by lane. Internal linkage, as there.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

#include "VectorMathLanes.h"

#define QUORVALE_VECTOR512_INLINE __attribute__((target("avx512f,avx512vl,avx2,fma"), always_inline)) inline

namespace vector_math_lanes512
{
namespace
{
using vector_math_lanes::kExp2Consts;
using vector_math_lanes::kExp2Table;
using vector_math_lanes::kLogConsts;
using vector_math_lanes::kLogTable;
using vector_math_lanes::kOff;
using vector_math_lanes::kPowLog2Poly;
using vector_math_lanes::kPowLog2Table;

/** Every second entry of a table of pairs, from the first (0) or the second (1) of each pair. */
constexpr std::array<uint64_t, 16> Column(const uint64_t (&pairs)[32], int which)
{
  std::array<uint64_t, 16> column{};
  for (int i = 0; i < 16; ++i)
    column[static_cast<size_t>(i)] = pairs[2 * i + which];
  return column;
}

alignas(64) constexpr std::array<uint64_t, 16> kLogInvC = Column(kLogTable, 0);
alignas(64) constexpr std::array<uint64_t, 16> kLogLogC = Column(kLogTable, 1);
alignas(64) constexpr std::array<uint64_t, 16> kPowInvC = Column(kPowLog2Table, 0);
alignas(64) constexpr std::array<uint64_t, 16> kPowLogC = Column(kPowLog2Table, 1);

QUORVALE_VECTOR512_INLINE __m512d Constant(uint64_t bits)
{
  return _mm512_castsi512_pd(_mm512_set1_epi64(static_cast<long long>(bits)));
}

/** Entries of a 16-entry table by 64-bit index lanes, from two registers. */
QUORVALE_VECTOR512_INLINE __m512d LookUp16(const std::array<uint64_t, 16>& table, __m512i index)
{
  const __m512d low = _mm512_load_pd(reinterpret_cast<const double*>(table.data()));
  const __m512d high = _mm512_load_pd(reinterpret_cast<const double*>(table.data() + 8));
  return _mm512_permutex2var_pd(low, index, high);
}

/** Entries of the 32-entry exp2 table: two permutes and a blend on the index's fifth bit. */
QUORVALE_VECTOR512_INLINE __m512i LookUpExp2(__m512i index)
{
  const __m512i low =
      _mm512_permutex2var_epi64(_mm512_loadu_si512(kExp2Table), index, _mm512_loadu_si512(kExp2Table + 8));
  const __m512i high = _mm512_permutex2var_epi64(_mm512_loadu_si512(kExp2Table + 16), index,
                                                 _mm512_loadu_si512(kExp2Table + 24));
  return _mm512_mask_blend_epi64(_mm512_test_epi64_mask(index, _mm512_set1_epi64(16)), low, high);
}

/** Lanes holding zero, a subnormal, a negative number, an infinity or NaN, as an 8-bit mask. */
QUORVALE_VECTOR512_INLINE unsigned SpecialLanes(__m256i ix)
{
  const __m256i shifted = _mm256_sub_epi32(ix, _mm256_set1_epi32(0x00800000));
  return _mm256_cmpge_epu32_mask(shifted, _mm256_set1_epi32(0x7f800000 - 0x00800000));
}

/** ix split as 2^k * z with z in [kOff, 2 kOff]: z as double, k as double, the table index as 64-bit. */
struct Split
{
  __m512d z;
  __m512d k;
  __m512i i;
};

QUORVALE_VECTOR512_INLINE Split SplitLog(__m256i ix)
{
  const __m256i tmp = _mm256_sub_epi32(ix, _mm256_set1_epi32(static_cast<int>(kOff)));
  const __m256i top = _mm256_and_si256(tmp, _mm256_set1_epi32(static_cast<int>(0xff800000u)));
  const __m256i iz = _mm256_sub_epi32(ix, top);
  const __m256i i = _mm256_and_si256(_mm256_srli_epi32(tmp, 19), _mm256_set1_epi32(15));
  return {_mm512_cvtps_pd(_mm256_castsi256_ps(iz)), _mm512_cvtepi32_pd(_mm256_srai_epi32(tmp, 23)),
          _mm512_cvtepi32_epi64(i)};
}

/** logf of eight lanes on the fast path. */
QUORVALE_VECTOR512_INLINE __m256 LogFast(__m256i ix)
{
  const Split split = SplitLog(ix);
  const __m512d invc = LookUp16(kLogInvC, split.i);
  const __m512d logc = LookUp16(kLogLogC, split.i);
  const __m512d y0 = _mm512_fmadd_pd(split.k, Constant(kLogConsts[0]), logc);
  const __m512d r = _mm512_fmadd_pd(split.z, invc, _mm512_set1_pd(-1.0));
  __m512d y = _mm512_fmadd_pd(r, Constant(kLogConsts[2]), Constant(kLogConsts[3]));
  const __m512d r2 = _mm512_mul_pd(r, r);
  const __m512d ry0 = _mm512_add_pd(r, y0);
  y = _mm512_fmadd_pd(r2, Constant(kLogConsts[1]), y);
  return _mm512_cvtpd_ps(_mm512_fmadd_pd(r2, y, ry0));
}

/** Lanes the fast logarithm does not cover: the special ones and exactly 1. */
QUORVALE_VECTOR512_INLINE unsigned LogLibraryLanes(__m256i ix)
{
  return SpecialLanes(ix) | _mm256_cmpeq_epi32_mask(ix, _mm256_set1_epi32(0x3f800000));
}

/** The common end of expf and powf's 2^x: 2^(k/32) from the table and the shifted integer ki, times the
 * polynomial in the remainder r whose coefficients start at kExp2Consts[first]. */
QUORVALE_VECTOR512_INLINE __m256 ScaledExp2(__m512d r, __m512i ki, int first)
{
  const __m512i index = _mm512_and_si512(ki, _mm512_set1_epi64(31));
  const __m512d s = _mm512_castsi512_pd(_mm512_add_epi64(LookUpExp2(index), _mm512_slli_epi64(ki, 47)));
  const __m512d z = _mm512_fmadd_pd(r, Constant(kExp2Consts[first]), Constant(kExp2Consts[first + 1]));
  const __m512d r2 = _mm512_mul_pd(r, r);
  __m512d y = _mm512_fmadd_pd(r, Constant(kExp2Consts[first + 2]), _mm512_set1_pd(1.0));
  y = _mm512_fmadd_pd(z, r2, y);
  return _mm512_cvtpd_ps(_mm512_mul_pd(y, s));
}

/** 2^xd for eight lanes with |xd| well inside the float range: powf's final step. */
QUORVALE_VECTOR512_INLINE __m256 Exp2Fast(__m512d xd)
{
  const __m512d shift = Constant(kExp2Consts[0]);
  __m512d kd = _mm512_add_pd(xd, shift);
  const __m512i ki = _mm512_castpd_si512(kd);
  kd = _mm512_sub_pd(kd, shift);
  const __m512d r = _mm512_sub_pd(xd, kd);
  return ScaledExp2(r, ki, 1);
}

/** log2 of eight positive normal floats in double precision: powf's first step. */
QUORVALE_VECTOR512_INLINE __m512d Log2Fast(__m256i ix)
{
  const Split split = SplitLog(ix);
  const __m512d invc = LookUp16(kPowInvC, split.i);
  const __m512d logc = LookUp16(kPowLogC, split.i);
  const __m512d r = _mm512_fmadd_pd(split.z, invc, _mm512_set1_pd(-1.0));
  const __m512d y0 = _mm512_add_pd(split.k, logc);
  const __m512d y = _mm512_fmadd_pd(r, Constant(kPowLog2Poly[0]), Constant(kPowLog2Poly[1]));
  const __m512d p = _mm512_fmadd_pd(r, Constant(kPowLog2Poly[2]), Constant(kPowLog2Poly[3]));
  const __m512d r2 = _mm512_mul_pd(r, r);
  __m512d q = _mm512_fmadd_pd(r, Constant(kPowLog2Poly[4]), y0);
  const __m512d r4 = _mm512_mul_pd(r2, r2);
  q = _mm512_fmadd_pd(r2, p, q);
  return _mm512_fmadd_pd(y, r4, q);
}

// The lanes of a mask from memory; the others hold a value every function takes on its fast path (not a
// power of two, for log10). Masked-off lanes are never read or written.
constexpr float kPad = 0.75f;

QUORVALE_VECTOR512_INLINE __m256 Load(const float* in, __mmask8 lanes)
{
  if (lanes == 0xff) return _mm256_loadu_ps(in); // folded where the caller passes a whole group
  return _mm256_mask_loadu_ps(_mm256_set1_ps(kPad), lanes, in);
}

QUORVALE_VECTOR512_INLINE __m256i LoadBits(const float* in, __mmask8 lanes)
{
  return _mm256_castps_si256(Load(in, lanes));
}

QUORVALE_VECTOR512_INLINE void Store(float* out, __mmask8 lanes, __m256 value)
{
  if (lanes == 0xff)
    _mm256_storeu_ps(out, value);
  else
    _mm256_mask_storeu_ps(out, lanes, value);
}

// The library for the lanes of a mask. Rare: kept out of line.
template <typename Function> [[gnu::noinline]] void ForLanes(unsigned mask, Function function)
{
  for (int lane = 0; lane < 8; ++lane)
    if (mask & (1u << lane)) function(lane);
}

QUORVALE_VECTOR512_INLINE void Log8(const float* in, float* out, __mmask8 mask)
{
  const __m256i ix = LoadBits(in, mask);
  Store(out, mask, LogFast(ix));
  if (const unsigned lanes = LogLibraryLanes(ix) & mask)
    ForLanes(lanes, [in, out](int lane) { out[lane] = std::log(in[lane]); });
}

QUORVALE_VECTOR512_INLINE void Exp8(const float* in, float* out, __mmask8 mask)
{
  const __m256 x = Load(in, mask);
  const __m512d xd = _mm512_cvtps_pd(x);
  const __m512d invLn2N = Constant(kExp2Consts[4]);
  const __m512d shift = Constant(kExp2Consts[8]);
  __m512d kd = _mm512_fmadd_pd(invLn2N, xd, shift);
  const __m512i ki = _mm512_castpd_si512(kd);
  kd = _mm512_sub_pd(kd, shift);
  const __m512d r = _mm512_fmsub_pd(invLn2N, xd, kd);
  Store(out, mask, ScaledExp2(r, ki, 5));
  // Beyond about 88 in magnitude, infinities and NaN: the library's own special handling.
  const __m256i top =
      _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(x), 20), _mm256_set1_epi32(0x7ff));
  if (const unsigned lanes = _mm256_mask_cmpgt_epi32_mask(mask, top, _mm256_set1_epi32(0x42a)))
    ForLanes(lanes, [in, out](int lane) { out[lane] = std::exp(in[lane]); });
}

QUORVALE_VECTOR512_INLINE void PowSideMid8(const float* x, float* side, float* mid, __mmask8 mask)
{
  const __m256i ix = LoadBits(x, mask);
  const __m512d log2x = Log2Fast(ix);
  Store(side, mask, Exp2Fast(_mm512_mul_pd(_mm512_set1_pd(static_cast<double>(0.67f)), log2x)));
  Store(mid, mask, Exp2Fast(_mm512_mul_pd(_mm512_set1_pd(static_cast<double>(-0.33f)), log2x)));
  if (const unsigned lanes = SpecialLanes(ix) & mask)
    ForLanes(lanes,
             [x, side, mid](int lane)
             {
               side[lane] = std::pow(x[lane], 0.67f);
               mid[lane] = std::pow(x[lane], -0.33f);
             });
}

QUORVALE_VECTOR512_INLINE void Pow8(const float* x, const float* y, float* out, __mmask8 mask)
{
  const __m256i ix = LoadBits(x, mask);
  const __m256 fy = Load(y, mask);
  const __m256i iy = _mm256_castps_si256(fy);
  const __m512d product = _mm512_mul_pd(_mm512_cvtps_pd(fy), Log2Fast(ix));
  Store(out, mask, Exp2Fast(product));
  // Exponents of zero, infinity or NaN; y log2(x) beyond the main path's range, about 126 in magnitude.
  const __m256i twiceY = _mm256_sub_epi32(_mm256_add_epi32(iy, iy), _mm256_set1_epi32(1));
  const unsigned specialY =
      _mm256_cmpge_epu32_mask(twiceY, _mm256_set1_epi32(static_cast<int>(2u * 0x7f800000u - 1u)));
  const __m512i top =
      _mm512_and_si512(_mm512_srli_epi64(_mm512_castpd_si512(product), 47), _mm512_set1_epi64(0xffff));
  const unsigned outOfRange = _mm512_cmpge_epu64_mask(
      top, _mm512_set1_epi64(static_cast<long long>(std::bit_cast<uint64_t>(126.0) >> 47)));
  if (const unsigned lanes = (SpecialLanes(ix) | specialY | outOfRange) & mask)
    ForLanes(lanes, [x, y, out](int lane) { out[lane] = std::pow(x[lane], y[lane]); });
}

QUORVALE_VECTOR512_INLINE void Log10x8(const float* in, float* out, __mmask8 mask)
{
  // The library's log10f: x = 2^n * m with m in [1, 2) for n >= 0 and in [0.5, 1) below, then
  // logf(m) * (1 / ln 10) + n * lo + n * hi in single precision, in that order.
  const __m256 invLn10 = _mm256_set1_ps(std::bit_cast<float>(0x3ede5bd9u));
  const __m256 log10Of2Lo = _mm256_set1_ps(std::bit_cast<float>(0x355427dbu));
  const __m256 log10Of2Hi = _mm256_set1_ps(std::bit_cast<float>(0x3e9a2080u));
  const __m256i ix = LoadBits(in, mask);
  const __m256i k = _mm256_sub_epi32(_mm256_srli_epi32(ix, 23), _mm256_set1_epi32(127));
  const __m256i negative = _mm256_srli_epi32(k, 31); // 1 below 1.0, else 0
  const __m256i mantissaBits =
      _mm256_or_si256(_mm256_and_si256(ix, _mm256_set1_epi32(0x7fffff)),
                      _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(127), negative), 23));
  const __m256 n = _mm256_cvtepi32_ps(_mm256_add_epi32(k, negative));
  const __m256 logs = LogFast(mantissaBits);
  Store(out, mask,
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(logs, invLn10), _mm256_mul_ps(n, log10Of2Lo)),
                      _mm256_mul_ps(n, log10Of2Hi)));
  if (const unsigned lanes = (SpecialLanes(ix) | LogLibraryLanes(mantissaBits)) & mask)
    ForLanes(lanes, [in, out](int lane) { out[lane] = std::log10(in[lane]); });
}
} // namespace
} // namespace vector_math_lanes512

#undef QUORVALE_VECTOR512_INLINE
