/*
 * Checks the reset that SetupProcessing, SetProcessing(false) and some SetActive calls run:
 * rate-derived values, latency and window length, when a latency report goes to the host, and the
 * clear of every piece of audio state. DirtyAudioState fills that state with non-zero values
 * first, so any field a clear misses shows up in ExpectAudioStateCleared. Filters are compared bit
 * for bit against a freshly reset filter, so their design and their history are both covered.
 */
#include "test_reactions_support.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace reactions_test;

namespace
{

// The expected constants are given as exact bit patterns; At44100GivesTheUnscaledConstants checks
// the engine's values against the same patterns.
const float k44100 = std::bit_cast<float>(0x472C4400u);
const float k0_0005 = std::bit_cast<float>(0x3A03126Fu);

template <typename Filter> std::array<uint32_t, 19> FilterBits(const Filter& f)
{
  // All 19 words of the object are compared, history as well as design, unlike DesignOf's nine
  // fields; the cast compiles only if a filter is exactly 76 bytes.
  return std::bit_cast<std::array<uint32_t, 19>>(f);
}

template <typename Filter> std::array<uint32_t, 19> FreshDesign(float rate, float freq)
{
  Filter f;
  // ResetFilter rather than SetFilter, since the cleared filter must match a fresh reset in every
  // word.
  f.ResetFilter(rate, 0.707f, freq);
  return FilterBits(f);
}

template <typename Filter> void DirtyHistory(Filter& f)
{
  // Ones rather than zeros, so a clear that skips any history field leaves a visible difference.
  f.mX1L = f.mY1L = f.mX2L = f.mY2L = 1.f;
  f.mX1R = f.mY1R = f.mX2R = f.mY2R = 1.f;
  f.mOutL = f.mOutR = 1.f;
}

// Puts something into every piece of audio state, as processing would.
void DirtyAudioState(Quorvale& plug)
{
  for (auto& slot : plug.mDryDelay)
    slot[0] = slot[1] = 1.f;
  for (auto& slot : plug.mBandWindow)
    for (float& v : slot)
      v = 1.f;
  for (auto& slot : plug.mSCWindow)
    slot[0] = slot[1] = 1.f;
  // Distinct non-zero indices, so a reset of each one to 0 can be observed separately.
  plug.mDryIndex = 3;
  plug.mWindowIndex = 4;
  plug.mWriteIndex = 5;
  plug.mCorrSumLevel = plug.mCorrDiffLevel = -2.f;
  // The cleared display value is 0.5, so 0.9 tells the two apart.
  plug.mCorrelationDisplay.store(0.9f);
  plug.mBassMonoState[0] = plug.mBassMonoState[1] = 0.3f;
  for (int b = 0; b < 3; ++b)
    plug.mMeanM[b] = plug.mMeanS[b] = plug.mGainState1[b] = plug.mGainState2[b] = -1.f;
  DirtyHistory(*plug.mLowpass);
  DirtyHistory(*plug.mHighpass);
}

// Every value of the clear, including the ring slots beyond the current latency.
void ExpectAudioStateCleared(const Quorvale& plug)
{
  // ASSERT stops at the first non-zero slot instead of reporting thousands, but it returns only
  // from this helper; the test itself goes on.
  for (const auto& slot : plug.mDryDelay)
    ASSERT_TRUE(slot[0] == 0.f && slot[1] == 0.f);
  for (const auto& slot : plug.mBandWindow)
    for (float v : slot)
      ASSERT_EQ(v, 0.f);
  for (const auto& slot : plug.mSCWindow)
    ASSERT_TRUE(slot[0] == 0.f && slot[1] == 0.f);
  EXPECT_EQ(plug.mDryIndex, 0);
  EXPECT_EQ(plug.mWindowIndex, 0);
  EXPECT_EQ(plug.mWriteIndex, 0);
  EXPECT_EQ(plug.mCorrSumLevel, 0.f);
  EXPECT_EQ(plug.mCorrDiffLevel, 0.f);
  EXPECT_EQ(plug.mCorrelationDisplay.load(), 0.5f);
  EXPECT_EQ(plug.mBassMonoState[0], 0.f);
  EXPECT_EQ(plug.mBassMonoState[1], 0.f);
  for (int b = 0; b < 3; ++b)
  {
    EXPECT_EQ(plug.mMeanM[b], 0.f);
    EXPECT_EQ(plug.mMeanS[b], 0.f);
    EXPECT_EQ(plug.mGainState1[b], 0.f);
    EXPECT_EQ(plug.mGainState2[b], 0.f);
  }
  // Each filter must be redesigned at the current rate and crossover, as well as having its
  // history emptied.
  EXPECT_EQ(FilterBits(*plug.mHighpass), FreshDesign<HighpassFilter2>(plug.mSampleRate, plug.mMHXover));
  EXPECT_EQ(FilterBits(*plug.mLowpass), FreshDesign<LowpassFilter2>(plug.mSampleRate, plug.mLMXover));
  // A clear also drops any pending deferred request, so the audio thread will not clear a second
  // time.
  EXPECT_FALSE(plug.mClearRequested.load());
}

// A sample rate and the latency it must give; the window length is then 2 * latency + 1, for
// example 1001 at 500.
struct RateCase
{
  double rate;
  int latency;
};

class ResetAtRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResetAtRate, SetsLatencyWindowAndRateValues)
{
  const RateCase c = GetParam();
  auto plug = MakeInitialised();
  plug->SetupProcessing(c.rate, 512);
  const float rate = static_cast<float>(c.rate);

  EXPECT_TRUE(SameFloat(plug->mSampleRate, rate));
  // The scale is 44100 / rate, for example 0.5 at 88200, and the recovery coefficient is that
  // scale times a fixed factor.
  EXPECT_TRUE(SameFloat(plug->mRateScale, k44100 / rate));
  EXPECT_TRUE(SameFloat(plug->mRecoveryCoef, (k44100 / rate) * k0_0005));
  EXPECT_EQ(plug->mLatency, c.latency);
  EXPECT_EQ(plug->mWindowLength, 2 * c.latency + 1);
  EXPECT_TRUE(SameFloat(plug->mInvWindowLength, 1.f / static_cast<float>(2 * c.latency + 1)));
  // The first reset always reports, since the platform starts at 0.
  EXPECT_EQ(LatencyReports(plug->TakeHostEvents()), std::vector<double>{static_cast<double>(c.latency)});
  EXPECT_EQ(plug->GetLatency(), c.latency);

  // Rate-dependent reaction values follow the rate; release 0.5 and 90 Hz are the defaults.
  for (int b = 0; b < 3; ++b)
    EXPECT_TRUE(SameFloat(plug->mReleaseCoef[b], exp2f(0.f) * ((k44100 / rate) * 0.0001f)));
  // The bass-mono pair is a = exp(-2π·90 / rate) and 1 - a, recomputed at each rate.
  const float a = expf((90.f * -6.28318f) / rate);
  EXPECT_TRUE(SameFloat(plug->mBassMonoCoef[1], a));
  EXPECT_TRUE(SameFloat(plug->mBassMonoCoef[0], 1.f - a));
  ExpectAudioStateCleared(*plug);
}

// The latency steps from 500 to 1000 at 88200 and to 2000 at 176400, each boundary tested one
// below. A NaN rate must give 500; SameFloat lets its NaN-derived values match.
INSTANTIATE_TEST_SUITE_P(Rates, ResetAtRate,
                         ::testing::Values(RateCase{44100., 500}, RateCase{48000., 500},
                                           RateCase{88199., 500}, RateCase{88200., 1000},
                                           RateCase{96000., 1000}, RateCase{176399., 1000},
                                           RateCase{176400., 2000}, RateCase{192000., 2000},
                                           RateCase{std::numeric_limits<double>::quiet_NaN(), 500}));

// At 44100 the scale is exactly 1, so the release coefficient is the bare 0.0001 and the inverse
// window is 1/1001.
TEST(Reset, At44100GivesTheUnscaledConstants)
{
  auto plug = MakeInitialised();
  plug->SetupProcessing(44100., 512);
  EXPECT_EQ(Bits(plug->mSampleRate), 0x472C4400u);
  EXPECT_EQ(plug->mRateScale, 1.f);
  EXPECT_EQ(Bits(plug->mRecoveryCoef), 0x3A03126Fu);
  EXPECT_EQ(plug->mReleaseCoef[1], 0.0001f);
  EXPECT_EQ(plug->mInvWindowLength, 1.f / 1001.f);
}

TEST(Reset, AgainAtTheSameRateClearsWithoutLatencyReport)
{
  auto plug = MakeInitialised();
  plug->SetupProcessing(48000., 512);
  plug->TakeHostEvents();
  DirtyAudioState(*plug);

  // The latency is unchanged, so nothing is reported, yet the audio state is still cleared.
  plug->SetupProcessing(48000., 512);
  EXPECT_TRUE(plug->TakeHostEvents().empty());
  ExpectAudioStateCleared(*plug);

  // Switching processing off resets as well.
  DirtyAudioState(*plug);
  plug->SetProcessing(false);
  EXPECT_TRUE(plug->TakeHostEvents().empty());
  ExpectAudioStateCleared(*plug);
}

TEST(Reset, NewRateKeepingTheLatencyRecomputesWithoutReport)
{
  auto plug = MakeInitialised();
  Move(*plug, kLMXover, 1000.);
  plug->SetupProcessing(44100., 512);
  plug->TakeHostEvents();

  // 44100 and 48000 both give latency 500, so there is no report. Both filters are redesigned at
  // 48000, the low one at the moved 1000 Hz and the high one at its 3000 Hz default.
  plug->SetupProcessing(48000., 512);
  EXPECT_TRUE(plug->TakeHostEvents().empty());
  EXPECT_EQ(plug->mReleaseCoef[0], (k44100 / 48000.f) * 0.0001f);
  EXPECT_EQ(FilterBits(*plug->mLowpass), FreshDesign<LowpassFilter2>(48000.f, 1000.f));
  EXPECT_EQ(FilterBits(*plug->mHighpass), FreshDesign<HighpassFilter2>(48000.f, 3000.f));
}

TEST(Reset, At88200AfterReactionsAt44100HalvesTheReleaseCoefficient)
{
  auto plug = MakeInitialised(); // the reactions ran before any reset, at 44100 Hz
  const float before = plug->mReleaseCoef[2];
  EXPECT_EQ(before, 0.0001f);
  const float aBefore = plug->mBassMonoCoef[1];
  EXPECT_EQ(aBefore, expf((90.f * -6.28318f) / 44100.f));

  plug->SetupProcessing(88200., 512);
  // The scale goes from 1 to 44100 / 88200 = 0.5, so the value set by the reactions is halved.
  EXPECT_EQ(plug->mReleaseCoef[2], before * 0.5f);
  const float a = expf((90.f * -6.28318f) / 88200.f);
  EXPECT_EQ(plug->mBassMonoCoef[1], a);
  EXPECT_EQ(plug->mBassMonoCoef[0], 1.f - a);
}

TEST(Reset, ClearLeavesMirrorsAndDerivedValuesAlone)
{
  auto plug = MakeInitialised();
  Move(*plug, kMWidth, 170.);
  Move(*plug, kHTrim, -2.);
  Move(*plug, kLOffset, 4.);
  plug->SetupProcessing(44100., 512);
  const float side = plug->mSideGain[1], trim = plug->mTrimGain[2], offset = plug->mOffsetLevel[0];
  const int32_t bands = plug->mNumBands;
  const float snapshot0 = plug->mLinkSnapshot[0] = 0.25f;
  plug->mEditorLaidOut = true;

  DirtyAudioState(*plug);
  // ClearArrays touches only audio state: mirrors, gains, band count, link snapshot, layout flag
  // and latency must keep their values.
  plug->ClearArrays();
  ExpectAudioStateCleared(*plug);
  EXPECT_EQ(plug->mMWidth, 170.f);
  EXPECT_EQ(plug->mSideGain[1], side);
  EXPECT_EQ(plug->mTrimGain[2], trim);
  EXPECT_EQ(plug->mOffsetLevel[0], offset);
  EXPECT_EQ(plug->mNumBands, bands);
  EXPECT_EQ(plug->mLinkSnapshot[0], snapshot0);
  EXPECT_TRUE(plug->mEditorLaidOut);
  EXPECT_EQ(plug->mLatency, 500);
}

TEST(Activate, FalseChangesNothing)
{
  auto plug = MakeInitialised("Ableton Live 11");
  plug->SetupProcessing(44100., 512);
  plug->SetLatency(123); // the platform reports something else
  plug->TakeHostEvents();
  DirtyAudioState(*plug);

  // Deactivating neither reports, corrects the platform's 123 nor clears anything.
  plug->SetActive(false);
  EXPECT_TRUE(plug->TakeHostEvents().empty());
  EXPECT_EQ(plug->GetLatency(), 123);
  EXPECT_EQ(plug->mDryDelay[1999][1], 1.f);
  EXPECT_EQ(plug->mWindowIndex, 4);
  EXPECT_EQ(plug->mCorrelationDisplay.load(), 0.9f);
  EXPECT_EQ(plug->mLowpass->mY1R, 1.f);
}

TEST(Activate, LiveReportsADifferingLatencyOnce)
{
  auto plug = MakeInitialised("Ableton Live 11");
  ASSERT_EQ(plug->GetHost(), iplug::kHostAbletonLive);
  plug->SetupProcessing(96000., 512);
  plug->SetLatency(500);
  plug->TakeHostEvents();
  DirtyAudioState(*plug);

  // At 96000 the engine's latency is 1000, against the 500 the platform holds, so Live alone gets
  // one report. The second activation finds them equal and sends nothing.
  plug->SetActive(true);
  EXPECT_EQ(LatencyReports(plug->TakeHostEvents()), std::vector<double>{1000.});
  ExpectAudioStateCleared(*plug);

  plug->SetActive(true);
  EXPECT_TRUE(plug->TakeHostEvents().empty());
}

TEST(Activate, OtherHostsClearWithoutReport)
{
  auto plug = MakeInitialised("Cubase");
  plug->SetupProcessing(96000., 512);
  plug->SetLatency(500);
  plug->TakeHostEvents();
  DirtyAudioState(*plug);

  plug->SetActive(true);
  // For this host the platform keeps its 500 even though the engine's latency at 96000 is 1000.
  EXPECT_TRUE(plug->TakeHostEvents().empty());
  EXPECT_EQ(plug->GetLatency(), 500);
  ExpectAudioStateCleared(*plug);
}

TEST(Clear, CancelsAPendingRequest)
{
  auto plug = MakeInitialised();
  plug->SetupProcessing(44100., 512);
  Move(*plug, kExtSC, 1.);
  ASSERT_TRUE(plug->mClearRequested.load());
  // The reset's own clear cancels the request that the side-chain switch left pending.
  plug->SetupProcessing(44100., 512);
  EXPECT_FALSE(plug->mClearRequested.load());
}

} // namespace
