// Hostile audio through the bundle: NaN, infinities, values beyond the float range, finite values up to the
// float maximum, ±1e30, subnormals, full-scale square waves and DC, in the main input and the side chain, at
// each latency's sample rate, in every band count and limiter mode. Samples that are no number or beyond
// ±1e30 count as silence: the output is bit for bit the output of the same input with silence in their place,
// so nothing of them stays in any ring or state; the loud and tiny ones up to that level give finite output.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "TestHost.h"

using namespace testhost;

namespace
{
constexpr int32 kBlock = 480;

struct Signal
{
  std::vector<double> l, r, scL, scR;
};

/** Noise with every kind of hostile stretch in it; the side chain has its own, at other times. */
Signal Hostile(size_t n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-0.4, 0.4);
  Signal s{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  for (size_t i = 0; i < n; ++i)
  {
    s.l[i] = dist(rng);
    s.r[i] = dist(rng);
    s.scL[i] = dist(rng);
    s.scR[i] = -s.scL[i];
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto fill = [](std::vector<double>& v, size_t from, size_t count, auto value)
  {
    for (size_t i = from; i < from + count && i < v.size(); ++i)
      v[i] = value(i);
  };
  fill(s.l, 1000, 3, [&](size_t) { return nan; });
  fill(s.r, 1001, 1, [&](size_t) { return inf; });
  fill(s.r, 1002, 40, [&](size_t) { return -inf; });
  fill(s.l, 1100, 7, [&](size_t) { return 1e39; }); // beyond the float range: infinite once converted
  fill(s.l, 1300, 1, [&](size_t) { return 3e38; }); // finite, but their sums overflow
  fill(s.r, 1300, 1, [&](size_t) { return -3e38; });
  fill(s.l, 1400, 2, [&](size_t) { return -static_cast<double>(FLT_MAX); });
  fill(s.r, 1401, 1, [&](size_t) { return static_cast<double>(FLT_MAX); });
  fill(s.r, 1450, 1, [&](size_t) { return 2e30; });
  fill(s.l, 1500, 64, [&](size_t i) { return i % 2 ? 1e30 : -1e30; });
  fill(s.r, 1500, 64, [&](size_t) { return 1e30; });
  fill(s.l, 2000, 2000, [&](size_t i) { return (i % 3 ? 1e-40 : -3e-42) * (i % 7); }); // float subnormals
  fill(s.r, 2000, 2000, [&](size_t i) { return i % 2 ? 1e-310 : DBL_MIN; });           // double subnormals
  fill(s.l, 5000, 3000, [&](size_t i) { return (i / 50) % 2 ? 1.0 : -1.0; });          // full-scale square
  fill(s.r, 5000, 3000, [&](size_t i) { return (i / 70) % 2 ? -1.0 : 1.0; });
  fill(s.l, 9000, 3000, [&](size_t) { return 1.0; }); // DC
  fill(s.r, 9000, 3000, [&](size_t) { return -0.5; });
  fill(s.scL, 1200, 5, [&](size_t) { return nan; });
  fill(s.scR, 3300, 2, [&](size_t) { return -inf; });
  fill(s.scL, 6000, 100, [&](size_t) { return 1e30; });
  fill(s.scR, 7000, 9, [&](size_t) { return 5e38; });
  fill(s.scL, 7100, 1, [&](size_t) { return static_cast<double>(FLT_MAX); });
  fill(s.scR, 7100, 1, [&](size_t) { return -static_cast<double>(FLT_MAX); });
  fill(s.scL, 7200, 1, [&](size_t) { return -3e38; });
  fill(s.scR, 7200, 1, [&](size_t) { return 3e38; });
  return s;
}

/** The same signal with silence where a sample is not a number or, in single precision, beyond ±1e30. */
Signal Mended(Signal s)
{
  for (auto* channel : {&s.l, &s.r, &s.scL, &s.scR})
    for (double& x : *channel)
      if (!(std::fabs(static_cast<float>(x)) <= 1e30f)) x = 0.0;
  return s;
}

struct Config
{
  double rate;
  int numBands;
  bool advanced;
  bool externalSideChain;
  int32 sampleSize;
};

std::vector<double> Render(const Config& c, const Signal& s)
{
  Plugin plug;
  plug.Initialize();
  if (c.externalSideChain) plug.component->activateBus(kAudio, kInput, 1, true);
  EXPECT_EQ(plug.Setup(c.rate, kBlock, c.sampleSize), kResultOk);
  ParameterChanges settings;
  settings.Add(0, (3 - c.numBands) / 2.0); // "#Bands"
  settings.Add(32, c.advanced ? 1.0 : 0.0);
  settings.Add(33, c.externalSideChain ? 1.0 : 0.0);
  settings.Add(4, 0.8);  // L-Width 160 %
  settings.Add(20, 0.7); // M-Offset
  std::vector<double> all, outL, outR;
  for (size_t from = 0; from + kBlock <= s.l.size(); from += kBlock)
  {
    const auto slice = [&](const std::vector<double>& v)
    {
      return std::vector<double>(v.begin() + static_cast<long>(from),
                                 v.begin() + static_cast<long>(from + kBlock));
    };
    const auto scL = slice(s.scL), scR = slice(s.scR);
    plug.Process(slice(s.l), slice(s.r), outL, outR, from == 0 ? &settings : nullptr, nullptr, &scL, &scR);
    all.insert(all.end(), outL.begin(), outL.end());
    all.insert(all.end(), outR.begin(), outR.end());
  }
  return all;
}
} // namespace

TEST(Vst3HostileAudio, NonFiniteAndOversizedSamplesCountAsSilenceAndExtremesStayFinite)
{
  std::vector<Config> configs;
  for (const double rate : {44100.0, 96000.0, 192000.0}) // latencies 500, 1000, 2000
    for (const int numBands : {1, 2, 3})
      for (const bool advanced : {false, true})
        for (const bool externalSideChain : {false, true})
          configs.push_back({rate, numBands, advanced, externalSideChain, kSample64});
  configs.push_back({48000.0, 3, true, true, kSample32});
  configs.push_back({48000.0, 2, false, false, kSample32});

  // Long enough for the last stretch to pass the widest window (4001 samples) twice over.
  const Signal hostile = Hostile(24000, 1);
  const Signal mended = Mended(hostile);
  for (const Config& c : configs)
  {
    const auto got = Render(c, hostile);
    const auto expected = Render(c, mended);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
      ASSERT_TRUE(std::isfinite(expected[i])) << c.rate << " Hz, " << c.numBands << " bands, " << i;
      ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(expected[i]))
          << c.rate << " Hz, " << c.numBands << " bands, advanced " << c.advanced << ", side chain "
          << c.externalSideChain << ", sample size " << c.sampleSize << ", at " << i;
    }
  }
}
