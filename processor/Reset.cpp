#include "Quorvale.h"

#include "Limiter.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace
{
constexpr float kCrossoverQ = 0.707f;

template <size_t N> void Zero(float (&array)[N])
{
  std::fill(std::begin(array), std::end(array), 0.f);
}

// The look-ahead latency by sample rate; compared on the single-precision rate, so NaN falls through to 500.
int32_t LatencyForRate(float sampleRate)
{
  if (sampleRate >= 176400.f) return 2000;
  if (sampleRate >= 88200.f) return 1000;
  return 500;
}
} // namespace

void Quorvale::OnReset()
{
  mSampleRate = static_cast<float>(GetSampleRate());
  mRateScale = 44100.f / mSampleRate;
  mRecoveryCoef = mRateScale * 0.0005f;
  for (int band = 0; band < 3; ++band)
    UpdateReleaseCoef(band);
  UpdateBassMonoCoef();

  const int32_t latency = LatencyForRate(mSampleRate);
  mLatency = latency;
  mWindowLength = 2 * latency + 1;
  mInvWindowLength = 1.f / static_cast<float>(mWindowLength);
  if (GetLatency() != latency) SetLatency(latency);

  ClearArrays();
}

void Quorvale::OnActivate(bool active)
{
  if (!active) return;
  // Live is told the latency once more when it activates the plug-in, should it differ.
  if (GetHost() == iplug::kHostAbletonLive && GetLatency() != mLatency) SetLatency(mLatency);
  ClearArrays();
}

void Quorvale::ClearArrays()
{
  mHighpass->ResetFilter(mSampleRate, kCrossoverQ, mMHXover);
  mLowpass->ResetFilter(mSampleRate, kCrossoverQ, mLMXover);
  ClearAudioState();
  mClearRequested.store(false, std::memory_order_release);
}

void Quorvale::ClearAudioState()
{
  mWriteIndex = 0;
  mDryIndex = 0;
  mWindowIndex = 0;
  mCorrSumLevel = 0.f;
  mCorrDiffLevel = 0.f;
  mCorrelationDisplay.store(0.5f, std::memory_order_relaxed);
  Zero(mBassMonoState);
  Zero(mGainState1);
  Zero(mGainState2);
  Zero(mMeanM);
  Zero(mMeanS);
  BiquadClearState(*mHighpass);
  BiquadClearState(*mLowpass);
  // Every slot, also those beyond the current latency, so a later longer latency starts from silence.
  for (auto& slot : mDryDelay)
    Zero(slot);
  for (auto& slot : mBandWindow)
    Zero(slot);
  for (auto& slot : mSCWindow)
    Zero(slot);
  // The level of a silent pair: the detector floor.
  const float floor = DetectorLevel(0.f);
  for (auto& slot : mBandLevels)
    std::fill(std::begin(slot), std::end(slot), floor);
  for (auto& slot : mSCLevels)
    std::fill(std::begin(slot), std::end(slot), floor);
  mBandLevelsCurrent = true;
  mSCLevelsCurrent = true;
}
