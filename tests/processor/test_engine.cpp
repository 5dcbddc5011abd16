// The audio engine, driven through the parameters as a host would.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include <xmmintrin.h>

#include "ReferenceEngine.h"
#include "test_engine_harness.h"

namespace
{
using namespace engine_test;

constexpr int kBlock = 256;

// The output equals the input delayed by exactly the latency, up to the rounding of the band split and the
// mid/side round trip; the first latency samples are the silence of the cleared rings.
void ExpectDelayedCopy(const Stereo& in, const Stereo& out, int latency, float tolerance)
{
  for (size_t i = 0; i < out.size(); ++i)
  {
    const float expectedL = i < static_cast<size_t>(latency) ? 0.f : in.l[i - static_cast<size_t>(latency)];
    const float expectedR = i < static_cast<size_t>(latency) ? 0.f : in.r[i - static_cast<size_t>(latency)];
    ASSERT_NEAR(out.l[i], expectedL, tolerance) << "sample " << i;
    ASSERT_NEAR(out.r[i], expectedR, tolerance) << "sample " << i;
  }
}

/** A fresh instance with the side chain connected. */
Host WithSideChain(const std::vector<Setting>& settings)
{
  Host host(settings);
  host.ConnectSideChain(true);
  return host;
}

/** Both channels bit for bit, the first difference reported. */
void ExpectSameBits(const Stereo& out, const Stereo& expected)
{
  for (size_t i = 0; i < out.size(); ++i)
  {
    ASSERT_EQ(std::bit_cast<uint32_t>(out.l[i]), std::bit_cast<uint32_t>(expected.l[i])) << "sample " << i;
    ASSERT_EQ(std::bit_cast<uint32_t>(out.r[i]), std::bit_cast<uint32_t>(expected.r[i])) << "sample " << i;
  }
}

struct NeutralCase
{
  int numBands;
  double lmXover, mhXover, sampleRate;
};

class NeutralBands : public ::testing::TestWithParam<NeutralCase>
{
};

TEST_P(NeutralBands, GiveTheInputDelayedByTheLatencyAndDeltaSilence)
{
  const NeutralCase c = GetParam();
  const auto settings = With(Neutral(c.numBands), {{kLMXover, c.lmXover}, {kMHXover, c.mhXover}});
  const Stereo in = Noise(6000, 1);

  Host host(settings, c.sampleRate);
  ExpectDelayedCopy(in, host.Render(in, kBlock), host.Latency(), 2e-6f);

  Host delta(With(settings, {{kNormDelta, 1}}), c.sampleRate);
  const Stereo out = delta.Render(in, kBlock);
  for (size_t i = 0; i < out.size(); ++i)
  {
    ASSERT_NEAR(out.l[i], 0.f, 2e-6f) << i;
    ASSERT_NEAR(out.r[i], 0.f, 2e-6f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, NeutralBands,
                         ::testing::Values(NeutralCase{1, 300, 3000, 44100}, NeutralCase{2, 300, 3000, 44100},
                                           NeutralCase{3, 300, 3000, 44100}, NeutralCase{3, 80, 8000, 48000},
                                           NeutralCase{2, 4000, 160, 96000},
                                           NeutralCase{3, 1000, 2000, 192000}));

TEST(Engine, BypassGivesTheDrySignalDelayedWithNoTrim)
{
  // Everything that would change the sound is set; bypass ignores all of it.
  const Stereo in = Noise(3000, 2);
  Host host({{kLWidth, 200}, {kLTrim, 3}, {kIOTrim, -5}, {kNormDelta, 1}, {kMonoOut, 1}, {kBypass, 1}});
  const Stereo out = host.Render(in, kBlock);
  const size_t latency = static_cast<size_t>(host.Latency());
  ASSERT_EQ(latency, 500u);
  for (size_t i = 0; i < out.size(); ++i)
  {
    ASSERT_EQ(out.l[i], i < latency ? 0.f : in.l[i - latency]) << i;
    ASSERT_EQ(out.r[i], i < latency ? 0.f : in.r[i - latency]) << i;
  }
}

TEST(Engine, FirstLatencySamplesAfterAResetAreSilent)
{
  const Stereo in = Noise(1500, 3);
  for (const bool bypass : {false, true})
  {
    Host host({{kBypass, bypass ? 1 : 0}}, 96000);
    host.Render(in, kBlock);
    host.plug().SetupProcessing(96000, 4096); // a second reset clears what the first render left
    const Stereo out = host.Render(in, kBlock);
    for (int i = 0; i < host.Latency(); ++i)
      ASSERT_TRUE(out.l[i] == 0.f && out.r[i] == 0.f) << i;
    EXPECT_NE(out.l[static_cast<size_t>(host.Latency())], 0.f);
  }
}

TEST(Engine, BassMonoGate)
{
  struct Case
  {
    float l, r;
    bool statesZero;
  };
  // Both magnitudes below 1e-6: the states are zeroed; one channel above it: the one-pole runs.
  for (const Case c : {Case{5e-7f, -9e-7f, true}, Case{5e-7f, 2e-6f, false}, Case{-3e-6f, 1e-9f, false}})
  {
    Host host;
    host.Render(Constant(64, 0.25f, -0.5f), kBlock); // leaves non-zero states behind
    ASSERT_NE(host.plug().mBassMonoState[0], 0.f);
    host.Render(Constant(1, c.l, c.r), 1);
    EXPECT_EQ(host.plug().mBassMonoState[0] == 0.f && host.plug().mBassMonoState[1] == 0.f, c.statesZero)
        << c.l << " " << c.r;
  }

  // A mono input from a cleared state: equal states, so no side is taken out and the dry path is unchanged.
  Host mono({{kLLimiter, 1}, {kBandMode, 2}});
  const Stereo in = Noise(2000, 4);
  const Stereo monoIn{in.l, in.l};
  const Stereo out = mono.Render(monoIn, kBlock);
  EXPECT_EQ(mono.plug().mBassMonoState[0], mono.plug().mBassMonoState[1]);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out.l[i], out.r[i]) << i;
}

// Soloing a band outputs exactly that band; solo sums are the float sums of those outputs in the order
// high, mid, low (3 bands) or low, mid (2 bands), and the solos that the band count ignores change nothing.
TEST(Engine, SoloSumsByBandCount)
{
  const Stereo in = Noise(3000, 5);
  const auto render = [&](int numBands, bool l, bool m, bool h)
  {
    Host host(
        {{kBandMode, 3 - numBands}, {kLWidth, 150}, {kHWidth, 40}, {kLSolo, l}, {kMSolo, m}, {kHSolo, h}});
    return host.Render(in, kBlock);
  };
  const auto expectSame = [](const Stereo& a, const Stereo& b, const char* what)
  {
    for (size_t i = 0; i < a.size(); ++i)
    {
      ASSERT_EQ(std::bit_cast<uint32_t>(a.l[i]), std::bit_cast<uint32_t>(b.l[i])) << what << " " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(a.r[i]), std::bit_cast<uint32_t>(b.r[i])) << what << " " << i;
    }
  };
  const auto sum = [](std::initializer_list<const Stereo*> parts)
  {
    Stereo s = **parts.begin();
    for (auto it = parts.begin() + 1; it != parts.end(); ++it)
      for (size_t i = 0; i < s.size(); ++i)
      {
        s.l[i] = s.l[i] + (*it)->l[i];
        s.r[i] = s.r[i] + (*it)->r[i];
      }
    return s;
  };

  const Stereo low3 = render(3, true, false, false), mid3 = render(3, false, true, false);
  const Stereo high3 = render(3, false, false, true);
  expectSame(render(3, true, false, true), sum({&high3, &low3}), "3 bands L+H");
  expectSame(render(3, true, true, false), sum({&mid3, &low3}), "3 bands L+M");
  expectSame(render(3, false, false, false), sum({&high3, &mid3, &low3}), "3 bands none");
  expectSame(render(3, true, true, true), sum({&high3, &mid3, &low3}), "3 bands all");

  const Stereo low2 = render(2, true, false, false), mid2 = render(2, false, true, false);
  expectSame(render(2, true, true, false), sum({&low2, &mid2}), "2 bands L+M");
  expectSame(render(2, false, false, false), sum({&mid2, &low2}), "2 bands none");
  expectSame(render(2, false, false, true), render(2, false, false, false), "2 bands H-Solo");
  expectSame(render(2, false, true, true), mid2, "2 bands M+H");

  const Stereo one = render(1, false, false, false);
  expectSame(render(1, true, true, false), one, "1 band L+M");
  expectSame(render(1, false, false, true), one, "1 band H");
}

TEST(Engine, MonoOutWithAndWithoutDelta)
{
  const Stereo in = Noise(2000, 6);
  const std::vector<Setting> base = {{kLWidth, 180}, {kMWidth, 30}, {kHWidth, 120}};

  Host mono(With(base, {{kMonoOut, 1}}));
  const Stereo monoOut = mono.Render(in, kBlock);
  for (size_t i = 0; i < monoOut.size(); ++i)
    ASSERT_EQ(monoOut.l[i], monoOut.r[i]) << i;

  // The mono sum is taken of the difference, not the difference of the mono sum.
  Host delta(With(base, {{kNormDelta, 1}}));
  const Stereo deltaOut = delta.Render(in, kBlock);
  Host monoDelta(With(base, {{kNormDelta, 1}, {kMonoOut, 1}}));
  const Stereo monoDeltaOut = monoDelta.Render(in, kBlock);
  for (size_t i = 0; i < monoDeltaOut.size(); ++i)
  {
    const float expected = (deltaOut.l[i] + deltaOut.r[i]) * 0.5f;
    ASSERT_EQ(monoDeltaOut.l[i], expected) << i;
    ASSERT_EQ(monoDeltaOut.r[i], expected) << i;
  }
}

TEST(Engine, CorrelationSettles)
{
  const Stereo noise = Noise(44100, 7);
  struct Case
  {
    const char* name;
    Stereo in;
    float low, high;
  };
  const Case cases[] = {
      {"silence", Constant(44100, 0.f, 0.f), 0.f, 0.f},
      {"identical", Stereo{noise.l, noise.l}, 0.99f, 1.f},
      {"opposite", Stereo{noise.l, std::vector<float>(noise.l.size())}, -1.f, -0.99f},
  };
  for (Case c : cases)
  {
    if (std::string_view(c.name) == "opposite")
      for (size_t i = 0; i < c.in.size(); ++i)
        c.in.r[i] = -c.in.l[i];
    // From the input, so the limiters and the width stages do not shape what the meter sees.
    Host host({{kCorrMeterSource, 1}});
    host.Render(c.in, kBlock);
    const float correlation = host.plug().mMeters.mCorrelation.load();
    EXPECT_GE(correlation, c.low) << c.name;
    EXPECT_LE(correlation, c.high) << c.name;
    EXPECT_LT(std::fabs(correlation), 1.f) << c.name;
  }
}

TEST(Engine, EmptyBlockTouchesNoStateAndPublishesMeters)
{
  Host host({{kLWidth, 200}});
  host.Render(Noise(3000, 8, 0.9f), kBlock); // wide enough for the limiter to act
  Quorvale& q = host.plug();
  ASSERT_LT(host.MinGain(0), 1.f);
  q.mMeters.mReady = false;

  const int32_t indices[] = {q.mDryIndex, q.mWindowIndex, q.mWriteIndex};
  const float states[] = {q.mCorrSumLevel, q.mCorrDiffLevel, q.mBassMonoState[0], q.mGainState1[0],
                          q.mMeanS[0]};
  const float correlation = q.mMeters.mCorrelation.load();

  double* none[4] = {nullptr, nullptr, nullptr, nullptr};
  q.Process(none, none, 0);

  EXPECT_EQ(q.mDryIndex, indices[0]);
  EXPECT_EQ(q.mWindowIndex, indices[1]);
  EXPECT_EQ(q.mWriteIndex, indices[2]);
  const float after[] = {q.mCorrSumLevel, q.mCorrDiffLevel, q.mBassMonoState[0], q.mGainState1[0],
                         q.mMeanS[0]};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(after[i], states[i]) << i;
  for (int b = 0; b < 3; ++b)
    EXPECT_EQ(host.MinGain(b), 1.f) << b;
  EXPECT_EQ(q.mMeters.mCorrelation.load(), correlation);
  EXPECT_TRUE(q.mMeters.mReady.load());
}

TEST(Engine, UnconnectedSideChainIsTheMainInput)
{
  const Stereo in = Noise(4000, 9, 0.8f);
  const std::vector<Setting> settings = {{kExtSC, 1}, {kLWidth, 190}, {kMWidth, 160}};

  Host unconnected(settings);
  unconnected.ConnectSideChain(false);
  const Stereo a = unconnected.Render(in, kBlock);

  Host connected(settings);
  connected.ConnectSideChain(true);
  const Stereo b = connected.Render(in, kBlock, &in);

  ASSERT_LT(connected.MinGain(0), 1.f); // the side chain did drive the limiter
  for (size_t i = 0; i < a.size(); ++i)
  {
    ASSERT_EQ(a.l[i], b.l[i]) << i;
    ASSERT_EQ(a.r[i], b.r[i]) << i;
  }

  // And a connected side chain of its own does make a difference.
  Host other(settings);
  other.ConnectSideChain(true);
  const Stereo sc = Noise(4000, 10, 0.8f);
  EXPECT_NE(other.Render(in, kBlock, &sc).l, a.l);
}

TEST(Engine, BlockSizeDoesNotChangeTheOutput)
{
  const Stereo in = Noise(12000, 11, 0.9f);
  const Stereo sc = Noise(12000, 12, 0.9f);
  const std::vector<std::vector<Setting>> modes = {
      {{kLWidth, 200}, {kMWidth, 170}, {kHWidth, 20}, {kBassMonoFreq, 200}},
      {{kBandMode, 1}, {kAdvanced, 1}, {kLRatio, 3}, {kMOffset, -6}, {kLRelease, 0.1}, {kCorrMeterSource, 1}},
      {{kExtSC, 1}, {kMWidth, 200}, {kHOffset, 9}},
  };
  for (size_t m = 0; m < modes.size(); ++m)
  {
    Host one(modes[m]), big(modes[m]);
    one.ConnectSideChain(true);
    big.ConnectSideChain(true);
    const Stereo a = one.Render(in, 1, &sc);
    const Stereo b = big.Render(in, 4096, &sc);
    for (size_t i = 0; i < a.size(); ++i)
    {
      ASSERT_EQ(std::bit_cast<uint32_t>(a.l[i]), std::bit_cast<uint32_t>(b.l[i])) << "mode " << m << " " << i;
      ASSERT_EQ(std::bit_cast<uint32_t>(a.r[i]), std::bit_cast<uint32_t>(b.r[i])) << "mode " << m << " " << i;
    }
    EXPECT_EQ(one.plug().mMeters.mCorrelation.load(), big.plug().mMeters.mCorrelation.load()) << m;
    EXPECT_EQ(one.plug().mGainState2[1], big.plug().mGainState2[1]) << m;
  }
}

TEST(Engine, OutputStaysFiniteForExtremeInputs)
{
  const float huge = 1e30f, tiny = 1e-40f; // beyond any level and below the normal range
  Stereo in = Noise(4000, 13, 1.f);
  for (size_t i = 0; i < 400; ++i)
    in.l[i] = in.r[i] = 0.f;
  for (size_t i = 400; i < 800; ++i)
    in.l[i] = in.r[i] = tiny;
  for (size_t i = 800; i < 1200; ++i)
    in.l[i] = -(in.r[i] = huge);
  for (size_t i = 1200; i < 1600; ++i)
    in.l[i] = in.r[i] = huge;
  const std::vector<std::vector<Setting>> modes = {
      {{kLWidth, 200}, {kMWidth, 0}, {kLTrim, 3}, {kIOTrim, 5}},
      {{kAdvanced, 1}, {kLOffset, 15}, {kMOffset, -10}, {kLRatio, 1}, {kMonoOut, 1}, {kNormDelta, 1}},
      {{kExtSC, 1}, {kBandMode, 2}, {kLOffset, -10}},
  };
  for (size_t m = 0; m < modes.size(); ++m)
  {
    Host host(modes[m]);
    const Stereo out = host.Render(in, kBlock);
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << "mode " << m << " " << i;
    EXPECT_TRUE(std::isfinite(host.plug().mMeters.mCorrelation.load())) << m;
  }
}

TEST(Engine, NonFiniteInputIsTakenAsSilence)
{
  // A NaN or an infinity in the main input or the side chain gives exactly what silence in its place gives:
  // nothing of it lingers in the filters, rings or running means.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Stereo in = Noise(5000, 15);
  const Stereo sideChain = Noise(5000, 16);
  const std::vector<std::vector<Setting>> modes = {
      {{kBandMode, 2}},
      {{kBandMode, 1}, {kLWidth, 180}, {kAdvanced, 1}, {kLOffset, 6}},
      {{kExtSC, 1}, {kNormDelta, 1}},
      {{kExtSC, 1}, {kAdvanced, 1}, {kCorrMeterSource, 1}},
  };
  for (size_t m = 0; m < modes.size(); ++m)
  {
    Stereo bad = in, badSC = sideChain, silent = in, silentSC = sideChain;
    for (const size_t i : {700u, 701u, 2300u})
    {
      bad.l[i] = nan;
      bad.r[i] = i == 701 ? -inf : inf;
      badSC.l[i + 5] = -inf;
      badSC.r[i + 9] = nan;
      silent.l[i] = silent.r[i] = silentSC.l[i + 5] = silentSC.r[i + 9] = 0.f;
    }
    Host a = WithSideChain(modes[m]), b = WithSideChain(modes[m]);
    SCOPED_TRACE(testing::Message() << "mode " << m);
    ExpectSameBits(a.Render(bad, kBlock, &badSC), b.Render(silent, kBlock, &silentSC));
    EXPECT_TRUE(std::isfinite(a.plug().mMeters.mCorrelation.load())) << m;
    EXPECT_EQ(a.plug().mMeters.mCorrelation.load(), b.plug().mMeters.mCorrelation.load()) << m;
  }
}

TEST(Engine, SamplesBeyondTheLargestLevelAreTakenAsSilence)
{
  // Finite samples far beyond any level, up to the float maximum, would overflow the mid/side sums and leave
  // infinities in every ring and running mean. A frame holding them in the main input and in the side chain
  // gives exactly what silence in their place gives; once the look-ahead window and the filters' and
  // limiters' memory have passed, the output is close to that of the untouched signal again.
  struct Frame
  {
    float l, r;
  };
  const float max = std::numeric_limits<float>::max();
  const float aboveLargest = std::nextafter(1e30f, max);
  const Frame frames[] = {{3e38f, -3e38f}, {max, -max},           {-max, max},
                          {max, max},      {aboveLargest, 0.25f}, {-0.5f, -aboveLargest}};
  const auto silenced = [](float x) { return std::fabs(x) <= 1e30f ? x : 0.f; };
  const std::vector<std::vector<Setting>> modes = {
      {},
      {{kBandMode, 1}, {kLWidth, 200}, {kMWidth, 200}, {kLRelease, 0}},
      {{kBandMode, 2}, {kAdvanced, 1}, {kLOffset, 6}, {kLTrim, 3}, {kIOTrim, 5}},
      {{kExtSC, 1}, {kNormDelta, 1}, {kMonoOut, 1}},
      {{kExtSC, 1}, {kAdvanced, 1}, {kCorrMeterSource, 1}, {kHOffset, -10}},
  };
  constexpr size_t kLength = 40000, kMainAt = 1000, kSideAt = 1003, kSettled = 30000;
  const Stereo in = Noise(kLength, 17);
  const Stereo sideChain = Noise(kLength, 18);
  for (size_t m = 0; m < modes.size(); ++m)
  {
    const Stereo untouched = WithSideChain(modes[m]).Render(in, kBlock, &sideChain);
    for (const Frame frame : frames)
    {
      SCOPED_TRACE(testing::Message() << "mode " << m << ", frame " << frame.l << " " << frame.r);
      Stereo bad = in, badSC = sideChain, silent = in, silentSC = sideChain;
      bad.l[kMainAt] = badSC.l[kSideAt] = frame.l;
      bad.r[kMainAt] = badSC.r[kSideAt] = frame.r;
      silent.l[kMainAt] = silentSC.l[kSideAt] = silenced(frame.l);
      silent.r[kMainAt] = silentSC.r[kSideAt] = silenced(frame.r);
      Host a = WithSideChain(modes[m]), b = WithSideChain(modes[m]);
      const Stereo out = a.Render(bad, kBlock, &badSC);
      ExpectSameBits(out, b.Render(silent, kBlock, &silentSC));
      for (size_t i = 0; i < out.size(); ++i)
      {
        ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << i;
        if (i >= kSettled)
        {
          ASSERT_NEAR(out.l[i], untouched.l[i], 1e-4f) << i;
          ASSERT_NEAR(out.r[i], untouched.r[i], 1e-4f) << i;
        }
      }
      EXPECT_EQ(a.plug().mMeters.mCorrelation.load(), b.plug().mMeters.mCorrelation.load());
    }
  }
}

TEST(Engine, LevelsUpToTheLargestKeepTheirBits)
{
  // Up to +600 dBFS the samples go in as the plain conversion gives them: the same bits as the plain sample
  // loop, and at that level no step on the way to the output overflows, with every gain at its largest.
  const std::vector<std::vector<Setting>> modes = {
      {{kLWidth, 200}, {kMWidth, 200}, {kHWidth, 200}, {kLTrim, 3}, {kMTrim, 3}, {kHTrim, 3}, {kIOTrim, 5}},
      {{kBandMode, 1}, {kLWidth, 0}, {kAdvanced, 1}, {kLOffset, 15}, {kMRatio, 10}, {kNormDelta, 1}},
      {{kBandMode, 2}, {kLWidth, 200}, {kIOTrim, 5}, {kMonoOut, 1}, {kLLimiter, 1}},
      {{kExtSC, 1}, {kLOffset, -10}, {kMWidth, 200}, {kHOffset, 15}, {kHTrim, 3}, {kIOTrim, 5}},
  };
  constexpr int kFrames = 12000;
  std::mt19937 rng(19);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  std::vector<double> in[4], out[2], expected[2];
  for (int i = 0; i < kFrames; ++i)
  {
    // Noise at 1e30, 1e25 and 1, then the largest level itself: opposite channels, then alternating.
    const int stretch = i / 2000;
    const float level = stretch == 0 ? 1e30f : stretch == 1 ? 1e25f : stretch == 2 ? 1.f : 1e30f;
    for (auto& channel : in)
      channel.push_back(level * unit(rng));
    if (stretch >= 3)
    {
      const float sign = stretch == 3 || i % 2 ? 1.f : -1.f;
      in[0].back() = in[2].back() = sign * 1e30f;
      in[1].back() = in[3].back() = -sign * 1e30f;
    }
  }
  for (int ch = 0; ch < 2; ++ch)
  {
    out[ch].resize(kFrames);
    expected[ch].resize(kFrames);
  }
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  double* expectedOutputs[2] = {expected[0].data(), expected[1].data()};
  for (size_t m = 0; m < modes.size(); ++m)
  {
    Host fast(modes[m]), plain(modes[m]);
    fast.ConnectSideChain(true);
    plain.ConnectSideChain(true);
    fast.plug().ProcessBlock(inputs, outputs, kFrames);
    ReferenceEngine::ProcessBlock(plain.plug(), inputs, expectedOutputs, kFrames);
    for (int i = 0; i < kFrames; ++i)
      for (int ch = 0; ch < 2; ++ch)
      {
        ASSERT_TRUE(std::isfinite(out[ch][i])) << "mode " << m << " " << i;
        ASSERT_EQ(std::bit_cast<uint64_t>(out[ch][i]), std::bit_cast<uint64_t>(expected[ch][i]))
            << "mode " << m << " " << i;
      }
  }
}

TEST(Engine, BlockGivesBackTheControlWordItFound)
{
  const unsigned original = _mm_getcsr();
  // Default, both denormal bits on with sticky exception flags (as Ardour runs its threads), each bit alone.
  for (const unsigned word : {0x1f80u, 0x9fe5u, 0x9f80u, 0x1fc0u})
  {
    Host host;
    _mm_setcsr(word);
    host.Render(Noise(100, 14), kBlock);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(original);
    // The low six bits are sticky exception flags that any arithmetic of the test may raise.
    EXPECT_EQ(after & ~0x3fu, word & ~0x3fu) << std::hex << word;
  }
}

} // namespace
