#include "VectorMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include "VectorMathLanes.h"
#define QUORVALE_VECTOR_TARGET __attribute__((target("avx2,fma")))
#endif

namespace vector_math
{
namespace
{
// The library itself, one call per value, in plain loops of one function each, so that the calls overlap.
void LibraryLogs(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log(in[i]);
}
void LibraryExps(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::exp(in[i]);
}
void LibraryPows(const float* x, const float* y, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::pow(x[i], y[i]);
}
void LibrarySideMidPowers(const float* x, float* side, float* mid, int count)
{
  for (int i = 0; i < count; ++i)
  {
    side[i] = std::pow(x[i], 0.67f);
    mid[i] = std::pow(x[i], -0.33f);
  }
}
void LibraryLog10s(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log10(in[i]);
}
} // namespace

#if defined(__x86_64__)
QUORVALE_VECTOR_TARGET void Logs(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 8 <= count; i += 8)
    vector_math_lanes::Log8(in + i, out + i);
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Log4(in + i, out + i);
  LibraryLogs(in + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void Exps(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Exp4(in + i, out + i);
  LibraryExps(in + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void Pows(const float* x, const float* y, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Pow4(x + i, y + i, out + i);
  LibraryPows(x + i, y + i, out + i, count - i);
}

QUORVALE_VECTOR_TARGET void SideMidPowers(const float* x, float* side, float* mid, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::PowSideMid4(x + i, side + i, mid + i);
  LibrarySideMidPowers(x + i, side + i, mid + i, count - i);
}

QUORVALE_VECTOR_TARGET void Log10s(const float* in, float* out, int count)
{
  int i = 0;
  for (; i + 4 <= count; i += 4)
    vector_math_lanes::Log10x4(in + i, out + i);
  LibraryLog10s(in + i, out + i, count - i);
}

namespace
{
bool MatchesLibrary()
{
  // A spread of each function's domain, enough to tell another library or another table apart.
  uint32_t seed = 12345;
  const auto next = [&seed]
  {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (int n = 0; n < 4096; ++n)
  {
    float in[4], out[4], pos[4], neg[4];
    for (float& v : in)
      v = std::bit_cast<float>(0x35800000u + next() % (0x7f000000u - 0x35800000u)); // 1e-6 and up
    Logs(in, out, 4);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::log(in[lane]))) return false;
    for (float& v : in)
      v = -std::bit_cast<float>(next() % 0x42a00000u); // 0 down to -80
    Exps(in, out, 4);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::exp(in[lane]))) return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x3dcccccdu + next() % (0x3f800000u - 0x3dcccccdu)); // 0.1 to 1
    SideMidPowers(in, pos, neg, 4);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(pos[lane]) != std::bit_cast<uint32_t>(std::pow(in[lane], 0.67f)) ||
          std::bit_cast<uint32_t>(neg[lane]) != std::bit_cast<uint32_t>(std::pow(in[lane], -0.33f)))
        return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x37000000u + next() % (0x7f000000u - 0x37000000u)); // 1e-5 and up
    Log10s(in, out, 4);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::log10(in[lane]))) return false;
    float exponentsIn[4];
    for (int lane = 0; lane < 4; ++lane)
    {
      in[lane] = std::bit_cast<float>(next() % 0x3f800000u); // 0 to 1
      exponentsIn[lane] = static_cast<float>(next() % 1000) * 1e-3f;
    }
    Pows(in, exponentsIn, out, 4);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) !=
          std::bit_cast<uint32_t>(std::pow(in[lane], exponentsIn[lane])))
        return false;
  }
  return true;
}
} // namespace

bool Available()
{
  static const bool available =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && MatchesLibrary();
  return available;
}
#else
bool Available()
{
  return false;
}
#endif

const MathFunctions& LibraryFunctions()
{
  static constexpr MathFunctions kLibrary = {&LibraryLogs, &LibraryExps, &LibraryPows, &LibrarySideMidPowers,
                                             &LibraryLog10s};
  return kLibrary;
}

const MathFunctions& FastestFunctions()
{
#if defined(__x86_64__)
  static constexpr MathFunctions kVector = {&Logs, &Exps, &Pows, &SideMidPowers, &Log10s};
  if (Available()) return kVector;
#endif
  return LibraryFunctions();
}
} // namespace vector_math
