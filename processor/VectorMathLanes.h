#pragma once

// The bodies of the vector functions (see VectorMath.h), for inlining into code compiled for AVX2 and FMA.
// Everything here has internal linkage, so each file that includes it has its own copy and no copy for one
// processor can stand in for code built for another.

#include <bit>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

#define QUORVALE_VECTOR_INLINE __attribute__((target("avx2,fma"), always_inline)) inline

namespace vector_math_lanes
{
namespace
{
// The library's tables and constants, as stored in its data (doubles as bit patterns).
// logf: 16 pairs {1/c, ln c}; then ln 2 and the three polynomial coefficients.
// exp2f: 32 entries of 2^(i/32) with the exponent's low bits taken out; then the shift for a step of 1/32,
// the polynomial for 2^r, 32/ln 2, the same polynomial scaled for steps of 1, and the shift for steps of 1.
// powf: 16 pairs {1/c, log2 c}; then the five polynomial coefficients of log2.
constexpr uint64_t kLogTable[32] = {
    0x3ff661ec79f8f3beull, 0xbfd57bf7808caadeull, 0x3ff571ed4aaf883dull, 0xbfd2bef0a7c06ddbull,
    0x3ff49539f0f010b0ull, 0xbfd01eae7f513a67ull, 0x3ff3c995b0b80385ull, 0xbfcb31d8a68224e9ull,
    0x3ff30d190c8864a5ull, 0xbfc6574f0ac07758ull, 0x3ff25e227b0b8ea0ull, 0xbfc1aa2bc79c8100ull,
    0x3ff1bb4a4a1a343full, 0xbfba4e76ce8c0e5eull, 0x3ff12358f08ae5baull, 0xbfb1973c5a611cccull,
    0x3ff0953f419900a7ull, 0xbfa252f438e10c1eull, 0x3ff0000000000000ull, 0x0000000000000000ull,
    0x3fee608cfd9a47acull, 0x3faaa5aa5df25984ull, 0x3feca4b31f026aa0ull, 0x3fbc5e53aa362eb4ull,
    0x3feb2036576afce6ull, 0x3fc526e57720db08ull, 0x3fe9c2d163a1aa2dull, 0x3fcbc2860d224770ull,
    0x3fe886e6037841edull, 0x3fd1058bc8a07ee1ull, 0x3fe767dcf5534862ull, 0x3fd4043057b6ee09ull,
};
constexpr uint64_t kLogConsts[4] = {
    0x3fe62e42fefa39efull,
    0xbfd00ea348b88334ull,
    0x3fd5575b0be00b6aull,
    0xbfdffffef20a4123ull,
};
constexpr uint64_t kExp2Table[32] = {
    0x3ff0000000000000ull, 0x3fefd9b0d3158574ull, 0x3fefb5586cf9890full, 0x3fef9301d0125b51ull,
    0x3fef72b83c7d517bull, 0x3fef54873168b9aaull, 0x3fef387a6e756238ull, 0x3fef1e9df51fdee1ull,
    0x3fef06fe0a31b715ull, 0x3feef1a7373aa9cbull, 0x3feedea64c123422ull, 0x3feece086061892dull,
    0x3feebfdad5362a27ull, 0x3feeb42b569d4f82ull, 0x3feeab07dd485429ull, 0x3feea47eb03a5585ull,
    0x3feea09e667f3bcdull, 0x3fee9f75e8ec5f74ull, 0x3feea11473eb0187ull, 0x3feea589994cce13ull,
    0x3feeace5422aa0dbull, 0x3feeb737b0cdc5e5ull, 0x3feec49182a3f090ull, 0x3feed503b23e255dull,
    0x3feee89f995ad3adull, 0x3feeff76f2fb5e47ull, 0x3fef199bdd85529cull, 0x3fef3720dcef9069ull,
    0x3fef5818dcfba487ull, 0x3fef7c97337b9b5full, 0x3fefa4afa2a490daull, 0x3fefd0765b6e4540ull,
};
constexpr uint64_t kExp2Consts[9] = {
    0x42e8000000000000ull, 0x3fac6af84b912394ull, 0x3fcebfce50fac4f3ull,
    0x3fe62e42ff0c52d6ull, 0x40471547652b82feull, 0x3ebc6af84b912394ull,
    0x3f2ebfce50fac4f3ull, 0x3f962e42ff0c52d6ull, 0x4338000000000000ull,
};
constexpr uint64_t kPowLog2Table[32] = {
    0x3ff661ec79f8f3beull, 0xbfdefec65b963019ull, 0x3ff571ed4aaf883dull, 0xbfdb0b6832d4fca4ull,
    0x3ff49539f0f010b0ull, 0xbfd7418b0a1fb77bull, 0x3ff3c995b0b80385ull, 0xbfd39de91a6dcf7bull,
    0x3ff30d190c8864a5ull, 0xbfd01d9bf3f2b631ull, 0x3ff25e227b0b8ea0ull, 0xbfc97c1d1b3b7af0ull,
    0x3ff1bb4a4a1a343full, 0xbfc2f9e393af3c9full, 0x3ff12358f08ae5baull, 0xbfb960cbbf788d5cull,
    0x3ff0953f419900a7ull, 0xbfaa6f9db6475fceull, 0x3ff0000000000000ull, 0x0000000000000000ull,
    0x3fee608cfd9a47acull, 0x3fb338ca9f24f53dull, 0x3feca4b31f026aa0ull, 0x3fc476a9543891baull,
    0x3feb2036576afce6ull, 0x3fce840b4ac4e4d2ull, 0x3fe9c2d163a1aa2dull, 0x3fd40645f0c6651cull,
    0x3fe886e6037841edull, 0x3fd88e9c2c1b9ff8ull, 0x3fe767dcf5534862ull, 0x3fdce0a44eb17bccull,
};
constexpr uint64_t kPowLog2Poly[5] = {
    0x3fd27616c9496e0bull, 0xbfd71969a075c67aull, 0x3fdec70a6ca7baddull,
    0xbfe7154748bef6c8ull, 0x3ff71547652ab82bull,
};
constexpr uint32_t kOff = 0x3f330000;

bool Special(uint32_t bits)
{
  // Zero, subnormal, negative, infinite or NaN.
  return bits - 0x00800000u >= 0x7f800000u - 0x00800000u;
}

QUORVALE_VECTOR_INLINE __m256d Constant(uint64_t bits)
{
  return _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(bits)));
}

// Table look-ups lane by lane: faster than the gather instructions on processors where those are
// microcoded.
QUORVALE_VECTOR_INLINE __m256i LookUpExp2(__m256i index)
{
  alignas(32) int64_t i[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
  return _mm256_set_epi64x(static_cast<long long>(kExp2Table[i[3]]), static_cast<long long>(kExp2Table[i[2]]),
                           static_cast<long long>(kExp2Table[i[1]]),
                           static_cast<long long>(kExp2Table[i[0]]));
}

/** The pairs {1/c, log c} of a 16-entry table, by index. */
struct TablePair
{
  __m256d invc;
  __m256d logc;
};

QUORVALE_VECTOR_INLINE TablePair LookUpPairs(const uint64_t* table, __m128i index)
{
  alignas(16) int32_t i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
  const auto at = [table](int32_t k) { return std::bit_cast<double>(table[k]); };
  return {_mm256_set_pd(at(2 * i[3]), at(2 * i[2]), at(2 * i[1]), at(2 * i[0])),
          _mm256_set_pd(at(2 * i[3] + 1), at(2 * i[2] + 1), at(2 * i[1] + 1), at(2 * i[0] + 1))};
}

/** Lanes holding zero, a subnormal, a negative number, an infinity or NaN, as a 4-bit mask. */
QUORVALE_VECTOR_INLINE int SpecialLanes(__m128i ix)
{
  // (ix - 0x00800000) >= 0x7f000000 unsigned, as a signed compare with the sign bits flipped.
  const __m128i shifted = _mm_xor_si128(_mm_sub_epi32(ix, _mm_set1_epi32(0x00800000)),
                                        _mm_set1_epi32(static_cast<int>(0x80000000u)));
  const __m128i limit = _mm_set1_epi32(static_cast<int>(0x7f000000u ^ 0x80000000u) - 1);
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(shifted, limit)));
}

// The callers are compiled for any x86-64 processor: clear the upper halves before returning to them or
// calling the library, so their SSE instructions pay no transition penalty.
QUORVALE_VECTOR_INLINE void LeaveWideRegisters()
{
  _mm256_zeroupper();
}

/** ix split as 2^k * z with z in [kOff, 2 kOff]; returns z as double, k as int lanes, table index i. */
struct Split
{
  __m256d z;
  __m128i k;
  __m128i i;
};

QUORVALE_VECTOR_INLINE Split SplitLog(__m128i ix)
{
  const __m128i tmp = _mm_sub_epi32(ix, _mm_set1_epi32(static_cast<int>(kOff)));
  const __m128i top = _mm_and_si128(tmp, _mm_set1_epi32(static_cast<int>(0xff800000u)));
  const __m128i iz = _mm_sub_epi32(ix, top);
  return {_mm256_cvtps_pd(_mm_castsi128_ps(iz)), _mm_srai_epi32(tmp, 23),
          _mm_and_si128(_mm_srli_epi32(tmp, 19), _mm_set1_epi32(15))};
}

/** The common end of expf and powf's 2^x: 2^(k/32) from the table and the shifted integer ki, times the
 * polynomial in the remainder r whose coefficients start at kExp2Consts[first]. */
QUORVALE_VECTOR_INLINE __m128 ScaledExp2(__m256d r, __m256i ki, int first)
{
  const __m256i index = _mm256_and_si256(ki, _mm256_set1_epi64x(31));
  const __m256d s = _mm256_castsi256_pd(_mm256_add_epi64(LookUpExp2(index), _mm256_slli_epi64(ki, 47)));
  const __m256d z = _mm256_fmadd_pd(r, Constant(kExp2Consts[first]), Constant(kExp2Consts[first + 1]));
  const __m256d r2 = _mm256_mul_pd(r, r);
  __m256d y = _mm256_fmadd_pd(r, Constant(kExp2Consts[first + 2]), _mm256_set1_pd(1.0));
  y = _mm256_fmadd_pd(z, r2, y);
  return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

/** 2^xd for four lanes with |xd| well inside the float range: the library's powf final step. */
QUORVALE_VECTOR_INLINE __m128 Exp2Lanes(__m256d xd)
{
  const __m256d shift = Constant(kExp2Consts[0]);
  __m256d kd = _mm256_add_pd(xd, shift);
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, shift);
  const __m256d r = _mm256_sub_pd(xd, kd);
  return ScaledExp2(r, ki, 1);
}

/** The fast steps for four lanes; true when a lane needs the library. */
QUORVALE_VECTOR_INLINE bool LogLanes(const float* in, float* out)
{
  const __m128i ix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const Split split = SplitLog(ix);
  const TablePair t = LookUpPairs(kLogTable, split.i);
  const __m256d y0 = _mm256_fmadd_pd(_mm256_cvtepi32_pd(split.k), Constant(kLogConsts[0]), t.logc);
  const __m256d r = _mm256_fmadd_pd(split.z, t.invc, _mm256_set1_pd(-1.0));
  __m256d y = _mm256_fmadd_pd(r, Constant(kLogConsts[2]), Constant(kLogConsts[3]));
  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d ry0 = _mm256_add_pd(r, y0);
  y = _mm256_fmadd_pd(r2, Constant(kLogConsts[1]), y);
  _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_fmadd_pd(r2, y, ry0)));
  // The library returns exactly 0 for 1 and has its own handling of the special lanes.
  const int one = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ix, _mm_set1_epi32(0x3f800000))));
  return (SpecialLanes(ix) | one) != 0;
}

/** The library's own handling of the special lanes. */
void LogSpecialLanes(const float* in, float* out)
{
  for (int lane = 0; lane < 4; ++lane)
  {
    const uint32_t bits = std::bit_cast<uint32_t>(in[lane]);
    if (Special(bits) || bits == 0x3f800000u) out[lane] = std::log(in[lane]);
  }
}

QUORVALE_VECTOR_INLINE void Log4(const float* in, float* out)
{
  const bool special = LogLanes(in, out);
  LeaveWideRegisters();
  if (special) LogSpecialLanes(in, out);
}

QUORVALE_VECTOR_INLINE void Log8(const float* in, float* out)
{
  const bool specialLow = LogLanes(in, out);
  const bool specialHigh = LogLanes(in + 4, out + 4);
  LeaveWideRegisters();
  if (specialLow) LogSpecialLanes(in, out);
  if (specialHigh) LogSpecialLanes(in + 4, out + 4);
}

QUORVALE_VECTOR_INLINE void Exp4(const float* in, float* out)
{
  const __m256d xd = _mm256_cvtps_pd(_mm_loadu_ps(in));
  const __m256d invLn2N = Constant(kExp2Consts[4]);
  const __m256d shift = Constant(kExp2Consts[8]);
  __m256d kd = _mm256_fmadd_pd(invLn2N, xd, shift);
  const __m256i ki = _mm256_castpd_si256(kd);
  kd = _mm256_sub_pd(kd, shift);
  const __m256d r = _mm256_fmsub_pd(invLn2N, xd, kd);
  _mm_storeu_ps(out, ScaledExp2(r, ki, 5));
  LeaveWideRegisters();
  const __m128i top = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), 20),
                                    _mm_set1_epi32(0x7ff));
  if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(top, _mm_set1_epi32(0x42a)))) == 0) return;
  for (int lane = 0; lane < 4; ++lane)
  {
    // Beyond about 88 in magnitude, infinities and NaN: the library's own special handling.
    if (((std::bit_cast<uint32_t>(in[lane]) >> 20) & 0x7ff) > 0x42a) out[lane] = std::exp(in[lane]);
  }
}

/** log2 of four positive normal floats in double precision: the library's powf first step. */
QUORVALE_VECTOR_INLINE __m256d Log2Lanes(const float* x)
{
  const __m128i ix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
  const Split split = SplitLog(ix);
  const TablePair t = LookUpPairs(kPowLog2Table, split.i);
  const __m256d r = _mm256_fmadd_pd(split.z, t.invc, _mm256_set1_pd(-1.0));
  const __m256d y0 = _mm256_add_pd(_mm256_cvtepi32_pd(split.k), t.logc);
  const __m256d y = _mm256_fmadd_pd(r, Constant(kPowLog2Poly[0]), Constant(kPowLog2Poly[1]));
  const __m256d p = _mm256_fmadd_pd(r, Constant(kPowLog2Poly[2]), Constant(kPowLog2Poly[3]));
  const __m256d r2 = _mm256_mul_pd(r, r);
  __m256d q = _mm256_fmadd_pd(r, Constant(kPowLog2Poly[4]), y0);
  const __m256d r4 = _mm256_mul_pd(r2, r2);
  q = _mm256_fmadd_pd(r2, p, q);
  return _mm256_fmadd_pd(y, r4, q);
}

/** Whether y * log2(x) leaves the range the library's main path covers (about 126 in magnitude). */
bool PowOutOfRange(double ylog2x)
{
  return ((std::bit_cast<uint64_t>(ylog2x) >> 47) & 0xffff) >= (std::bit_cast<uint64_t>(126.0) >> 47);
}

bool PowSpecialExponent(uint32_t bits)
{
  // Zero, infinite or NaN.
  return 2 * bits - 1 >= 2u * 0x7f800000u - 1;
}

QUORVALE_VECTOR_INLINE void PowSideMid4(const float* x, float* pos, float* neg)
{
  const __m256d log2x = Log2Lanes(x);
  _mm_storeu_ps(pos, Exp2Lanes(_mm256_mul_pd(_mm256_set1_pd(static_cast<double>(0.67f)), log2x)));
  _mm_storeu_ps(neg, Exp2Lanes(_mm256_mul_pd(_mm256_set1_pd(static_cast<double>(-0.33f)), log2x)));
  LeaveWideRegisters();
  if (SpecialLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x))) == 0) return;
  for (int lane = 0; lane < 4; ++lane)
  {
    if (Special(std::bit_cast<uint32_t>(x[lane])))
    {
      pos[lane] = std::pow(x[lane], 0.67f);
      neg[lane] = std::pow(x[lane], -0.33f);
    }
  }
}

QUORVALE_VECTOR_INLINE void Pow4(const float* x, const float* y, float* out)
{
  alignas(32) double ylog2x[4];
  const __m256d product = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(y)), Log2Lanes(x));
  _mm256_store_pd(ylog2x, product);
  _mm_storeu_ps(out, Exp2Lanes(product));
  LeaveWideRegisters();
  for (int lane = 0; lane < 4; ++lane)
  {
    if (Special(std::bit_cast<uint32_t>(x[lane])) || PowSpecialExponent(std::bit_cast<uint32_t>(y[lane])) ||
        PowOutOfRange(ylog2x[lane]))
      out[lane] = std::pow(x[lane], y[lane]);
  }
}

QUORVALE_VECTOR_INLINE void Log10x4(const float* in, float* out)
{
  // The library's log10f: x = 2^n * m with m in [1, 2) for n >= 0 and in [0.5, 1) below, then
  // logf(m) * (1 / ln 10) + n * lo + n * hi in single precision, in that order.
  const __m128 invLn10 = _mm_set1_ps(std::bit_cast<float>(0x3ede5bd9u));
  const __m128 log10Of2Lo = _mm_set1_ps(std::bit_cast<float>(0x355427dbu));
  const __m128 log10Of2Hi = _mm_set1_ps(std::bit_cast<float>(0x3e9a2080u));
  const __m128i ix = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i k = _mm_sub_epi32(_mm_srli_epi32(ix, 23), _mm_set1_epi32(127));
  const __m128i negative = _mm_srli_epi32(k, 31); // 1 below 1.0, else 0
  const __m128i mantissaBits = _mm_or_si128(_mm_and_si128(ix, _mm_set1_epi32(0x7fffff)),
                                            _mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(127), negative), 23));
  const __m128 n = _mm_cvtepi32_ps(_mm_add_epi32(k, negative));
  alignas(16) float mantissas[4];
  alignas(16) float logs[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(mantissas), mantissaBits);
  const bool special = LogLanes(mantissas, logs);
  const __m128 result =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(logs), invLn10), _mm_mul_ps(n, log10Of2Lo)),
                 _mm_mul_ps(n, log10Of2Hi));
  _mm_storeu_ps(out, result);
  const bool specialInput = SpecialLanes(ix) != 0;
  LeaveWideRegisters();
  if (!special && !specialInput) return;
  if (special) LogSpecialLanes(mantissas, logs);
  for (int lane = 0; lane < 4; ++lane)
  {
    const uint32_t bits = std::bit_cast<uint32_t>(in[lane]);
    const float exponent =
        static_cast<float>(static_cast<int32_t>(bits >> 23) - 127 + ((bits >> 23) < 127 ? 1 : 0));
    if (Special(bits))
      out[lane] = std::log10(in[lane]);
    else
      out[lane] =
          (logs[lane] * std::bit_cast<float>(0x3ede5bd9u) + exponent * std::bit_cast<float>(0x355427dbu)) +
          exponent * std::bit_cast<float>(0x3e9a2080u);
  }
}
} // namespace
} // namespace vector_math_lanes

#undef QUORVALE_VECTOR_INLINE
