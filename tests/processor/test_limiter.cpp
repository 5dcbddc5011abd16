// The look-ahead side limiter: its gain laws on one step, and its behaviour in the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "Limiter.h"
#include "test_engine_harness.h"

namespace
{
using namespace engine_test;

// Means and stages set so that the step's gain is exp(G * 1.1512926) with G chosen for the wanted gain.
template <bool kAdvanced, bool kExtSC>
StereoPair StepAtGain(float wantedGain, StereoPair centre, float& gain, float ratioExp = 1.f)
{
  const float g = std::log(wantedGain) / 1.1512926f;
  LimiterBandState state{g, 0.f, 0.f, g};
  const LimiterBandSettings settings{1e-4f, ratioExp, 0.f, 5e-4f, 1.f / 1001.f, false};
  gain = 1.f;
  return LimiterStep<kAdvanced, kExtSC>(state, settings, DetectorSteps{0.f, 0.f}, centre, gain);
}

struct LawCase
{
  const char* name;
  float wantedGain;
  bool extSC;
  float (*sideFactor)(float gain);
  float (*midFactor)(float gain);
};

TEST(Limiter, GainLaws)
{
  const LawCase cases[] = {
      {"side chain", 0.5f, true, [](float g) { return g; }, [](float g) { return 2.f - g; }},
      {"above 0.1", 0.5f, false, [](float g) { return std::pow(g, 0.67f); },
       [](float g) { return std::pow(g, -0.33f); }},
      {"below 0.1", 0.05f, false, [](float g) { return g * 2.137962f; }, [](float) { return 2.137962f; }},
      {"side chain below 0.1", 0.05f, true, [](float g) { return g; }, [](float g) { return 2.f - g; }},
  };
  const StereoPair centre{0.3f, 0.1f}; // mid 0.4, side 0.2
  for (const LawCase& c : cases)
  {
    float gain = 0.f;
    const StereoPair out = c.extSC ? StepAtGain<false, true>(c.wantedGain, centre, gain)
                                   : StepAtGain<false, false>(c.wantedGain, centre, gain);
    ASSERT_NEAR(gain, c.wantedGain, 1e-6f) << c.name;
    EXPECT_NEAR(out.mL - out.mR, 0.2f * c.sideFactor(gain), 1e-6f) << c.name;
    EXPECT_NEAR(out.mL + out.mR, 0.4f * c.midFactor(gain), 1e-6f) << c.name;
  }

  // With the side chain at gain 0.5: side halved, mid times 1.5.
  float gain = 0.f;
  const StereoPair out = StepAtGain<true, true>(0.5f, centre, gain);
  EXPECT_NEAR(out.mL - out.mR, 0.1f, 1e-6f);
  EXPECT_NEAR(out.mL + out.mR, 0.6f, 1e-6f);

  // Either side of 0.1 the side/mid ratio changes by the gain itself.
  for (const float wanted : {0.1001f, 0.0999f})
  {
    const StereoPair o = StepAtGain<false, false>(wanted, centre, gain);
    EXPECT_NEAR(((o.mL - o.mR) / (o.mL + o.mR)) / 0.5f, gain, 1e-5f) << wanted;
  }
}

TEST(Limiter, ConstantSideWithSilentMidSettlesTo1e6OverTheSideLevel)
{
  const float v = 0.5f; // side magnitude |L - R|
  Host host({{kBandMode, 2}, {kBassMono, 1}});
  const Stereo out = host.Render(Constant(4000, v / 2, -v / 2), 256);
  EXPECT_NEAR(host.MinGain(0) / (1e-6f / v), 1.f, 1e-3f);
  EXPECT_EQ(out.l.back() + out.r.back(), 0.f);
  EXPECT_NEAR((out.l.back() - out.r.back()) / 2.137962e-6f, 1.f, 1e-3f);
}

TEST(Limiter, AdvancedRatioOneGivesUnityGain)
{
  Host host({{kBandMode, 2}, {kBassMono, 1}, {kAdvanced, 1}, {kLRatio, 1}});
  const Stereo in = Constant(3000, 0.25f, -0.25f);
  const Stereo out = host.Render(in, 256);
  EXPECT_LT(host.plug().mGainState1[0], -10.f); // the stages do see the excess
  EXPECT_EQ(host.MinGain(0), 1.f);
  EXPECT_EQ(out.l.back(), 0.25f);
  EXPECT_EQ(out.r.back(), -0.25f);
}

TEST(Limiter, OffsetMovesWhereLimitingBegins)
{
  struct Case
  {
    float l, r;
    double offsetDb;
    bool limits;
  };
  // Mid 0.5 over side 0.15: limited only when +15 dB of offset lifts the side mean above the mid mean.
  // Side 0.7 over mid 0.3: limited, unless -10 dB of offset takes the side mean back below the mid mean.
  const Case cases[] = {
      {0.325f, 0.175f, 0., false},
      {0.325f, 0.175f, 15., true},
      {0.5f, -0.2f, 0., true},
      {0.5f, -0.2f, -10., false},
  };
  for (const Case& c : cases)
  {
    Host host({{kBandMode, 2}, {kBassMono, 1}, {kAdvanced, 1}, {kLOffset, c.offsetDb}});
    host.Render(Constant(3000, c.l, c.r), 256);
    EXPECT_EQ(host.MinGain(0) < 1.f, c.limits) << c.l << " " << c.r << " " << c.offsetDb;
  }
}

TEST(Limiter, BurstLowersTheGainLatencySamplesBeforeItIsOutput)
{
  const size_t burstStart = 3000;
  Stereo in = Constant(5000, 0.f, 0.f);
  for (size_t i = burstStart; i < burstStart + 300; ++i)
  {
    in.l[i] = 0.9f;
    in.r[i] = -0.9f;
  }
  const std::vector<Setting> settings = {{kBandMode, 2}, {kBassMono, 1}};

  Host host(settings);
  const size_t latency = static_cast<size_t>(host.Latency());
  std::vector<float> gains;
  const Stereo out = host.Render(in, 1, nullptr, [&](size_t, size_t) { gains.push_back(host.MinGain(0)); });

  for (size_t i = 0; i < burstStart; ++i)
    ASSERT_EQ(gains[i], 1.f) << i;
  EXPECT_LT(gains[burstStart], 1.f);
  EXPECT_EQ(out.l[burstStart + latency - 1], 0.f);
  EXPECT_NE(out.l[burstStart + latency], 0.f);
  EXPECT_LT(out.l[burstStart + latency], 0.9f);

  // In one block, the meter shows the lowest gain any sample reached.
  Host whole(settings);
  whole.Render(in, 5000);
  EXPECT_EQ(whole.MinGain(0), *std::min_element(gains.begin(), gains.end()));
}

TEST(Limiter, OutKeepsTheMeterAtOneWhileTheStateRuns)
{
  Host host({{kBandMode, 2}, {kBassMono, 1}, {kLLimiter, 1}});
  const Stereo in = Constant(3000, 0.25f, -0.25f);
  const Stereo out = host.Render(in, 512);
  EXPECT_EQ(host.MinGain(0), 1.f);
  EXPECT_LT(host.plug().mGainState1[0], -10.f);
  EXPECT_EQ(out.l.back(), 0.25f);

  // Back to "Limit": the current gain applies from the next sample.
  host.Set(kLLimiter, 0);
  host.Render(Constant(1, 0.25f, -0.25f), 1);
  EXPECT_NEAR(host.MinGain(0) / (1e-6f / 0.5f), 1.f, 1e-3f);
}

} // namespace
