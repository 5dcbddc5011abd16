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
#if defined(__x86_64__)
QUORVALE_VECTOR_TARGET void Log4(const float* in, float* out)
{
  vector_math_lanes::Log4(in, out);
}
QUORVALE_VECTOR_TARGET void Log8(const float* in, float* out)
{
  vector_math_lanes::Log8(in, out);
}
QUORVALE_VECTOR_TARGET void Exp4(const float* in, float* out)
{
  vector_math_lanes::Exp4(in, out);
}
QUORVALE_VECTOR_TARGET void PowSideMid4(const float* x, float* pos, float* neg)
{
  vector_math_lanes::PowSideMid4(x, pos, neg);
}
QUORVALE_VECTOR_TARGET void Pow4(const float* x, const float* y, float* out)
{
  vector_math_lanes::Pow4(x, y, out);
}
QUORVALE_VECTOR_TARGET void Log10x4(const float* in, float* out)
{
  vector_math_lanes::Log10x4(in, out);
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
    Log4(in, out);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::log(in[lane]))) return false;
    for (float& v : in)
      v = -std::bit_cast<float>(next() % 0x42a00000u); // 0 down to -80
    Exp4(in, out);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::exp(in[lane]))) return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x3dcccccdu + next() % (0x3f800000u - 0x3dcccccdu)); // 0.1 to 1
    PowSideMid4(in, pos, neg);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(pos[lane]) != std::bit_cast<uint32_t>(std::pow(in[lane], 0.67f)) ||
          std::bit_cast<uint32_t>(neg[lane]) != std::bit_cast<uint32_t>(std::pow(in[lane], -0.33f)))
        return false;
    for (float& v : in)
      v = std::bit_cast<float>(0x37000000u + next() % (0x7f000000u - 0x37000000u)); // 1e-5 and up
    Log10x4(in, out);
    for (int lane = 0; lane < 4; ++lane)
      if (std::bit_cast<uint32_t>(out[lane]) != std::bit_cast<uint32_t>(std::log10(in[lane]))) return false;
    float exponentsIn[4];
    for (int lane = 0; lane < 4; ++lane)
    {
      in[lane] = std::bit_cast<float>(next() % 0x3f800000u); // 0 to 1
      exponentsIn[lane] = static_cast<float>(next() % 1000) * 1e-3f;
    }
    Pow4(in, exponentsIn, out);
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
void Log4(const float* in, float* out)
{
  for (int lane = 0; lane < 4; ++lane)
    out[lane] = std::log(in[lane]);
}
void Log8(const float* in, float* out)
{
  for (int lane = 0; lane < 8; ++lane)
    out[lane] = std::log(in[lane]);
}
void Exp4(const float* in, float* out)
{
  for (int lane = 0; lane < 4; ++lane)
    out[lane] = std::exp(in[lane]);
}
void PowSideMid4(const float* x, float* pos, float* neg)
{
  for (int lane = 0; lane < 4; ++lane)
  {
    pos[lane] = std::pow(x[lane], 0.67f);
    neg[lane] = std::pow(x[lane], -0.33f);
  }
}
void Pow4(const float* x, const float* y, float* out)
{
  for (int lane = 0; lane < 4; ++lane)
    out[lane] = std::pow(x[lane], y[lane]);
}
void Log10x4(const float* in, float* out)
{
  for (int lane = 0; lane < 4; ++lane)
    out[lane] = std::log10(in[lane]);
}
#endif
} // namespace vector_math
