// The vector logarithm, exponential and powers against the C library, over every float input the engine can
// give them, in the engine's flush-to-zero and denormals-are-zero mode.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "DenormalModeScope.h"
#include "VectorMath.h"

namespace
{
// Runs fn over every float whose bits lie in [first, last], four at a time, and counts lanes that differ.
template <typename Check> uint64_t CountMismatches(uint32_t first, uint32_t last, Check check)
{
  uint64_t mismatches = 0;
  float in[4];
  for (uint64_t bits = first; bits <= last; bits += 4)
  {
    for (int lane = 0; lane < 4; ++lane)
      in[lane] = std::bit_cast<float>(static_cast<uint32_t>(std::min<uint64_t>(bits + lane, last)));
    mismatches += check(in);
  }
  return mismatches;
}

bool Same(float a, float b)
{
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

class VectorMath : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!vector_math::Available()) GTEST_SKIP() << "the engine uses the library on this processor";
  }
  const DenormalModeScope mDenormalMode;
};

TEST_F(VectorMath, LogEqualsTheLibraryFromTheDetectorFloorUp)
{
  const uint32_t floor = std::bit_cast<uint32_t>(1e-6f);
  const uint64_t mismatches = CountMismatches(floor, 0x7fc00000u,
                                              [](const float* in)
                                              {
                                                float out[4];
                                                vector_math::Log4(in, out);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(out[lane], std::log(in[lane]));
                                                return n;
                                              });
  EXPECT_EQ(mismatches, 0u);
}

// Beyond -128 the function hands every lane to the library.
TEST_F(VectorMath, ExpEqualsTheLibraryForEveryNegativeInputUpToItsOwnLimits)
{
  const uint64_t mismatches = CountMismatches(0x80000000u, std::bit_cast<uint32_t>(-128.f),
                                              [](const float* in)
                                              {
                                                float out[4];
                                                vector_math::Exp4(in, out);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(out[lane], std::exp(in[lane]));
                                                return n;
                                              });
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(VectorMath, SideAndMidPowersEqualTheLibraryForGainsFromATenthToOne)
{
  const uint64_t mismatches = CountMismatches(std::bit_cast<uint32_t>(0.1f), std::bit_cast<uint32_t>(1.f),
                                              [](const float* in)
                                              {
                                                float pos[4], neg[4];
                                                vector_math::PowSideMid4(in, pos, neg);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(pos[lane], std::pow(in[lane], 0.67f)) +
                                                       !Same(neg[lane], std::pow(in[lane], -0.33f));
                                                return n;
                                              });
  EXPECT_EQ(mismatches, 0u);
}
} // namespace
