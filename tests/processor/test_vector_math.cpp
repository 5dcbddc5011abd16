// The vector logarithm, exponential and powers against the C library, over every float input the engine can
// give them, in the engine's flush-to-zero and denormals-are-zero mode, for each set of vector functions
// this processor offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "DenormalModeScope.h"
#include "VectorMath.h"

namespace
{
bool Same(float a, float b)
{
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

constexpr int kBatch = 4096;

/** Every float whose bits lie in [first, last], a batch at a time (the last one partial): the function's
 * output for each against the library's. Returns how many differ. */
template <typename Vector, typename Library>
uint64_t CountMismatches(uint32_t first, uint32_t last, Vector vector, Library library)
{
  uint64_t mismatches = 0;
  std::vector<float> in(kBatch), out(kBatch), out2(kBatch);
  for (uint64_t bits = first; bits <= last; bits += kBatch)
  {
    const int count = static_cast<int>(std::min<uint64_t>(kBatch, last - bits + 1));
    for (int i = 0; i < count; ++i)
      in[i] = std::bit_cast<float>(static_cast<uint32_t>(bits + i));
    vector(in.data(), out.data(), out2.data(), count);
    for (int i = 0; i < count; ++i)
      mismatches += !library(in[i], out[i], out2[i]);
  }
  return mismatches;
}

struct FunctionSet
{
  const char* name;
  const vector_math::MathFunctions* (*get)();
};

void PrintTo(const FunctionSet& set, std::ostream* os)
{
  *os << set.name;
}

class VectorMath : public ::testing::TestWithParam<FunctionSet>
{
protected:
  void SetUp() override
  {
    if (!GetParam().get()) GTEST_SKIP() << "not offered on this processor";
  }
  const vector_math::MathFunctions& f() const { return *GetParam().get(); }
  const DenormalModeScope mDenormalMode;
};

TEST_P(VectorMath, LogEqualsTheLibraryFromTheDetectorFloorUp)
{
  const auto logs = f().mLogs;
  EXPECT_EQ(CountMismatches(
                std::bit_cast<uint32_t>(1e-6f), 0x7fc00000u,
                [logs](const float* in, float* out, float*, int count) { logs(in, out, count); },
                [](float x, float out, float) { return Same(out, std::log(x)); }),
            0u);
}

TEST_P(VectorMath, Log10EqualsTheLibraryFromTheCorrelationFloorUp)
{
  const auto log10s = f().mLog10s;
  EXPECT_EQ(CountMismatches(
                std::bit_cast<uint32_t>(1e-5f), 0x7fc00000u,
                [log10s](const float* in, float* out, float*, int count) { log10s(in, out, count); },
                [](float x, float out, float) { return Same(out, std::log10(x)); }),
            0u);
}

// Beyond -128 the functions hand every lane to the library.
TEST_P(VectorMath, ExpEqualsTheLibraryForEveryNegativeInputUpToItsOwnLimits)
{
  const auto exps = f().mExps;
  EXPECT_EQ(CountMismatches(
                0x80000000u, std::bit_cast<uint32_t>(-128.f),
                [exps](const float* in, float* out, float*, int count) { exps(in, out, count); },
                [](float x, float out, float) { return Same(out, std::exp(x)); }),
            0u);
}

TEST_P(VectorMath, SideAndMidPowersEqualTheLibraryForGainsFromATenthToOne)
{
  const auto powers = f().mSideMidPowers;
  EXPECT_EQ(CountMismatches(
                std::bit_cast<uint32_t>(0.1f), std::bit_cast<uint32_t>(1.f),
                [powers](const float* in, float* side, float* mid, int count)
                { powers(in, side, mid, count); },
                [](float x, float side, float mid)
                { return Same(side, std::pow(x, 0.67f)) && Same(mid, std::pow(x, -0.33f)); }),
            0u);
}

// Every 16th float from 0 to 1 as the gain for a spread of ratio exponents, and random pairs besides. The
// steps are those of the side and mid powers, which are proved over every gain.
TEST_P(VectorMath, PowEqualsTheLibraryForGainsAndRatioExponents)
{
  uint64_t mismatches = 0;
  std::vector<float> x, y, out(kBatch);
  const auto check = [&]
  {
    f().mPows(x.data(), y.data(), out.data(), static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
      mismatches += !Same(out[i], std::pow(x[i], y[i]));
    x.clear();
    y.clear();
  };
  for (const float ratio : {1.01f, 2.f, 3.33f, 10.f})
  {
    const float exponent = 1.f - 1.f / ratio;
    for (uint32_t bits = 0; bits <= std::bit_cast<uint32_t>(1.f); bits += 16)
    {
      x.push_back(std::bit_cast<float>(bits));
      y.push_back(exponent);
      if (x.size() == kBatch) check();
    }
    check();
  }
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> gainBits(0u, std::bit_cast<uint32_t>(1.f));
  std::uniform_real_distribution<float> exponents(0.f, 0.9f);
  for (int n = 0; n < 40'000'000; ++n)
  {
    x.push_back(std::bit_cast<float>(gainBits(rng)));
    y.push_back(exponents(rng));
    if (x.size() == kBatch) check();
  }
  check();
  EXPECT_EQ(mismatches, 0u);
}

// Arrays of every length up to a few groups, so that partial groups take their own path.
TEST_P(VectorMath, ArraysOfAnyLengthGiveTheLibrarysBits)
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
    f().mLogs(x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::log(x[i]))) << count;
    f().mLog10s(x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::log10(x[i]))) << count;
    f().mExps(y, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::exp(y[i]))) << count;
    f().mPows(x, x, out, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::pow(x[i], x[i]))) << count;
    f().mSideMidPowers(x, out, out2, count);
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(Same(out[i], std::pow(x[i], 0.67f)) && Same(out2[i], std::pow(x[i], -0.33f))) << count;
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, VectorMath,
                         ::testing::Values(FunctionSet{"Avx2", &vector_math::Avx2Functions},
                                           FunctionSet{"Avx512", &vector_math::Avx512Functions}),
                         [](const ::testing::TestParamInfo<FunctionSet>& info) { return info.param.name; });
} // namespace
