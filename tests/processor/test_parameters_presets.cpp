// Parameter definitions and factory presets as a host sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "Quorvale.h"

namespace
{
// Builds an instance through the platform factory with empty instance info and does not call
// Initialize, so any test here that needs presets recalled or reactions run must initialise it
// first, as RecallReplacesEveryValue does; the cast holds only because the factory returns this
// class.
std::unique_ptr<Quorvale> MakeQuorvale()
{
  return std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug(iplug::InstanceInfo{})));
}

// A factory preset chunk holds one 8-byte double per parameter in index order, so parameter i
// starts at byte i * 8 (parameter 3 at byte 24, the last of 37 at 288). A failed read gives a
// non-positive position, which fails the check and leaves the returned value at 0.0.
double PresetValue(const Quorvale& plugin, int preset, int paramIdx)
{
  double value = 0.0;
  EXPECT_GT(plugin.GetPresetChunk(preset)->GetDouble(value, paramIdx * 8), 0);
  return value;
}
} // namespace

// Defaults as normalised values, the form hosts read. The three computed entries place a default
// on an exponential range as log(default/min) / log(max/min). The crossover at 300 on 80..4000 is
// one such entry. A ratio default of 10 reads as 1 because its range ends at 10.
TEST(Parameters, DefaultsAsHostsReadThem)
{
  auto plugin = MakeQuorvale();
  const double lmx = std::log(300.0 / 80.0) / std::log(4000.0 / 80.0);
  const double mhx = std::log(3000.0 / 160.0) / std::log(8000.0 / 160.0);
  const double bmono = std::log(90.0 / 20.0) / std::log(325.0 / 20.0);
  // One entry per parameter in index order, so inserting or reordering a parameter means moving
  // entries here, in the preset table below and in the mirror list of FreshInstance.
  const double expected[kNumParams] = {0,   0,   lmx, mhx,   0.5, 0.5, 0.5, 0,   0,   0, 0,  0, 0,
                                       0.5, 0.5, 0.5, 1,     1,   1,   0.4, 0.4, 0.4, 0, 0,  0, 0.5,
                                       0.5, 0.5, 0,   bmono, 0,   0,   0,   0,   0,   0, 0.5};
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_DOUBLE_EQ(plugin->GetParam(i)->GetDefault(true), expected[i]) << plugin->GetParam(i)->GetName();
}

TEST(Parameters, OnlyTheStructuralSwitchesAreNotAutomatable)
{
  auto plugin = MakeQuorvale();
  for (int i = 0; i < kNumParams; ++i)
  {
    // Just four structural switches may not be automated; any parameter added later is expected to
    // report automatable unless it joins this list.
    const bool fixed = i == kBandMode || i == kBandLink || i == kAdvanced || i == kExtSC;
    EXPECT_EQ(plugin->GetParam(i)->GetCanAutomate(), !fixed) << plugin->GetParam(i)->GetName();
  }
}

TEST(Parameters, ShapesUnitsAndSteps)
{
  auto plugin = MakeQuorvale();
  // Bass-mono frequency reports the frequency unit, while the crossover uses a custom unit,
  // presumably so it can format its own text.
  const iplug::IParam& bmono = *plugin->GetParam(kBassMonoFreq);
  EXPECT_EQ(bmono.Unit(), iplug::IParam::kUnitFrequency);
  EXPECT_EQ(plugin->GetParam(kLMXover)->Unit(), iplug::IParam::kUnitCustom);
  // Exponential: the midpoint is the geometric mean.
  EXPECT_NEAR(plugin->GetParam(kLRatio)->FromNormalized(0.5), std::sqrt(10.0), 1e-12);
  // Width is linear: a quarter of the normalised range gives 50, so the range runs 0..200 with its
  // default of 100 at 0.5.
  EXPECT_NEAR(plugin->GetParam(kLWidth)->FromNormalized(0.25), 50.0, 1e-12);
  // Continuous values are never snapped to their step; enumerated ones are rounded half away from zero.
  EXPECT_DOUBLE_EQ(plugin->GetParam(kLWidth)->Constrain(100.4), 100.4);
  // Band mode has three items, 0..2: 1.5 rounds up to 2, 1.49 rounds down to 1, and 7 is clamped
  // to the top item 2.
  EXPECT_DOUBLE_EQ(plugin->GetParam(kBandMode)->Constrain(1.5), 2.0);
  EXPECT_DOUBLE_EQ(plugin->GetParam(kBandMode)->Constrain(1.49), 1.0);
  EXPECT_DOUBLE_EQ(plugin->GetParam(kBandMode)->Constrain(7.0), 2.0);
  // Values below range are clamped to the minimum, 80 Hz for the low crossover.
  EXPECT_DOUBLE_EQ(plugin->GetParam(kLMXover)->Constrain(10.0), 80.0);
  EXPECT_EQ(plugin->GetParam(kLWidthOut)->NDisplayTexts(), 2);
  EXPECT_STREQ(plugin->GetParam(kExtSC)->GetDisplayText(1), "External SC");
}

// LimitNormalized decides what the host is told for each normalised value sent in the table below.
TEST(Parameters, NormalisedValuesAsTheParameterTakesThem)
{
  // What the host is told of a send: limited to 0..1, on the step of an enumerated parameter, the default for
  // no number, and otherwise the value as sent, without the round trip through an exponential shape.
  auto plugin = MakeQuorvale();
  const struct
  {
    int paramIdx;
    double sent, told;
  } cases[] = {
      {kHRelease, 1.15, 1.0}, {kHRelease, -0.03, 0.0},         {kMHXover, 0.926462, 0.926462},
      {kBandMode, 0.37, 0.5}, {kBandMode, 1.3, 1.0},           {kLWidth, std::nan(""), 0.5},
      {kMHXover, 0.3, 0.3},   {kLRatio, 1.0 / 3.0, 1.0 / 3.0},
  };
  // Band mode has normalised steps 0, 0.5 and 1: 0.37 × 2 = 0.74 rounds to item 1, so 0.5, and 1.3
  // is first clamped to 1. NaN falls back to width's default, 0.5. Values are compared exactly, so
  // 0.926462 must come back with no drift.
  for (const auto& c : cases)
    EXPECT_EQ(plugin->GetParam(c.paramIdx)->LimitNormalized(c.sent), c.told)
        << plugin->GetParam(c.paramIdx)->GetName() << " " << c.sent;
}

TEST(Parameters, DisplayTextFollowsTheStep)
{
  auto plugin = MakeQuorvale();
  struct Case
  {
    int param;
    double value;
    const char* text;
  } cases[] = {
      {kLMXover, 299.6, "300 Hz"},    {kLRelease, 0.5, "0.50"},   {kLRatio, 4.0, "4.00 : 1"},
      {kLOffset, -2.25, "-2.2 dB"},   {kBandLink, 2.0, "Ganged"}, {kMonoOut, 1.0, "Mono Out"},
      {kBassMonoFreq, 90.0, "90 Hz"}, {kIOTrim, 4.95, "5.0 dB"},
  };
  // Each case sets the plain value and then formats it with its label. The crossover shows no
  // decimals, so 299.6 becomes "300 Hz". Offset and trim show one decimal, so -2.25 becomes "-2.2
  // dB".
  for (const Case& c : cases)
  {
    iplug::IParam& param = *plugin->GetParam(c.param);
    param.Set(c.value);
    WDL_String text;
    param.GetDisplayWithLabel(text);
    EXPECT_STREQ(text.Get(), c.text) << param.GetName();
  }
  // Item text parses back to its index: "1-Band" is item 2, the same item Constrain(1.5) lands on.
  EXPECT_DOUBLE_EQ(plugin->GetParam(kBandMode)->StringToValue("1-Band"), 2.0);
  EXPECT_DOUBLE_EQ(plugin->GetParam(kLWidth)->StringToValue("150"), 150.0);
}

// The table rows follow the order of the names, and their columns follow parameter index order.
TEST(Presets, FactoryPresetsStoreTheirValues)
{
  auto plugin = MakeQuorvale();
  // Nine presets, matching nPresets in each deliverable's configuration.
  ASSERT_EQ(plugin->NPresets(), 9);
  const char* names[] = {"Default",    "Safe Track", "2-Band Safe", "3-Band Safe", "Vinyl Prep",
                         "WideNSolid", "Max Wide",   "Soft3Boost",  "ExtSC Mod"};
  // One row per preset, in parameter index order.
  // clang-format off
  const double values[9][kNumParams] = {
      {0, 0, 300, 3000, 100, 100, 100, 0, 0, 0, 0,  0, 0, .5, .5, .5, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 90, 0, 0, 0,  0,  0,  0,  0},
      {2, 0, 300, 3000, 100, 100, 100, 0, 0, 0, 0,   0, 0, .5, .5, .5, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 100, 0, 0, 0,  0,  0,  0,  0},
      {1, 2, 700, 3000, 100, 100, 100, 0, 0, 0, 0,  0, 0, .5, .5, .5, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 50, 0, 0, 0,  0,  0,  0,  0},
      {0, 2, 330, 2500, 100, 100, 100, 0, 0, 0, 0,  0, 0, .5, .5, .5, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 50, 0, 0, 0,  0,  0,  0,  0},
      {0, 1, 130, 3200, 50, 150, 100, 0, 0, 0, 0,   0, 0, .25, .5, .75, 10, 10, 10,
       0, 0, 0,   0,    0,  0,   0,   0, 0, 0, 300, 0, 0, 0,   0,  0,   0,  0},
      {0, 0, 300, 3000, 100, 200, 200, 0, 0, 0, 0,   0, 0, .5, .75, 1, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 300, 0, 0, 0,  0,   0, 0,  0},
      {0, 1, 300, 3000, 200, 200, 200, 0, 0, 0, 0,  0, 0, .5, .75, 1, 10, 10, 10,
       0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 20, 1, 0, 0,  0,   0, 0,  0},
      {0, 0, 250, 2500, 100, 150, 150, 0, 0, 0, 0,  0, 0, 0, .25, .5, 4, 4, 4,
       2, 2, 2,   0,    0,   0,   0,   0, 0, 0, 20, 1, 0, 1, 0,   0,  0, 0},
      {2,
       0,
       300,
       3000,
       135,
       100,
       100,
       0,
       0,
       0,
       0,
       0,
       0,
       0,
       .75,
       1,
       1.7000000476837158203125,
       10,
       10,
       4.69999980926513671875,
       0,
       0,
       0,
       0,
       0,
       -2,
       0,
       0,
       0,
       20,
       1,
       0,
       1,
       1,
       0,
       0,
       0},
  };
  // For every preset: its name, a chunk of 296 bytes (37 parameters × 8 bytes), and each stored
  // value compared exactly with its row.
  for (int p = 0; p < 9; ++p)
  {
    EXPECT_STREQ(plugin->GetPresetName(p), names[p]);
    ASSERT_EQ(plugin->GetPresetChunk(p)->Size(), 296);
    for (int i = 0; i < kNumParams; ++i)
      EXPECT_EQ(PresetValue(*plugin, p, i), values[p][i])
          << names[p] << " " << plugin->GetParam(i)->GetName();
  }

  // The two entries of "ExtSC Mod" that are not short decimals are checked again through their raw
  // bit patterns. They are copied with memcpy rather than cast so the comparison does not depend
  // on aliasing.
  uint64_t ratioBits = 0, offsetBits = 0;
  const double ratio = PresetValue(*plugin, 8, kLRatio), offset = PresetValue(*plugin, 8, kLOffset);
  std::memcpy(&ratioBits, &ratio, 8);
  std::memcpy(&offsetBits, &offset, 8);
  EXPECT_EQ(ratioBits, 0x3FFB333340000000u);
  EXPECT_EQ(offsetBits, 0x4012CCCCC0000000u);
}

TEST(Presets, RecallReplacesEveryValue)
{
  auto plugin = MakeQuorvale();
  // Initialised before recall, so that recall runs on a fully set-up instance.
  plugin->Initialize();
  // Moved off its default first, so that a recall leaving the value alone would be caught.
  plugin->GetParam(kLRatio)->Set(4.0);
  ASSERT_TRUE(plugin->RestorePreset(1));
  EXPECT_EQ(plugin->GetParam(kLRatio)->Value(), 10.0); // "Safe Track" stores the default it does not name
  EXPECT_EQ(plugin->GetParam(kBandMode)->Value(), 2.0);

  ASSERT_TRUE(plugin->RestorePreset(8));
  WDL_String text;
  plugin->GetParam(kLRatio)->GetDisplay(text);
  // The stored ratio is not exactly 1.7 but still shows as "1.70" at two decimals.
  EXPECT_STREQ(text.Get(), "1.70");

  // Indices past the last preset and below zero fail, and the current preset stays 8, the last one
  // recalled successfully.
  EXPECT_FALSE(plugin->RestorePreset(9));
  EXPECT_FALSE(plugin->RestorePreset(-1));
  EXPECT_EQ(plugin->GetCurrentPresetIdx(), 8);
}

TEST(Quorvale, FreshInstance)
{
  auto plugin = MakeQuorvale();
  const Quorvale& q = *plugin;
  // Every mirror holds its parameter's default.
  const double mirrors[kNumParams] = {double(q.mBandMode),
                                      double(q.mBandLink),
                                      q.mLMXover,
                                      q.mMHXover,
                                      q.mLWidth,
                                      q.mMWidth,
                                      q.mHWidth,
                                      double(q.mLWidthOut),
                                      double(q.mMWidthOut),
                                      double(q.mHWidthOut),
                                      double(q.mLLimiterOut),
                                      double(q.mMLimiterOut),
                                      double(q.mHLimiterOut),
                                      q.mLRelease,
                                      q.mMRelease,
                                      q.mHRelease,
                                      q.mLRatio,
                                      q.mMRatio,
                                      q.mHRatio,
                                      q.mLOffset,
                                      q.mMOffset,
                                      q.mHOffset,
                                      double(q.mLSolo),
                                      double(q.mMSolo),
                                      double(q.mHSolo),
                                      q.mLTrim,
                                      q.mMTrim,
                                      q.mHTrim,
                                      double(q.mBypass),
                                      q.mBassMonoFreq,
                                      double(q.mBassMonoOut),
                                      double(q.mCorrFromInput),
                                      double(q.mAdvanced),
                                      double(q.mExtSC),
                                      double(q.mDelta),
                                      double(q.mMonoOut),
                                      q.mIOTrim};
  for (int i = 0; i < kNumParams; ++i)
  {
    EXPECT_EQ(mirrors[i], q.GetParam(i)->GetDefault()) << q.GetParam(i)->GetName();
    EXPECT_EQ(q.GetParam(i)->Value(), q.GetParam(i)->GetDefault()) << q.GetParam(i)->GetName();
    EXPECT_EQ(PresetValue(q, 0, i), q.GetParam(i)->GetDefault()) << q.GetParam(i)->GetName();
  }
  // Before SetupProcessing the rate is 44100, with a rate scale of 1.
  EXPECT_EQ(q.mSampleRate, 44100.f);
  EXPECT_EQ(q.mRateScale, 1.f);
  EXPECT_EQ(q.mDryIndex + q.mWindowIndex + q.mWriteIndex, 0);
  // The correlation display starts at its middle, 0.5. The meters are not ready, no editor is laid
  // out and no latency is reported.
  EXPECT_EQ(q.mCorrelationDisplay.load(), 0.5f);
  EXPECT_FALSE(q.mMeters.mReady.load());
  EXPECT_FALSE(q.mEditorLaidOut);
  EXPECT_EQ(q.GetLatency(), 0);

  // Both filters exist and hold only zeros until their first design.
  const LowpassFilter2 zeroLow{};
  const HighpassFilter2 zeroHigh{};
  ASSERT_TRUE(q.mLowpass && q.mHighpass);
  EXPECT_EQ(std::memcmp(q.mLowpass.get(), &zeroLow, sizeof zeroLow), 0);
  EXPECT_EQ(std::memcmp(q.mHighpass.get(), &zeroHigh, sizeof zeroHigh), 0);
}

TEST(Quorvale, ConfigurationOfEachDeliverable)
{
  // Built at compile time for each deliverable, so the checks below read fixed configurations.
  constexpr iplug::Config vst3 = MakeConfig(EDeliverable::kVST3);
  constexpr iplug::Config aax = MakeConfig(EDeliverable::kAAX);
  // VST3 offers a stereo path and a stereo path with a stereo side chain, hence a widest layout of
  // 4 inputs; AAX offers only 2-2.
  EXPECT_STREQ(vst3.channelIOStr, "2-2 2.2-2");
  EXPECT_STREQ(vst3.bundleID, "com.Halvercon.vst3.Quorvale");
  EXPECT_STREQ(aax.channelIOStr, "2-2");
  EXPECT_STREQ(aax.bundleID, "");
  for (const iplug::Config& c : {vst3, aax})
  {
    // 37 parameters, which equals kNumParams and the 296-byte preset chunk divided by 8.
    EXPECT_EQ(c.nParams, 37);
    EXPECT_EQ(c.nPresets, 9);
    EXPECT_STREQ(c.pluginName, "Quorvale");
    EXPECT_STREQ(c.mfrName, "Halvercon");
    EXPECT_EQ(c.vendorVersion, 0x00010005);
    EXPECT_EQ(c.uniqueID, 0x71766C65); // 'qvle'
    EXPECT_EQ(c.mfrID, 0x48767263);    // 'Hvrc'
    EXPECT_EQ(c.plugWidth, 1010);
    EXPECT_EQ(c.plugHeight, 440);
    EXPECT_EQ(c.plugMinWidth, 505);
    EXPECT_EQ(c.plugMaxHeight, 880);
    EXPECT_TRUE(c.plugHasUI);
    EXPECT_FALSE(c.plugDoesChunks);
  }
  // The widest layout is the one the engine must be ready for: four inputs under VST3, where
  // inputs 2 and 3 carry the side chain, and two under AAX.
  EXPECT_EQ(iplug::WidestBusLayout(vst3.channelIOStr).NInputs(), 4);
  EXPECT_EQ(iplug::WidestBusLayout(vst3.channelIOStr).NOutputs(), 2);
  EXPECT_EQ(iplug::WidestBusLayout(aax.channelIOStr).NInputs(), 2);
}
