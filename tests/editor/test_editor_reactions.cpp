// Enabling, disabling and overlays by band count and modes, and the meters from the engine's readings.
#include <gtest/gtest.h>

#include <set>

#include "EditorTestSupport.h"

namespace
{
using namespace editor_test;

// Collects the parameters whose controls are disabled; comparing whole sets reports extra and
// missing entries at once.
std::set<int> DisabledParams(const Editor& editor)
{
  std::set<int> disabled;
  for (int i = 0; i < kNumParams; ++i)
    if (editor.Control(i).IsDisabled()) disabled.insert(i);
  return disabled;
}

TEST(EditorReactions, BandCountAndAdvancedDecideWhatIsDisabled)
{
  const std::set<int> advancedOffAll{kLRatio, kLOffset, kMRatio, kMOffset, kHRatio, kHOffset};
  const std::set<int> mid{kMWidth, kMWidthOut, kMLimiter, kMRelease, kMSolo, kMTrim};
  const std::set<int> high{kHWidth, kHWidthOut, kHLimiter, kHRelease, kHSolo, kHTrim};
  // Union of the given sets, used to build each case's expected disabled set.
  auto join = [](std::initializer_list<std::set<int>> sets)
  {
    std::set<int> all;
    for (const auto& s : sets)
      all.insert(s.begin(), s.end());
    return all;
  };
  const struct
  {
    double bandMode;
    bool advanced;
    std::set<int> disabled;
    double overlay;
  } cases[] = {
      {0.0, false, advancedOffAll, 1.0},
      {0.5, false, join({advancedOffAll, high, {kMHXover}}), 0.5},
      {1.0, false, join({advancedOffAll, mid, high, {kMHXover, kLMXover, kBandLink, kLSolo}}), 0.0},
      {0.0, true, {}, 1.0},
      {0.5, true, join({high, {kHRatio, kHOffset, kMHXover}}), 0.5},
      {1.0, true,
       join({mid, high, {kMRatio, kMOffset, kHRatio, kHOffset, kMHXover, kLMXover, kBandLink, kLSolo}}), 0.0},
  };
  for (const auto& c : cases)
  {
    // From three bands, as a user switches.
    Editor editor;
    editor.Open();
    // Advanced is set before band mode, the order a user would switch in, on an editor already
    // open at three bands.
    editor.plug->SetParameterFromHost(kAdvanced, c.advanced ? 1.0 : 0.0);
    editor.plug->SetParameterFromHost(kBandMode, c.bandMode);
    EXPECT_EQ(DisabledParams(editor), c.disabled) << c.bandMode << " " << c.advanced;
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagXoverOverlay), c.overlay);
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagMeterMask), c.overlay);
  }
}

TEST(EditorReactions, OneBandBackToThreeEnablesEverythingAgain)
{
  Editor editor;
  editor.Open();
  editor.plug->SetParameterFromHost(kAdvanced, 1.0);
  editor.plug->SetParameterFromHost(kBandMode, 1.0);
  // Going from one band straight back to three with Advanced on must leave nothing disabled.
  editor.plug->SetParameterFromHost(kBandMode, 0.0);
  EXPECT_TRUE(DisabledParams(editor).empty());
}

TEST(EditorReactions, BassMonoOutDisablesTheFrequencyAndShowsTheOverlay)
{
  Editor editor;
  editor.Open();
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagBassOverlay), 0.0);
  editor.plug->SetParameterFromHost(kBassMono, 1.0);
  EXPECT_TRUE(editor.Control(kBassMonoFreq).IsDisabled());
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagBassOverlay), 1.0);
  editor.plug->SetParameterFromHost(kBassMono, 0.0);
  EXPECT_FALSE(editor.Control(kBassMonoFreq).IsDisabled());
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagBassOverlay), 0.0);
}

TEST(EditorReactions, ExternalSideChainDisablesAdvancedAndProToolsDisablesTheSwitch)
{
  Editor editor;
  editor.Open();
  // External side chain disables Advanced but leaves its own switch enabled, and clearing it
  // enables Advanced again.
  editor.plug->SetParameterFromHost(kExtSC, 1.0);
  EXPECT_TRUE(editor.Control(kAdvanced).IsDisabled());
  EXPECT_FALSE(editor.Control(kExtSC).IsDisabled());
  editor.plug->SetParameterFromHost(kExtSC, 0.0);
  EXPECT_FALSE(editor.Control(kAdvanced).IsDisabled());

  // For an Editor built with "ProTools", the side-chain switch is disabled at opening and stays
  // disabled after a host change.
  Editor proTools("ProTools");
  proTools.Open();
  EXPECT_TRUE(proTools.Control(kExtSC).IsDisabled());
  proTools.plug->SetParameterFromHost(kExtSC, 0.0);
  EXPECT_TRUE(proTools.Control(kExtSC).IsDisabled());
}

TEST(EditorMeters, IdleTickShowsTheLastBlock)
{
  // Correlation from the sum and difference levels: 1 - 10^-10 rounds to 1, 1 - 10^-0.09691 to about 0.2.
  const struct
  {
    float sumLevel, diffLevel;
    float minGain;
    double hWidth; // percent
    bool bypass;
    // Correlation c shows as (c + 1) / 2: 1 gives 1.0, 0 gives 0.5, 0.2 gives 0.6. The high meter
    // is width / 200 times the minimum gain, so 150 % at gain 0.5 gives 0.75 x 0.5 = 0.375. With
    // bypass both meters rest at 0.5.
    double corrMeter, hMeter;
  } cases[] = {
      {0.f, -10.f, 1.f, 100.0, false, 1.0, 0.5}, {0.f, 0.f, 1.f, 100.0, false, 0.5, 0.5},
      {-10.f, 0.f, 1.f, 100.0, false, 0.0, 0.5}, {0.f, -0.09691f, 0.5f, 150.0, false, 0.6, 0.375},
      {-10.f, 0.f, 0.5f, 150.0, true, 0.5, 0.5},
  };
  for (const auto& c : cases)
  {
    Editor editor;
    editor.Open();
    editor.plug->SetParameterFromHost(kHWidth, editor.plug->GetParam(kHWidth)->ToNormalized(c.hWidth));
    editor.plug->SetParameterFromHost(kBypass, c.bypass ? 1.0 : 0.0);
    editor.plug->mMeters.mCorrelation.Publish(c.sumLevel, c.diffLevel);
    // Every band's gain is reset to 1 and only index 2, the high band, is lowered, so the low
    // meter shows just its width: 100 % gives 0.5.
    for (auto& gain : editor.plug->mMeters.mBandMinGain)
      gain = 1.f;
    editor.plug->mMeters.mBandMinGain[2] = c.minGain;
    // The timer shows a block only while mReady is set, and clears it once shown.
    editor.plug->mMeters.mReady = true;
    editor.plug->OnTimer();
    EXPECT_NEAR(editor.Tagged(kCtrlTagCorrMeter), c.corrMeter, 1e-6) << c.sumLevel << " " << c.diffLevel;
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagHWidthMeter), c.hMeter) << c.hWidth;
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagLWidthMeter), 0.5);
    EXPECT_FALSE(editor.plug->mMeters.mReady);
  }
}

TEST(EditorMeters, AnEditorOpensShowingTheLatestReadings)
{
  // "L-Width" at 150 %; a published block has correlation 1 and the high band limited to a gain of 0.5.
  const struct
  {
    const char* what;
    bool published;
    bool bypass;
    double corrMeter, lMeter, hMeter;
  } cases[] = {
      {"no block since the reset: correlation 0, full gains", false, false, 0.5, 0.75, 0.5},
      {"a block", true, false, 1.0, 0.75, 0.25},
      {"the plug-in's own bypass", true, true, 0.5, 0.5, 0.5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Editor editor;
    // Low width 150 % shows 0.75 at full gain. A block with high gain 0.5 at the default width
    // gives 0.25, and bypass returns every meter to 0.5.
    editor.plug->SetParameterFromHost(kLWidth, reactions_test::Norm(*editor.plug, kLWidth, 150.0));
    editor.plug->SetParameterFromHost(kBypass, c.bypass ? 1.0 : 0.0);
    if (c.published)
    {
      editor.plug->mMeters.mCorrelation.Publish(0.f, -10.f);
      editor.plug->mMeters.mBandMinGain[2] = 0.5f;
      editor.plug->mMeters.mReady = true;
    }
    editor.Open();
    EXPECT_NEAR(editor.Tagged(kCtrlTagCorrMeter), c.corrMeter, 1e-6);
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagLWidthMeter), c.lMeter);
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagMWidthMeter), 0.5);
    EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagHWidthMeter), c.hMeter);
    EXPECT_EQ(editor.plug->mMeters.mReady, c.published); // the block is still the next tick's to show
  }
}

TEST(EditorMeters, NothingMovesWithoutANewBlockOrWithoutAnEditor)
{
  Editor editor;
  editor.plug->mMeters.mCorrelation.Publish(0.f, -10.f); // correlation 1
  editor.plug->mMeters.mReady = true;
  // With no editor open, the timer leaves the block waiting; the first tick after opening shows
  // it.
  editor.plug->OnTimer(); // no editor: the readings wait
  EXPECT_TRUE(editor.plug->mMeters.mReady);
  editor.Open();
  editor.plug->OnTimer();
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagCorrMeter), 1.0);
  // A block published without setting mReady is never shown, so the meter keeps its last value.
  editor.plug->mMeters.mCorrelation.Publish(-10.f, 0.f); // correlation -1
  editor.plug->OnTimer();                                // flag clear: no new block
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagCorrMeter), 1.0);
}

} // namespace
