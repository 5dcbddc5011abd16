#include "CrossoverFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <type_traits>
#include <vector>

namespace
{

constexpr float kQ = 0.707f;
const float kCrossoverTwoPi = std::bit_cast<float>(0x40C90FD0u);
constexpr float kPi = std::numbers::pi_v<float>;

template <typename Filter> constexpr bool kIsLowpass = std::is_same_v<Filter, LowpassFilter2>;

struct Design9
{
  float mA0, mA1, mA2, mB0, mB1, mB2, mW, mAlpha, mCosW;
};

// Written out independently of the production code, with the design constant given by its bits and the
// 1.414 constant in place of Q + Q (which must give the same numbers at Q 0.707).
Design9 ReferenceDesign(bool lowpass, float fs, float f)
{
  const float w = (f * kCrossoverTwoPi) / fs;
  const float s = std::sin(w);
  const float c = std::cos(w);
  const float alpha = s / 1.414f;
  const float a0 = 1.0f + alpha;
  const float b0 = lowpass ? (0.5f * (1.0f - c)) / a0 : ((1.0f + c) * 0.5f) / a0;
  const float b1 = lowpass ? (1.0f - c) / a0 : (-1.0f - c) / a0;
  return {a0, (-2.0f * c) / a0, (1.0f - alpha) / a0, b0, b1, b0, w, alpha, c};
}

template <typename Filter> Design9 DesignOf(const Filter& f)
{
  return {f.mA0, f.mA1, f.mA2, f.mB0, f.mB1, f.mB2, f.mW, f.mAlpha, f.mCosW};
}

template <typename Filter> std::array<float, 10> StateOf(const Filter& f)
{
  return {f.mX1L, f.mY1L, f.mX2L, f.mY2L, f.mX1R, f.mY1R, f.mX2R, f.mY2R, f.mOutL, f.mOutR};
}

void ExpectSameBits(const Design9& actual, const Design9& expected)
{
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  EXPECT_EQ(bits(actual.mA0), bits(expected.mA0)) << "mA0";
  EXPECT_EQ(bits(actual.mA1), bits(expected.mA1)) << "mA1";
  EXPECT_EQ(bits(actual.mA2), bits(expected.mA2)) << "mA2";
  EXPECT_EQ(bits(actual.mB0), bits(expected.mB0)) << "mB0";
  EXPECT_EQ(bits(actual.mB1), bits(expected.mB1)) << "mB1";
  EXPECT_EQ(bits(actual.mB2), bits(expected.mB2)) << "mB2";
  EXPECT_EQ(bits(actual.mW), bits(expected.mW)) << "mW";
  EXPECT_EQ(bits(actual.mAlpha), bits(expected.mAlpha)) << "mAlpha";
  EXPECT_EQ(bits(actual.mCosW), bits(expected.mCosW)) << "mCosW";
}

// The largest corner (at this rate) whose w still lies below pi: the edge of the valid range.
float LargestValidCorner(float fs)
{
  float f = fs * 0.5f;
  while ((std::nextafter(f, 1e9f) * kCrossoverTwoPi) / fs < kPi)
    f = std::nextafter(f, 1e9f);
  return f;
}

float RandomSample(std::uint32_t& seed)
{
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
}

template <typename Filter> class CrossoverFilterTest : public ::testing::Test
{
};
using FilterTypes = ::testing::Types<LowpassFilter2, HighpassFilter2>;
TYPED_TEST_SUITE(CrossoverFilterTest, FilterTypes);

TYPED_TEST(CrossoverFilterTest, UndesignedFilterOutputsZero)
{
  TypeParam filter;
  for (const float x : {1.0f, -3.5f, 1e6f, 0.25f})
  {
    float outL = -1.0f;
    float outR = -1.0f;
    filter.Process2(x, -x, outL, outR);
    EXPECT_EQ(outL, 0.0f);
    EXPECT_EQ(outR, 0.0f);
    float out = -1.0f;
    filter.Process(x, out);
    EXPECT_EQ(out, 0.0f);
  }
}

TYPED_TEST(CrossoverFilterTest, DesignRelationsAt44100)
{
  const float sign = kIsLowpass<TypeParam> ? 2.0f : -2.0f;
  for (const float corner : {80.0f, 250.0f, 1000.0f, 4000.0f, 8000.0f})
  {
    SCOPED_TRACE(corner);
    TypeParam filter;
    filter.SetFilter(44100.0f, kQ, corner);
    EXPECT_EQ(filter.mB2, filter.mB0);
    EXPECT_EQ(filter.mA0, 1.0f + filter.mAlpha);
    EXPECT_NEAR(filter.mB1, sign * filter.mB0, std::fabs(filter.mB0) * 1e-6f);
  }
}

// Bit-exact against the reference for ordinary corners, for Q + Q against 1.414, and close to half the
// rate wherever the design is still stable, where the high-corner guard must not change anything.
TYPED_TEST(CrossoverFilterTest, DesignMatchesReferenceBitForBit)
{
  struct Case
  {
    float fs;
    float corner;
  };
  const std::vector<Case> cases = {
      {44100.0f, 80.0f},  {44100.0f, 4000.0f}, {48000.0f, 160.0f},  {48000.0f, 8000.0f}, {96000.0f, 1234.5f},
      {192000.0f, 80.0f}, {22050.0f, 8000.0f}, {16000.0f, 7998.0f}, {8000.0f, 3999.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.fs << " Hz, corner " << c.corner);
    TypeParam filter;
    filter.SetFilter(c.fs, kQ, c.corner);
    ExpectSameBits(DesignOf(filter), ReferenceDesign(kIsLowpass<TypeParam>, c.fs, c.corner));
  }
}

TEST(CrossoverFilterDesign, UsesTheShortTwoPiConstant)
{
  LowpassFilter2 filter;
  filter.SetFilter(44100.0f, kQ, 1000.0f);
  EXPECT_EQ(filter.mW, (1000.0f * kCrossoverTwoPi) / 44100.0f);
  EXPECT_NE(filter.mW, (1000.0f * (2.0f * std::numbers::pi_v<float>)) / 44100.0f);
}

TEST(CrossoverFilterDesign, ResetThenStepGivesB0FirstAndSettlesAtOne)
{
  LowpassFilter2 filter;
  filter.ResetFilter(44100.0f, kQ, 1000.0f);
  float out = 0.0f;
  filter.Process(1.0f, out);
  EXPECT_EQ(out, filter.mB0);
  for (int i = 0; i < 20000; ++i)
    filter.Process(1.0f, out);
  EXPECT_NEAR(out, 1.0f, 1e-5f);
}

TYPED_TEST(CrossoverFilterTest, SetFilterKeepsStateAndResetFilterZeroesIt)
{
  TypeParam filter;
  filter.ResetFilter(44100.0f, kQ, 1000.0f);
  std::uint32_t seed = 7;
  float outL = 0.0f;
  float outR = 0.0f;
  for (int i = 0; i < 5; ++i)
    filter.Process2(RandomSample(seed), RandomSample(seed), outL, outR);
  const std::array<float, 10> before = StateOf(filter);
  for (const float v : before)
    EXPECT_NE(v, 0.0f);

  filter.SetFilter(48000.0f, kQ, 3000.0f);
  EXPECT_EQ(StateOf(filter), before);
  const Design9 redesigned = DesignOf(filter);

  filter.ResetFilter(48000.0f, kQ, 3000.0f);
  EXPECT_EQ(StateOf(filter), (std::array<float, 10>{}));
  ExpectSameBits(DesignOf(filter), redesigned);
}

// One channel of direct form I, in the stated order, for comparison bit for bit.
struct ReferenceChannel
{
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;

  float Step(const Design9& d, float x)
  {
    const float y = ((d.mB0 * x + d.mB1 * x1) + d.mB2 * x2) - d.mA1 * y1 - d.mA2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Process runs on the left state, so interleaving it with Process2 must give one continuous left channel,
// while the right channel sees only the samples handed to Process2.
TYPED_TEST(CrossoverFilterTest, ProcessAndProcess2ShareTheLeftStateAndFilterExactly)
{
  TypeParam filter;
  filter.ResetFilter(44100.0f, kQ, 2000.0f);
  const Design9 design = DesignOf(filter);
  ReferenceChannel left;
  ReferenceChannel right;
  std::uint32_t seed = 3;
  for (int i = 0; i < 64; ++i)
  {
    SCOPED_TRACE(i);
    const float l = RandomSample(seed);
    const float r = RandomSample(seed);
    if (i % 3 == 0)
    {
      float out = 0.0f;
      filter.Process(l, out);
      ASSERT_EQ(out, left.Step(design, l));
      ASSERT_EQ(filter.mOutL, out);
    }
    else
    {
      float outL = 0.0f;
      float outR = 0.0f;
      filter.Process2(l, r, outL, outR);
      ASSERT_EQ(outL, left.Step(design, l));
      ASSERT_EQ(outR, right.Step(design, r));
      ASSERT_EQ(filter.mOutL, outL);
      ASSERT_EQ(filter.mOutR, outR);
    }
  }
}

struct GainCase
{
  float fs;
  float corner;
};
const GainCase kGainCases[] = {
    {44100.0f, 80.0f}, {44100.0f, 1000.0f}, {48000.0f, 8000.0f}, {96000.0f, 4000.0f}};

// Peak magnitude of the settled response to a constant or to an alternating (half the sample rate) input.
template <typename Filter> float SettledGain(const GainCase& c, bool atNyquist)
{
  Filter filter;
  filter.ResetFilter(c.fs, kQ, c.corner);
  float peak = 0.0f;
  for (int i = 0; i < 200000; ++i)
  {
    const float x = atNyquist && (i % 2 != 0) ? -1.0f : 1.0f;
    float outL = 0.0f;
    float outR = 0.0f;
    filter.Process2(x, x, outL, outR);
    EXPECT_EQ(outL, outR);
    if (i >= 199000) peak = std::max(peak, std::fabs(outL));
  }
  return peak;
}

// Single-precision coefficients and state leave a low corner's settled DC gain a few 1e-4 off unity (80 Hz
// at 44100 Hz settles near 0.9996); the bands are formed by subtraction, so this never shows in the sum.
TYPED_TEST(CrossoverFilterTest, GainAtDcAndAtHalfTheSampleRate)
{
  const float dcGain = kIsLowpass<TypeParam> ? 1.0f : 0.0f;
  for (const GainCase& c : kGainCases)
  {
    SCOPED_TRACE(::testing::Message() << c.fs << " Hz, corner " << c.corner);
    EXPECT_NEAR(SettledGain<TypeParam>(c, false), dcGain, 1e-3f);
    EXPECT_NEAR(SettledGain<TypeParam>(c, true), 1.0f - dcGain, 1e-3f);
  }
}

TYPED_TEST(CrossoverFilterTest, Process2WithMatchesProcess2AndLeavesTheDesignAlone)
{
  TypeParam designed;
  TypeParam other;
  designed.ResetFilter(44100.0f, kQ, 500.0f);
  other.ResetFilter(48000.0f, kQ, 6000.0f);
  const Design9 otherDesign = DesignOf(other);
  const BiquadCoefs coefs = designed.Coefs();
  std::uint32_t seed = 11;
  for (int i = 0; i < 256; ++i)
  {
    const float l = RandomSample(seed);
    const float r = RandomSample(seed);
    float expectedL = 0.0f;
    float expectedR = 0.0f;
    designed.Process2(l, r, expectedL, expectedR);
    float actualL = 0.0f;
    float actualR = 0.0f;
    other.Process2With(coefs, l, r, actualL, actualR);
    ASSERT_EQ(actualL, expectedL) << "sample " << i;
    ASSERT_EQ(actualR, expectedR) << "sample " << i;
  }
  EXPECT_EQ(StateOf(other), StateOf(designed));
  ExpectSameBits(DesignOf(other), otherDesign);
}

// Corners at or beyond half the sample rate, corners so close below it that single precision puts a pole on
// or outside the unit circle, and rates that make w infinite or not a number.
TYPED_TEST(CrossoverFilterTest, OutOfRangeCornerGivesAStableFilter)
{
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    float fs;
    float corner;
  };
  const Case cases[] = {{8000.0f, 8000.0f},
                        {11025.0f, 8000.0f},
                        {8000.0f, 4000.01f},
                        {16000.0f, 8000.0f},
                        {8000.0f, 3999.9f},
                        {11025.0f, LargestValidCorner(11025.0f)},
                        {16000.0f, LargestValidCorner(16000.0f)},
                        {0.0f, 1000.0f},
                        {0.0f, 0.0f},
                        {kNaN, 1000.0f}};
  TypeParam first;
  first.SetFilter(cases[0].fs, kQ, cases[0].corner);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.fs << " Hz, corner " << c.corner);
    TypeParam filter;
    filter.ResetFilter(c.fs, kQ, c.corner);
    EXPECT_LT(filter.mW, kPi);
    ExpectSameBits(DesignOf(filter), DesignOf(first));
    // Both poles inside the unit circle.
    EXPECT_LT(std::fabs(filter.mA2), 1.0f);
    EXPECT_LT(std::fabs(filter.mA1), 1.0f + filter.mA2);

    std::uint32_t seed = 5;
    float peak = 0.0f;
    float outL = 0.0f;
    float outR = 0.0f;
    for (int i = 0; i < 1000000; ++i)
    {
      filter.Process2(RandomSample(seed), 0.0f, outL, outR);
      peak = std::max(peak, std::fabs(outL));
    }
    EXPECT_LT(peak, 4.0f);
    for (int i = 0; i < 10000; ++i)
      filter.Process2(0.0f, 0.0f, outL, outR);
    EXPECT_LT(std::fabs(outL), 1e-6f);
  }
}

} // namespace
