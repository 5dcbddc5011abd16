#include "test_reactions_support.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace reactions_test;

namespace
{

// Offsets of 4, -2 and 10 dB, at 48 kHz, with filter history and something in the rings.
std::unique_ptr<Quorvale> MakeWithOffsets(const char* host = "")
{
  auto plug = MakeInitialised(host);
  plug->SetupProcessing(48000., 256);
  Move(*plug, kLOffset, 4.);
  Move(*plug, kMOffset, -2.);
  Move(*plug, kHOffset, 10.);
  Move(*plug, kLMXover, 500.);
  plug->mLowpass->mY1L = 0.25f;
  plug->mBandWindow[7][3] = 1.f;
  plug->TakeHostEvents();
  plug->TakeDelegateSends();
  return plug;
}

float Doubled(float dB)
{
  const float level = dB * 0.0868589f;
  return level + level;
}

TEST(ExtSC, OnSwitchesAdvancedOnClearsAndDoublesTheOffsets)
{
  auto plug = MakeWithOffsets();
  ASSERT_FALSE(plug->mAdvanced);

  Move(*plug, kExtSC, 1.);
  const std::vector<std::pair<int, double>> edits = {{kExtSC, 1.}, {kAdvanced, 1.}};
  EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), edits);
  EXPECT_TRUE(plug->mExtSC);
  EXPECT_TRUE(plug->mAdvanced);
  EXPECT_EQ(plug->mOffsetLevel[0], Doubled(4.f));
  EXPECT_EQ(plug->mOffsetLevel[1], Doubled(-2.f));
  EXPECT_EQ(plug->mOffsetLevel[2], Doubled(10.f));
  // "Advanced", three offsets and the outer reaction: five pushes.
  EXPECT_EQ(plug->TakeDelegateSends().size(), 5u * 37u);

  // Designs now; the rest of the clear is the audio thread's, before its next block.
  EXPECT_TRUE(plug->mClearRequested.load());
  EXPECT_EQ(DesignOf(*plug->mLowpass), Designed<LowpassFilter2>(48000.f, 500.f));
  EXPECT_EQ(DesignOf(*plug->mHighpass), Designed<HighpassFilter2>(48000.f, 3000.f));
  EXPECT_EQ(plug->mLowpass->mY1L, 0.25f);

  // Off again: cleared again, offsets single, "Advanced" stays on.
  plug->mClearRequested.store(false);
  Move(*plug, kExtSC, 0.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kExtSC});
  EXPECT_FALSE(plug->mExtSC);
  EXPECT_TRUE(plug->mAdvanced);
  EXPECT_EQ(plug->mOffsetLevel[0], 4.f * 0.0868589f);
  EXPECT_EQ(plug->mOffsetLevel[2], 10.f * 0.0868589f);
  EXPECT_TRUE(plug->mClearRequested.load());
}

TEST(ExtSC, OnWithAdvancedAlreadyOnSendsNothing)
{
  auto plug = MakeWithOffsets();
  Move(*plug, kAdvanced, 1.);
  plug->TakeHostEvents();
  Move(*plug, kExtSC, 1.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kExtSC});
  EXPECT_TRUE(plug->mExtSC);
}

TEST(ExtSC, ProToolsHoldsItOff)
{
  auto plug = MakeWithOffsets("ProTools");
  ASSERT_EQ(plug->GetHost(), iplug::kHostProTools);

  Move(*plug, kExtSC, 1.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kExtSC});
  EXPECT_FALSE(plug->mExtSC);
  EXPECT_EQ(Value(*plug, kExtSC), 1.);
  EXPECT_FALSE(plug->mAdvanced);
  EXPECT_EQ(plug->mOffsetLevel[0], 4.f * 0.0868589f);
  EXPECT_TRUE(plug->mClearRequested.load());
}

TEST(ExtSC, GangedOffsetsFollowTheLowBand)
{
  auto plug = MakeWithOffsets();
  Move(*plug, kBandLink, 2.);
  LayOutEditor(*plug);
  plug->TakeHostEvents();

  Move(*plug, kExtSC, 1.);
  // The "L-Offset" reaction passes its value to H, then M; the later M and H reactions find them equal.
  const std::vector<int> edited = {kExtSC, kAdvanced, kHOffset, kMOffset};
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), edited);
  for (int b = 0; b < 3; ++b)
    EXPECT_EQ(plug->mOffsetLevel[b], Doubled(4.f)) << b;
}

// The clear that the engine carries out before its next block gives exactly the output of clearing in place.
TEST(ExtSC, DeferredClearSoundsLikeAClearInPlace)
{
  constexpr int kFrames = 1500;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  std::vector<double> in[4];
  for (auto& channel : in)
    for (int i = 0; i < kFrames; ++i)
      channel.push_back(noise(random));
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};

  std::vector<double> out[2][2];
  for (int which = 0; which < 2; ++which)
  {
    auto plug = MakeWithOffsets();
    Move(*plug, kLWidth, 180.);
    for (auto& channel : out[which])
      channel.assign(kFrames, 0.);
    double* outputs[2] = {out[which][0].data(), out[which][1].data()};
    plug->Process(inputs, outputs, kFrames); // history in every ring, filter and limiter

    Move(*plug, kExtSC, 1.);
    if (which == 1) plug->ClearArrays(); // what clearing in place inside the reaction would have left
    plug->Process(inputs, outputs, kFrames);
    EXPECT_FALSE(plug->mClearRequested.load());
  }
  EXPECT_EQ(out[0][0], out[1][0]);
  EXPECT_EQ(out[0][1], out[1][1]);
  EXPECT_NE(out[0][0][kFrames - 1], 0.); // the comparison covers processed samples, not only silence
}

} // namespace
