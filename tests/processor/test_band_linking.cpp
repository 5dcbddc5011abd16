/*
 * Checks how the band link mode spreads a move of one band's parameter to the other bands.
 * "Relative" shifts them by the same normalised amount and may refuse a move that would take a
 * band out of range; "Ganged" sets them equal. Each case sets the bands while unlinked, picks the
 * mode, lays out the editor and drains earlier host events and delegate sends. It then makes one
 * move and compares the parameters reported to the host, in order, and the family's three values.
 * Further tests cover restores, the switch to one band, when snapshots are taken and the values
 * sent back after a refusal.
 */
#include "test_reactions_support.h"

#include <gtest/gtest.h>

#include <array>

using namespace reactions_test;

namespace
{

// Item values of the band link parameter.
constexpr int kIndepen = 0, kRelative = 1, kGanged = 2;

using Moves = std::vector<std::pair<int, double>>;

/** Band count and values set while nothing links, then the link mode chosen and the editor laid out. */
std::unique_ptr<Quorvale> MakeLinked(int mode, int numBands, const Moves& setup)
{
  auto plug = MakeInitialised();
  // Band mode items run from three bands at 0 to one band at 2.
  Move(*plug, kBandMode, 3 - numBands);
  for (const auto& [param, value] : setup)
    Move(*plug, param, value);
  // The mode is chosen after the setup moves, so those moves are not spread to other bands.
  Move(*plug, kBandLink, mode);
  // The chosen link acts only once the editor has been laid out, as
  // RestoredGangedLinksOnlyOnceLaidOut shows.
  LayOutEditor(*plug);
  EXPECT_EQ(plug->mBandLink, mode);
  // Draining leaves each case to see only the events of its own move.
  plug->TakeHostEvents();
  plug->TakeDelegateSends();
  return plug;
}

struct LinkCase
{
  const char* name;
  int mode;
  int numBands;
  Moves setup;
  std::pair<int, double> move;
  std::vector<int> edited;     // parameters the host is told of, in order, the move included
  std::array<double, 3> after; // plain values of the moved family, L, M, H
};

void RunLinkCases(const std::vector<LinkCase>& cases)
{
  for (const LinkCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto plug = MakeLinked(c.mode, c.numBands, c.setup);
    Move(*plug, c.move.first, c.move.second);
    EXPECT_EQ(EditedParams(plug->TakeHostEvents()), c.edited);
    // Rounds the moved index down to the first of its family, assuming families of three
    // consecutive L, M, H parameters from kLWidth; kMWidth gives kLWidth.
    const int first = kLWidth + 3 * ((c.move.first - kLWidth) / 3);
    for (int b = 0; b < 3; ++b)
    {
      // One millionth of the range absorbs single-precision rounding in the linked values.
      const double tolerance = plug->GetParam(first + b)->GetRange() * 1e-6;
      EXPECT_NEAR(Value(*plug, first + b), c.after[b], tolerance) << "band " << b;
    }
    // The chosen mode is back after the sends.
    EXPECT_EQ(plug->mBandLink, c.mode);
  }
}

// Normalised 0.5, 0.75 and 0.25 on the width's 0 to 200 range.
const Moves kWidths100_150_50 = {{kLWidth, 100.}, {kMWidth, 150.}, {kHWidth, 50.}};

TEST(BandLinking, RelativeWidths)
{
  // M from 150 to 180 adds 0.15 normalised, so L goes from 0.5 to 0.65 (130) and H from 0.25 to
  // 0.4 (80). M to 40 would take L to -0.05 and is refused, which leaves two M edits: the move and
  // the value sent back.
  RunLinkCases({
      {"M to 180",
       kRelative,
       3,
       kWidths100_150_50,
       {kMWidth, 180.},
       {kMWidth, kLWidth, kHWidth},
       {130., 180., 80.}},
      {"M to 200",
       kRelative,
       3,
       kWidths100_150_50,
       {kMWidth, 200.},
       {kMWidth, kLWidth, kHWidth},
       {150., 200., 100.}},
      {"M to 40 refused",
       kRelative,
       3,
       kWidths100_150_50,
       {kMWidth, 40.},
       {kMWidth, kMWidth},
       {100., 150., 50.}},
      {"L to 200 refused",
       kRelative,
       3,
       kWidths100_150_50,
       {kLWidth, 200.},
       {kLWidth, kLWidth},
       {100., 150., 50.}},
      {"band at 0 %: M below its snapshot refused",
       kRelative,
       3,
       {{kLWidth, 0.}},
       {kMWidth, 90.},
       {kMWidth, kMWidth},
       {0., 100., 100.}},
      {"band at 0 %: H below its snapshot refused",
       kRelative,
       3,
       {{kLWidth, 0.}},
       {kHWidth, 99.},
       {kHWidth, kHWidth},
       {0., 100., 100.}},
      {"candidate exactly 1 accepted",
       kRelative,
       3,
       {{kLWidth, 0.}},
       {kMWidth, 200.},
       {kMWidth, kLWidth, kHWidth},
       {100., 200., 200.}},
      {"candidates exactly 0 accepted",
       kRelative,
       3,
       {{kLWidth, 50.}, {kHWidth, 50.}},
       {kMWidth, 50.},
       {kMWidth, kLWidth, kHWidth},
       {0., 50., 0.}},
      {"two bands: H out of range refuses L although not in use",
       kRelative,
       2,
       {{kHWidth, 180.}},
       {kLWidth, 140.},
       {kLWidth, kLWidth},
       {100., 100., 180.}},
      {"two bands: H changes alone",
       kRelative,
       2,
       {{kHWidth, 180.}},
       {kHWidth, 100.},
       {kHWidth},
       {100., 100., 100.}},
      {"one band: L passes nothing on",
       kRelative,
       1,
       kWidths100_150_50,
       {kLWidth, 120.},
       {kLWidth},
       {120., 150., 50.}},
  });
}

TEST(BandLinking, RelativeReleasesRatiosOffsets)
{
  const Moves releases = {{kLRelease, 0.25}, {kMRelease, 0.5}, {kHRelease, 0.75}};
  // Releases clamp instead: M to 0.9 adds 0.4, so L goes to 0.65 and H stops at 1 without the move
  // being refused.
  RunLinkCases({
      {"release M to 0.9: H stops at its maximum",
       kRelative,
       3,
       releases,
       {kMRelease, 0.9},
       {kMRelease, kLRelease, kHRelease},
       {0.65, 0.9, 1.}},
      {"release L to 0.5",
       kRelative,
       3,
       releases,
       {kLRelease, 0.5},
       {kLRelease, kHRelease, kMRelease},
       {0.5, 0.75, 1.}},
      {"ratio L to 4", kRelative, 3, {}, {kLRatio, 4.}, {kLRatio, kHRatio, kMRatio}, {4., 4., 4.}},
      {"offset H to 5 with two bands in use", kRelative, 2, {}, {kHOffset, 5.}, {kHOffset}, {0., 0., 5.}},
      {"offset M to -10",
       kRelative,
       3,
       {{kHOffset, 5.}},
       {kMOffset, -10.},
       {kMOffset, kLOffset, kHOffset},
       {-10., -10., -5.}},
  });

  // Back again: the band that stopped at its limit returns into the relation.
  auto plug = MakeLinked(kRelative, 3, releases);
  // Linked values come from the snapshot, so moving M back to 0.5 returns H to 0.75 although it
  // had been held at 1.
  Move(*plug, kMRelease, 0.9);
  Move(*plug, kMRelease, 0.5);
  EXPECT_NEAR(Value(*plug, kLRelease), 0.25, 1e-6);
  EXPECT_NEAR(Value(*plug, kHRelease), 0.75, 1e-6);
}

TEST(BandLinking, Ganged)
{
  const Moves differing = {{kLWidth, 100.}, {kMWidth, 150.}, {kHWidth, 50.}};
  // Ganged copies the moved value. For M the host hears H then L, for L it hears H then M, and for
  // H it hears M then L; a band already equal is not reported.
  RunLinkCases({
      {"three bands: M sets H, then L",
       kGanged,
       3,
       differing,
       {kMWidth, 130.},
       {kMWidth, kHWidth, kLWidth},
       {130., 130., 130.}},
      {"three bands: L sets H, then M",
       kGanged,
       3,
       {},
       {kLRatio, 2.},
       {kLRatio, kHRatio, kMRatio},
       {2., 2., 2.}},
      {"three bands: H sets M, then L",
       kGanged,
       3,
       {},
       {kHOffset, 3.},
       {kHOffset, kMOffset, kLOffset},
       {3., 3., 3.}},
      {"switch: H limiter sets M, then L",
       kGanged,
       3,
       {},
       {kHLimiter, 1.},
       {kHLimiter, kMLimiter, kLLimiter},
       {1., 1., 1.}},
      {"switch already equal is not sent",
       kGanged,
       3,
       {{kLWidthOut, 1.}},
       {kMWidthOut, 1.},
       {kMWidthOut, kHWidthOut},
       {1., 1., 1.}},
      {"two bands: H alone", kGanged, 2, differing, {kHWidth, 70.}, {kHWidth}, {100., 150., 70.}},
      {"two bands: M sets L only",
       kGanged,
       2,
       differing,
       {kMWidth, 70.},
       {kMWidth, kLWidth},
       {70., 70., 50.}},
      {"one band: nothing passed on", kGanged, 1, differing, {kLWidth, 70.}, {kLWidth}, {70., 150., 50.}},
      {"release equal on M is not sent",
       kGanged,
       3,
       {{kMRelease, 0.3}},
       {kLRelease, 0.3},
       {kLRelease, kHRelease},
       {0.3, 0.3, 0.3}},
  });

  // Choosing "Ganged" changes no band.
  auto plug = MakeLinked(kIndepen, 3, differing);
  // Choosing the mode reports only the link parameter itself.
  Move(*plug, kBandLink, kGanged);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kBandLink});
  EXPECT_EQ(plug->mBandLink, kGanged);
  EXPECT_EQ(Value(*plug, kMWidth), 150.);
}

TEST(BandLinking, UnlinkedFamilies)
{
  // Under Relative the width switch and the limiter move alone; under Ganged solo and trim do.
  RunLinkCases({
      {"switch under Relative", kRelative, 3, {}, {kLWidthOut, 1.}, {kLWidthOut}, {1., 0., 0.}},
      {"limiter under Relative", kRelative, 3, {}, {kMLimiter, 1.}, {kMLimiter}, {0., 1., 0.}},
      {"solo under Ganged", kGanged, 3, {}, {kMSolo, 1.}, {kMSolo}, {0., 1., 0.}},
      {"trim under Ganged", kGanged, 3, {}, {kLTrim, 2.}, {kLTrim}, {2., 0., 0.}},
  });
}

TEST(BandLinking, RestoredGangedLinksOnlyOnceLaidOut)
{
  auto source = MakeInitialised();
  Move(*source, kBandLink, kGanged);
  iplug::IByteChunk chunk;
  ASSERT_TRUE(source->SaveState(chunk));

  auto plug = MakeInitialised();
  // The parameter holds the restored mode at once, but the active link stays Indepen until layout.
  plug->RestoreState(chunk);
  EXPECT_EQ(Value(*plug, kBandLink), kGanged);
  EXPECT_EQ(plug->mBandLink, kIndepen);
  plug->TakeHostEvents();
  Move(*plug, kMWidth, 120.);
  // Before layout a move reaches only its own parameter.
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kMWidth});

  LayOutEditor(*plug);
  EXPECT_EQ(plug->mBandLink, kGanged);
  Move(*plug, kMWidth, 140.);
  const std::vector<int> edited = {kMWidth, kHWidth, kLWidth};
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), edited);
}

TEST(BandLinking, RestoredBandsComeBackAsStoredUnderEitherLink)
{
  // Bands that differ under "Ganged" or "Relative" are a set the plug-in holds (choosing a mode moves no
  // band): a restore into a laid-out editor gives them back as stored and tells the host nothing.
  const Moves differing = {{kLWidth, 40.},    {kMWidth, 150.},  {kHWidth, 125.}, {kLRatio, 2.},
                           {kHRatio, 7.3},    {kMOffset, -3.3}, {kHOffset, 11.}, {kLRelease, 0.17},
                           {kMRelease, 0.93}, {kHWidthOut, 1.}, {kLLimiter, 1.}};
  for (const int mode : {kGanged, kRelative})
  {
    SCOPED_TRACE(mode);
    auto source = MakeInitialised();
    for (const auto& [param, value] : differing)
      Move(*source, param, value);
    Move(*source, kBandLink, mode);
    iplug::IByteChunk chunk;
    ASSERT_TRUE(source->SaveState(chunk));

    auto plug = MakeLinked(mode, 3, {});
    plug->RestoreState(chunk);
    // Neither the restore nor the linking reports an edit to the host.
    EXPECT_TRUE(PerformEdits(plug->TakeHostEvents()).empty());
    iplug::IByteChunk back;
    ASSERT_TRUE(plug->SaveState(back));
    // Saving again gives the same bytes, so the link moved no band.
    EXPECT_EQ(std::vector<uint8_t>(back.GetData(), back.GetData() + back.Size()),
              std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size()));
    EXPECT_EQ(plug->mBandLink, mode);

    // Live changes link again, from the restored values.
    Move(*plug, kMWidth, 160.);
    const std::vector<int> linked = mode == kGanged ? std::vector<int>{kMWidth, kHWidth, kLWidth}
                                                    : std::vector<int>{kMWidth, kLWidth, kHWidth};
    EXPECT_EQ(EditedParams(plug->TakeHostEvents()), linked);
  }
}

TEST(BandLinking, OneBandSetsIndepenForGood)
{
  auto plug = MakeLinked(kGanged, 3, {});
  // Band mode 2 is one band; it resets the link to Indepen, and going back to three bands does not
  // restore it.
  Move(*plug, kBandMode, 2.);
  EXPECT_EQ(Value(*plug, kBandLink), kIndepen);
  EXPECT_EQ(plug->mBandLink, kIndepen);
  Move(*plug, kBandMode, 0.);
  plug->TakeHostEvents();
  Move(*plug, kMWidth, 120.);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kMWidth});
  EXPECT_EQ(Value(*plug, kBandLink), kIndepen);
}

TEST(BandLinking, RelativeSnapshotsAreTakenAtEveryLayout)
{
  auto plug = MakeLinked(kRelative, 3, kWidths100_150_50);
  // Snapshots hold normalised values: 150 of 200 gives 0.75.
  EXPECT_EQ(plug->mLinkSnapshot[1], 0.75f);
  EXPECT_EQ(plug->mLinkSnapshot[3], 1.f);  // ratio 10
  EXPECT_EQ(plug->mLinkSnapshot[9], 0.5f); // release 0.5

  Move(*plug, kMWidth, 180.); // moves L to 130, H to 80; the snapshots stay
  EXPECT_EQ(plug->mLinkSnapshot[1], 0.75f);
  LayOutEditor(*plug); // an editor opened again: the current values become the reference
  // Layout reads the current values: M at 180 gives 0.9 and L at 130 gives 0.65.
  EXPECT_EQ(plug->mLinkSnapshot[1], 0.9f);
  EXPECT_NEAR(plug->mLinkSnapshot[0], 0.65f, 1e-6f);
}

// A refused move that came as an editor gesture leaves parameter, mirror, host and editor on the old value.
TEST(BandLinking, RefusedGestureEndsOnThePreviousValueEverywhere)
{
  auto plug = MakeLinked(kRelative, 3, kWidths100_150_50);
  // 40 would take L below 0, so the move is refused.
  Move(*plug, kMWidth, 40.);

  const std::vector<std::pair<int, double>> edits = {{kMWidth, 0.2}, {kMWidth, 0.75}};
  // The host sees the move at 0.2 (40 of 200), then the old 0.75 sent back.
  EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), edits);
  EXPECT_EQ(Value(*plug, kMWidth), 150.);
  EXPECT_EQ(plug->mMWidth, 150.f);
  // The side gain mirror is recomputed from 150, not left at the refused value.
  EXPECT_EQ(plug->mSideGain[1], powf(1.5f, 0.74745f));
  double lastPushed = -1.;
  for (const DelegateSend& s : plug->TakeDelegateSends())
    if (s.paramIdx == kMWidth) lastPushed = s.value;
  EXPECT_EQ(lastPushed, 0.75);

  // The same from host automation: the host is told the value sent back.
  plug->SetParameterFromHost(kMWidth, 0.2);
  EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), (std::vector<std::pair<int, double>>{{kMWidth, 0.75}}));
  EXPECT_EQ(Value(*plug, kMWidth), 150.);
  EXPECT_EQ(plug->mMWidth, 150.f);
}

// A send-back whose candidate misses 0 by one step of single-precision rounding is not refused again.
TEST(BandLinking, SendBackMissingABoundByOneStepTerminates)
{
  // With L at 0 its snapshot is exactly 0, so any move that lowers M's normalised value is
  // refused.
  auto plug = MakeLinked(kRelative, 3, {{kLWidth, 0.}, {kMWidth, 130.}, {kHWidth, 50.}});
  ASSERT_EQ(plug->mLinkSnapshot[0], 0.f);

  // Accepted (its candidate for L is exactly 0), but its float mirror lies a little below the value.
  Move(*plug, kMWidth, 129.99999);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), std::vector<int>{kMWidth});
  const float previous = plug->mMWidth;
  // The float mirror over 200 lands below M's snapshot, so sending the mirror back is itself a
  // lowering move.
  ASSERT_LT(static_cast<float>(static_cast<double>(previous) / 200.), plug->mLinkSnapshot[1])
      << "the value sent back must miss the relation";

  // 40 is refused and the mirror value is sent back once; that send-back is accepted although it
  // misses the bound, so the exchange ends after two edits.
  Move(*plug, kMWidth, 40.);
  const std::vector<std::pair<int, double>> edits = {{kMWidth, 0.2},
                                                     {kMWidth, Norm(*plug, kMWidth, previous)}};
  EXPECT_EQ(PerformEdits(plug->TakeHostEvents()), edits);
  EXPECT_EQ(Value(*plug, kMWidth), static_cast<double>(previous));
  EXPECT_EQ(plug->mMWidth, previous);
  EXPECT_EQ(Value(*plug, kLWidth), 0.);
  EXPECT_EQ(Value(*plug, kHWidth), 50.);

  // The refusal itself stays exact: a move whose L candidate is one step below 0 is refused.
  Move(*plug, kMWidth, 130.);
  plug->TakeHostEvents();
  // One float step below 0.65, times 200, gives an L candidate one step below 0.
  const double justBelow = static_cast<double>(std::nextafter(0.65f, 0.f)) * 200.;
  Move(*plug, kMWidth, justBelow);
  EXPECT_EQ(EditedParams(plug->TakeHostEvents()), (std::vector<int>{kMWidth, kMWidth}));
  // The mirror keeps the 130 set before.
  EXPECT_EQ(plug->mMWidth, 130.f);
}

} // namespace
