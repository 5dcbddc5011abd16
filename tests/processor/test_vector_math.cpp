// The vector logarithm, exponential and powers against the C library, over every float input the engine can
// give them, in the engine's flush-to-zero and denormals-are-zero mode.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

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
                                                vector_math::Logs(in, out, 4);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(out[lane], std::log(in[lane]));
                                                return n;
                                              });
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(VectorMath, Log10EqualsTheLibraryFromTheCorrelationFloorUp)
{
  const uint32_t floor = std::bit_cast<uint32_t>(1e-5f);
  const uint64_t mismatches = CountMismatches(floor, 0x7fc00000u,
                                              [](const float* in)
                                              {
                                                float out[4];
                                                vector_math::Log10s(in, out, 4);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(out[lane], std::log10(in[lane]));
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
                                                vector_math::Exps(in, out, 4);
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
                                                vector_math::SideMidPowers(in, pos, neg, 4);
                                                int n = 0;
                                                for (int lane = 0; lane < 4; ++lane)
                                                  n += !Same(pos[lane], std::pow(in[lane], 0.67f)) +
                                                       !Same(neg[lane], std::pow(in[lane], -0.33f));
                                                return n;
                                              });
  EXPECT_EQ(mismatches, 0u);
}
} // namespace

namespace
{
// Every 16th float from 0 to 1 as the gain for a spread of ratio exponents from 0 to 0.9, and random pairs
// besides. The steps are those of the side and mid powers, which are proved over every gain.
TEST_F(VectorMath, PowEqualsTheLibraryForGainsAndRatioExponents)
{
  uint64_t mismatches = 0;
  const auto check = [&mismatches](const float* x, const float* y)
  {
    float out[4];
    vector_math::Pows(x, y, out, 4);
    for (int lane = 0; lane < 4; ++lane)
      mismatches += !Same(out[lane], std::pow(x[lane], y[lane]));
  };
  for (const float ratio : {1.01f, 2.f, 3.33f, 10.f})
  {
    const float exponent = 1.f - 1.f / ratio;
    const float y[4] = {exponent, exponent, exponent, exponent};
    for (uint32_t bits = 0; bits <= std::bit_cast<uint32_t>(1.f); bits += 64)
    {
      const float x[4] = {std::bit_cast<float>(bits), std::bit_cast<float>(bits + 16),
                          std::bit_cast<float>(bits + 32), std::bit_cast<float>(bits + 48)};
      check(x, y);
    }
  }
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> gainBits(0u, std::bit_cast<uint32_t>(1.f));
  std::uniform_real_distribution<float> exponents(0.f, 0.9f);
  for (int n = 0; n < 10'000'000; ++n)
  {
    float x[4], y[4];
    for (int lane = 0; lane < 4; ++lane)
    {
      x[lane] = std::bit_cast<float>(gainBits(rng));
      y[lane] = exponents(rng);
    }
    check(x, y);
  }
  EXPECT_EQ(mismatches, 0u);
}
} // namespace

namespace
{
// Arrays of every length up to a few groups, so the partial last group takes its padded path.
TEST_F(VectorMath, ArraysOfAnyLengthGiveTheLibrarysBits)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> gains(0.1f, 1.f);
  std::uniform_real_distribution<float> levels(-20.f, 0.f);
  for (int count = 0; count <= 20; ++count)
  {
    float x[20] = {}, y[20] = {}, out[20] = {}, out2[20] = {};
    for (int i = 0; i < count; ++i)
    {
      x[i] = gains(rng);
      y[i] = levels(rng);
    }
    vector_math::Logs(x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::log(x[i]))) << count;
    vector_math::Log10s(x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::log10(x[i]))) << count;
    vector_math::Exps(y, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::exp(y[i]))) << count;
    vector_math::Pows(x, x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::pow(x[i], x[i]))) << count;
    vector_math::SideMidPowers(x, out, out2, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::pow(x[i], 0.67f)) && Same(out2[i], std::pow(x[i], -0.33f))) << count;
  }
}
} // namespace
