/*
 * Drives parameter moves through the reaction code and checks three outputs: the mirrors and
 * derived values, the edits reported to the host, and the per-parameter sends taken from the
 * instance. A full push is one send per parameter in index order, so a reaction that triggers
 * other reactions leaves several pushes back to back. Between a setup and the move under test,
 * each test drains pending host events and sends so that only the move itself is checked. Covers
 * the crossover spacing rule in three-band mode, the resets on going to one band, redesigns that
 * keep filter history, and restores that tell the host nothing.
 */
#include "test_reactions_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

using namespace reactions_test;

namespace
{

// Every mirror and derived value, to see that nothing moved.
std::vector<float> Observable(const Quorvale& p)
{
  // A snapshot of every mirror, switch (as 0 or 1), band count, per-band derived value and both
  // filter designs in a fixed order, so two snapshots are equal only if nothing observable moved.
  std::vector<float> v = {p.mLMXover,         p.mMHXover,        p.mLWidth,   p.mMWidth,       p.mHWidth,
                          p.mLRelease,        p.mMRelease,       p.mHRelease, p.mLRatio,       p.mMRatio,
                          p.mHRatio,          p.mLOffset,        p.mMOffset,  p.mHOffset,      p.mLTrim,
                          p.mMTrim,           p.mHTrim,          p.mIOTrim,   p.mBassMonoFreq, p.mIOTrimGain,
                          p.mBassMonoCoef[0], p.mBassMonoCoef[1]};
  for (bool b : {p.mLWidthOut, p.mMWidthOut, p.mHWidthOut, p.mLLimiterOut, p.mMLimiterOut, p.mHLimiterOut,
                 p.mLSolo, p.mMSolo, p.mHSolo, p.mBypass, p.mBassMonoOut, p.mCorrFromInput, p.mAdvanced,
                 p.mExtSC, p.mDelta, p.mMonoOut})
    v.push_back(b ? 1.f : 0.f);
  for (int32_t i : {p.mBandMode, p.mBandLink, p.mNumBands})
    v.push_back(static_cast<float>(i));
  for (int b = 0; b < 3; ++b)
    for (float f : {p.mReleaseCoef[b], p.mWidthFactor[b], p.mSideGain[b], p.mMidGain[b], p.mRatioExp[b],
                    p.mOffsetLevel[b], p.mTrimGain[b]})
      v.push_back(f);
  for (float f : DesignOf(*p.mLowpass))
    v.push_back(f);
  for (float f : DesignOf(*p.mHighpass))
    v.push_back(f);
  return v;
}

// The expected full push: each of the 37 parameters with its current normalised value, in index
// order.
std::vector<DelegateSend> PushOf(const Quorvale& plug)
{
  std::vector<DelegateSend> push;
  for (int i = 0; i < kNumParams; ++i)
    push.push_back({i, plug.GetParam(i)->GetNormalized()});
  return push;
}

struct DerivedCase
{
  const char* name;
  int param;
  double value;
  std::function<float(const Quorvale&)> read;
  float expected;
};

// Each case starts from a fresh initialised instance, moves one parameter and compares one derived
// value bit for bit. Ratio 10 gives an exponent of 1 − 1/10 = 0.9, and ratio 1 gives 0. Trim of 3
// dB gives 10^(3/20) = 10^0.15. Bass mono gives a = exp(−2π·f/44100) and 1 − a.
TEST(Reactions, MirrorsAndDerivedValues)
{
  const std::vector<DerivedCase> cases = {
      {"width 0 % side", kLWidth, 0., [](const Quorvale& p) { return p.mSideGain[0]; }, 0.f},
      {"width 0 % mid", kLWidth, 0., [](const Quorvale& p) { return p.mMidGain[0]; }, 1.1885f},
      {"width 0 % factor", kLWidth, 0., [](const Quorvale& p) { return p.mWidthFactor[0]; }, 0.f},
      {"width 100 % side", kMWidth, 100., [](const Quorvale& p) { return p.mSideGain[1]; }, 1.f},
      {"width 100 % mid", kMWidth, 100., [](const Quorvale& p) { return p.mMidGain[1]; }, 1.f},
      {"width 200 % side", kHWidth, 200., [](const Quorvale& p) { return p.mSideGain[2]; },
       powf(2.f, 0.74745f)},
      {"width 200 % mid", kHWidth, 200., [](const Quorvale& p) { return p.mMidGain[2]; },
       powf(1.1885f, -1.f)},
      {"width 200 % factor", kHWidth, 200., [](const Quorvale& p) { return p.mWidthFactor[2]; }, 2.f},
      {"release 0", kLRelease, 0., [](const Quorvale& p) { return p.mReleaseCoef[0]; }, 0.25f * 0.0001f},
      {"release 1", kHRelease, 1., [](const Quorvale& p) { return p.mReleaseCoef[2]; }, 4.f * 0.0001f},
      {"ratio 1", kMRatio, 1., [](const Quorvale& p) { return p.mRatioExp[1]; }, 0.f},
      {"ratio 10", kMRatio, 10., [](const Quorvale& p) { return p.mRatioExp[1]; }, 1.f - 1.f / 10.f},
      {"offset -10", kLOffset, -10., [](const Quorvale& p) { return p.mOffsetLevel[0]; }, -10.f * 0.0868589f},
      {"offset 15", kHOffset, 15., [](const Quorvale& p) { return p.mOffsetLevel[2]; }, 15.f * 0.0868589f},
      {"trim 3", kMTrim, 3., [](const Quorvale& p) { return p.mTrimGain[1]; }, exp10f(0.15f)},
      {"trim -3", kLTrim, -3., [](const Quorvale& p) { return p.mTrimGain[0]; }, exp10f(-0.15f)},
      {"IO trim 5", kIOTrim, 5., [](const Quorvale& p) { return p.mIOTrimGain; }, exp10f(0.25f)},
      {"bass mono a", kBassMonoFreq, 325., [](const Quorvale& p) { return p.mBassMonoCoef[1]; },
       expf((325.f * -6.28318f) / 44100.f)},
      {"bass mono 1 - a", kBassMonoFreq, 20., [](const Quorvale& p) { return p.mBassMonoCoef[0]; },
       1.f - expf((20.f * -6.28318f) / 44100.f)},
      {"trim mirror rounded to float", kHTrim, 0.1, [](const Quorvale& p) { return p.mHTrim; }, 0.1f},
      {"switch mirror", kMLimiter, 1., [](const Quorvale& p) { return p.mMLimiterOut ? 1.f : 0.f; }, 1.f},
      {"Output mirror", kMonoOut, 1., [](const Quorvale& p) { return p.mMonoOut ? 1.f : 0.f; }, 1.f},
  };
  for (const DerivedCase& c : cases)
  {
    auto plug = MakeInitialised();
    Move(*plug, c.param, c.value);
    // Compared through bit patterns, so even a last-bit difference or a sign of zero fails.
    EXPECT_EQ(Bits(c.read(*plug)), Bits(c.expected))
        << c.name << ": " << c.read(*plug) << " vs " << c.expected;
  }
  auto plug = MakeInitialised();
  Move(*plug, kHWidth, 200.);
  // The same mid gain is also checked against a plain reciprocal of 1.1885, to within 1e-7.
  EXPECT_NEAR(plug->mMidGain[2], 1.f / 1.1885f, 1e-7f);
}

TEST(Reactions, IndexOutsideTheTableOnlyPushes)
{
  // 37 is one past the last index and −1 is below the first; neither names a parameter.
  for (int idx : {37, -1})
  {
    auto plug = MakeInitialised();
    Move(*plug, kMWidth, 130.);
    // Drains what the setup move produced.
    plug->TakeDelegateSends();
    plug->TakeHostEvents();
    const auto before = Observable(*plug);

    // An unknown index changes nothing and edits nothing on the host, yet still sends a full push.
    plug->OnParamChange(idx, iplug::kUI, -1);
    EXPECT_EQ(Observable(*plug), before) << idx;
    EXPECT_EQ(plug->TakeDelegateSends(), PushOf(*plug)) << idx;
    EXPECT_TRUE(plug->TakeHostEvents().empty()) << idx;
  }
}

TEST(Reactions, BandModeUnchangedOnlyPushes)
{
  auto plug = MakeInitialised();
  const auto before = Observable(*plug);
  // Band mode 0 is already the default, so this only reports the edit and pushes; nothing derived
  // moves.
  Move(*plug, kBandMode, 0.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kBandMode});
  EXPECT_EQ(plug->TakeDelegateSends(), PushOf(*plug));
  EXPECT_EQ(Observable(*plug), before);
}

TEST(Reactions, OneBandResetsHSoloThenBandLink)
{
  auto plug = MakeInitialised();
  Move(*plug, kLSolo, 1.);
  Move(*plug, kMSolo, 1.);
  Move(*plug, kHSolo, 1.);
  Move(*plug, kBandLink, 2.);
  LayOutEditor(*plug);
  ASSERT_EQ(plug->mBandLink, 2);
  plug->TakeHostEvents();
  plug->TakeDelegateSends();

  Move(*plug, kBandMode, 2.); // "1-Band"

  const std::vector<std::pair<int, double>> edits = {{kBandMode, 1.}, {kHSolo, 0.}, {kBandLink, 0.}};
  EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), edits);
  const auto sends = plug->TakeDelegateSends();
  // 111 = 3 × 37, three full pushes in order. The first comes from the H-Solo reaction, with
  // BandLink still at "Ganged", whose normalised value is 1. The second comes from the BandLink
  // reaction, and the third from the band-mode reaction.
  ASSERT_EQ(sends.size(), 111u);
  // The H-Solo reaction pushes first, with "BandLink" still on "Ganged"; then the "BandLink" reaction; then
  // the outer one.
  EXPECT_EQ(sends[kHSolo].value, 0.);
  EXPECT_EQ(sends[kBandLink].value, 1.);
  EXPECT_EQ(sends[37 + kBandLink].value, 0.);
  EXPECT_EQ(std::vector<DelegateSend>(sends.begin() + 74, sends.end()), PushOf(*plug));
  EXPECT_EQ(plug->mNumBands, 1);
  EXPECT_FALSE(plug->mHSolo);
  EXPECT_TRUE(plug->mLSolo && plug->mMSolo);
  EXPECT_EQ(plug->mBandLink, 0);

  // Two bands reset nothing, and "BandLink" stays "Indepen" when the count goes up.
  Move(*plug, kHSolo, 1.);
  plug->TakeHostEvents();
  Move(*plug, kBandMode, 1.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kBandMode});
  EXPECT_TRUE(plug->mHSolo);
  EXPECT_EQ(Value(*plug, kBandLink), 0.);
}

struct CrossoverCase
{
  const char* name;
  int bandMode;                              // set first
  std::vector<std::pair<int, double>> setup; // then these moves
  std::pair<int, double> move;               // the move under test
  std::vector<std::pair<int, double>> sends; // plain values the host is told of, the move included
  float lm, mh;                              // both members and both designs afterwards
};

// In three-band mode the high crossover is kept at least twice the low one. Raising the low one to
// 2000 pushes the high one to 4000. Lowering the high one to 3001 pulls the low one to 1500.5,
// without rounding. 600 over 300 already holds, so nothing moves. With two bands nothing is
// enforced, and the rule is applied again on returning to three.
TEST(Reactions, CrossoverRule)
{
  const std::vector<CrossoverCase> cases = {
      {"LMXovr up pushes MHXovr",
       0,
       {},
       {kLMXover, 2000.},
       {{kLMXover, 2000.}, {kMHXover, 4000.}},
       2000.f,
       4000.f},
      {"MHXovr down pulls LMXovr, unrounded",
       0,
       {{kLMXover, 2000.}},
       {kMHXover, 3001.},
       {{kMHXover, 3001.}, {kLMXover, 1500.5}},
       1500.5f,
       3001.f},
      {"two bands move freely", 1, {{kLMXover, 4000.}}, {kMHXover, 160.}, {{kMHXover, 160.}}, 4000.f, 160.f},
      {"back to three bands pushes MHXovr",
       1,
       {{kLMXover, 3000.}},
       {kBandMode, 0.},
       {{kBandMode, 0.}, {kMHXover, 6000.}},
       3000.f,
       6000.f},
      {"to one band moves no crossover",
       1,
       {{kLMXover, 4000.}, {kMHXover, 160.}},
       {kBandMode, 2.},
       {{kBandMode, 2.}},
       4000.f,
       160.f},
      {"MHXovr down within the rule", 0, {}, {kMHXover, 600.}, {{kMHXover, 600.}}, 300.f, 600.f},
  };
  for (const CrossoverCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto plug = MakeInitialised();
    Move(*plug, kBandMode, c.bandMode);
    for (const auto& [param, value] : c.setup)
      Move(*plug, param, value);
    // Drains the edits from the setup moves, so only the move under test is compared.
    plug->TakeHostEvents();

    Move(*plug, c.move.first, c.move.second);
    std::vector<std::pair<int, double>> expected;
    for (const auto& [param, value] : c.sends)
      expected.emplace_back(param, Norm(*plug, param, value));
    EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), expected);
    EXPECT_EQ(plug->mLMXover, c.lm);
    EXPECT_EQ(plug->mMHXover, c.mh);
    // Both designs must equal filters freshly designed at 44100 Hz for the final crossovers, even
    // when only one crossover moved.
    EXPECT_EQ(DesignOf(*plug->mLowpass), Designed<LowpassFilter2>(44100.f, c.lm));
    EXPECT_EQ(DesignOf(*plug->mHighpass), Designed<HighpassFilter2>(44100.f, c.mh));
  }
}

TEST(Reactions, CrossoverDesignsKeepFilterHistory)
{
  auto plug = MakeInitialised();
  // Runs at 48000 Hz, so the redesign must use the new rate.
  plug->SetupProcessing(48000., 512);
  plug->mLowpass->mY1L = 0.25f;
  plug->mHighpass->mX2R = -0.5f;
  // The low crossover at 2000 also pushes the high one to 4000, which the highpass design below
  // reflects.
  Move(*plug, kLMXover, 2000.); // re-designs both
  EXPECT_EQ(plug->mLowpass->mY1L, 0.25f);
  EXPECT_EQ(plug->mHighpass->mX2R, -0.5f);
  EXPECT_EQ(DesignOf(*plug->mHighpass), Designed<HighpassFilter2>(48000.f, 4000.f));
}

TEST(Reactions, RestoreKeepsTheRuleWithoutTellingTheHost)
{
  // The "LMXovr" reaction of a restore still sees the old "MHXovr": it raises the member, but the parameter
  // already holds the value, so nothing is sent.
  auto source = MakeInitialised();
  Move(*source, kMHXover, 8000.);
  Move(*source, kLMXover, 4000.);
  iplug::IByteChunk chunk;
  // The saved state has both crossovers above their defaults; restoring it applies the low
  // crossover while the instance still holds the old high one.
  ASSERT_TRUE(source->SaveState(chunk));

  auto plug = MakeInitialised();
  plug->RestoreState(chunk);
  // No edit reaches the host, yet both members and the highpass design end at the saved values.
  EXPECT_TRUE(PerformEdits(plug->TakeHostEvents()).empty());
  EXPECT_EQ(plug->mLMXover, 4000.f);
  EXPECT_EQ(plug->mMHXover, 8000.f);
  EXPECT_EQ(DesignOf(*plug->mHighpass), Designed<HighpassFilter2>(44100.f, 8000.f));
}

} // namespace
