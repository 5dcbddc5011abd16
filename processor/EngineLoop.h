#pragma once

// The engine's per-sample loop, as a template over the band count, the limiter mode and the set of math
// functions (Math: Log4, Log8, Exp4, Pow4, PowSideMid4, Log10x4, each giving the C library's bits). The
// engine instantiates it with the library's functions, and a second file, compiled for AVX2 and FMA, with
// the vector ones. Everything here has internal linkage, so neither build's copy can stand in for the
// other's; files including this one include its headers first.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "EngineSettings.h"
#include "Limiter.h"
#include "Quorvale.h"

namespace engine_loop
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// The correlation meter's magnitude floor: log10 never sees less than -5.
float CorrelationMagnitude(float x)
{
  const float magnitude = std::fabs(x);
  return magnitude < 1e-5f ? 1e-5f : magnitude;
}

template <int kNumBands, bool kAdvanced, bool kExtSC, typename Math>
void RunSampleLoop(Quorvale& q, const EngineSettings& settings, int nFrames)
{
  // Only the detector in use keeps its level ring current; the other is rebuilt should the detector change
  // without the clear that normally comes with it.
  if constexpr (kExtSC)
  {
    if (!q.mSCLevelsCurrent) q.RebuildDetectorLevels(true);
    q.mBandLevelsCurrent = false;
  }
  else
  {
    if (!q.mBandLevelsCurrent) q.RebuildDetectorLevels(false);
    q.mSCLevelsCurrent = false;
  }

  // Locals so the compiler knows the ring writes cannot change them.
  const EngineSettings s = settings;
  const int32_t latency = q.mLatency;
  const int32_t windowLength = q.mWindowLength;
  LowpassFilter2& lowpass = *q.mLowpass;
  HighpassFilter2& highpass = *q.mHighpass;

  const double* const inL = q.mInCursorL;
  const double* const inR = q.mInCursorR;
  const double* const scInL = q.mSCCursorL;
  const double* const scInR = q.mSCCursorR;
  double* const outL = q.mOutCursorL;
  double* const outR = q.mOutCursorR;

  int32_t dryIndex = q.mDryIndex;
  int32_t windowIndex = q.mWindowIndex;
  int32_t writeIndex = q.mWriteIndex;
  float bassMonoL = q.mBassMonoState[0];
  float bassMonoR = q.mBassMonoState[1];
  float corrSumLevel = q.mCorrSumLevel;
  float corrDiffLevel = q.mCorrDiffLevel;

  LimiterBandState limiter[3];
  LimiterBandSettings limiterSettings[3];
  float minGain[3] = {1.f, 1.f, 1.f};
  for (int b = 0; b < 3; ++b)
  {
    limiter[b] = {q.mMeanM[b], q.mMeanS[b], q.mGainState1[b], q.mGainState2[b]};
    limiterSettings[b] = {s.mReleaseCoef[b], s.mRatioExp[b],     s.mOffsetLevel[b],
                          s.mRecoveryCoef,   s.mInvWindowLength, s.mLimiterOut[b]};
  }

  // Which bands the output sums. No solo means all of them, which gives the same sums in the same order.
  bool sums[3] = {s.mSolo[0], s.mSolo[1], kNumBands == 3 && s.mSolo[2]};
  if (!sums[0] && !sums[1] && !sums[2]) sums[0] = sums[1] = sums[2] = true;
  const bool corrFromDry = s.mCorrFromInput || s.mBypass;

  // Lanes of the math functions, kept across samples: each sample writes the lanes it reads back, and lanes
  // it leaves hold earlier valid arguments (or these), whose results go unused.
  float magnitudes[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  float exponents[4] = {0.f, 0.f, 0.f, 0.f};
  float gains[4] = {1.f, 1.f, 1.f, 1.f};
  float ratioInputs[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float ratioExps[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float powerInputs[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float sidePowers[4] = {1.f, 1.f, 1.f, 1.f};
  float midPowers[4] = {1.f, 1.f, 1.f, 1.f};

  for (int i = 0; i < nFrames; ++i)
  {
    float l = static_cast<float>(inL[i]);
    float r = static_cast<float>(inR[i]);
    const StereoPair scNewest = {static_cast<float>(scInL[i]), static_cast<float>(scInR[i])};

    if (++dryIndex >= latency) dryIndex = 0;
    if (++windowIndex >= windowLength) windowIndex = 0;
    writeIndex = latency + windowIndex; // (latency + windowIndex) mod windowLength, both below windowLength
    if (writeIndex >= windowLength) writeIndex -= windowLength;

    float* const drySlot = q.mDryDelay[dryIndex];
    const float dryL = drySlot[0];
    const float dryR = drySlot[1];
    drySlot[0] = l;
    drySlot[1] = r;

    if (std::fabs(l) < 1e-6f && std::fabs(r) < 1e-6f)
    {
      bassMonoL = 0.f;
      bassMonoR = 0.f;
    }
    else
    {
      bassMonoL = s.mBassMonoCoef[0] * l + s.mBassMonoCoef[1] * bassMonoL;
      bassMonoR = s.mBassMonoCoef[0] * r + s.mBassMonoCoef[1] * bassMonoR;
      if (!s.mBassMonoOut)
      {
        const float monoL = l + (bassMonoR - bassMonoL) * 0.5f;
        const float monoR = r + (bassMonoL - bassMonoR) * 0.5f;
        l = monoL;
        r = monoR;
      }
    }

    // Both filters run every sample whatever the band count, so their states stay current.
    StereoPair low;
    lowpass.Process2With(s.mLowpass, l, r, low.mL, low.mR);
    const StereoPair rest = {l - low.mL, r - low.mR};
    StereoPair high;
    highpass.Process2With(s.mHighpass, rest.mL, rest.mR, high.mL, high.mR);
    const StereoPair mid = {rest.mL - high.mL, rest.mR - high.mR};

    StereoPair bands[3];
    if constexpr (kNumBands == 3)
    {
      bands[0] = low;
      bands[1] = mid;
      bands[2] = high;
    }
    else if constexpr (kNumBands == 2)
    {
      bands[0] = low;
      bands[1] = rest;
    }
    else
    {
      bands[0] = {l, r};
    }

    float* const newestSlot = q.mBandWindow[writeIndex];
    const float* const centreSlot = q.mBandWindow[windowIndex];
    float* const scSlot = q.mSCWindow[writeIndex];
    scSlot[0] = scNewest.mL;
    scSlot[1] = scNewest.mR;

    // Detector levels of the newest pairs, all at once. The levels of the pair leaving the window were
    // computed from the same floats when it entered: read back from the level ring, not recomputed.
    // With the side chain, its levels are the same for every band: computed once.
    StereoPair centres[3];
    for (int b = 0; b < kNumBands; ++b)
    {
      float bandMid = bands[b].mL + bands[b].mR;
      float bandSide = bands[b].mL - bands[b].mR;
      if (!s.mWidthOut[b])
      {
        bandSide = bandSide * s.mSideGain[b];
        bandMid = bandMid * s.mMidGain[b];
      }
      const StereoPair newest = {(bandMid + bandSide) * 0.5f, (bandMid - bandSide) * 0.5f};
      centres[b] = {centreSlot[2 * b], centreSlot[2 * b + 1]};
      newestSlot[2 * b] = newest.mL;
      newestSlot[2 * b + 1] = newest.mR;
      if constexpr (!kExtSC)
      {
        magnitudes[2 * b] = DetectorMagnitude(newest.mL + newest.mR);
        magnitudes[2 * b + 1] = DetectorMagnitude(newest.mL - newest.mR);
      }
    }
    if constexpr (kExtSC)
    {
      magnitudes[0] = DetectorMagnitude(scNewest.mL + scNewest.mR);
      magnitudes[1] = DetectorMagnitude(scNewest.mL - scNewest.mR);
    }
    constexpr int kLevels = kExtSC ? 2 : 2 * kNumBands;
    float levels[8];
    if constexpr (kLevels > 4)
      Math::Log8(magnitudes, levels);
    else
      Math::Log4(magnitudes, levels);

    float* const levelSlot = kExtSC ? q.mSCLevels[writeIndex] : q.mBandLevels[writeIndex];
    DetectorSteps steps[3];
    for (int k = 0; k < kLevels; k += 2)
    {
      const DetectorLevels newestLevels = {levels[k] * kDetectorLevelScale,
                                           levels[k + 1] * kDetectorLevelScale};
      steps[k / 2] = DetectorStepsOf({levelSlot[k], levelSlot[k + 1]}, newestLevels);
      levelSlot[k] = newestLevels.mMid;
      levelSlot[k + 1] = newestLevels.mSide;
    }

    // The limiters' stages, then the gains of the bands that apply one, a step at a time across the bands.
    bool anyGain = false;
    for (int b = 0; b < kNumBands; ++b)
    {
      const float lower = LimiterStages<kAdvanced>(limiter[b], limiterSettings[b], steps[kExtSC ? 0 : b]);
      exponents[b] = lower * 1.1512926f;
      // A lower stage of exactly 0 gives a gain of exactly 1; an out limiter applies none.
      anyGain = anyGain || (lower != 0.f && !s.mLimiterOut[b]);
    }

    StereoPair bandOut[3];
    if (anyGain)
    {
      Math::Exp4(exponents, gains);
      bool anyPower = false;
      if constexpr (kAdvanced)
      {
        // x^0 is 1 for every x, and so is 1^y: a ratio of 1:1 or a unity gain needs no power.
        bool ratioed[4] = {false, false, false, false};
        bool anyRatio = false;
        for (int b = 0; b < kNumBands; ++b)
        {
          if (gains[b] == 1.f || s.mLimiterOut[b]) continue;
          if (s.mRatioExp[b] == 0.f)
          {
            gains[b] = 1.f;
            continue;
          }
          ratioInputs[b] = gains[b];
          ratioExps[b] = s.mRatioExp[b];
          ratioed[b] = anyRatio = true;
        }
        if (anyRatio)
        {
          float powers[4];
          Math::Pow4(ratioInputs, ratioExps, powers);
          for (int b = 0; b < kNumBands; ++b)
            if (ratioed[b]) gains[b] = powers[b];
        }
      }
      for (int b = 0; b < kNumBands; ++b)
      {
        const float gain = gains[b];
        if (!kExtSC && gain > 0.1f && gain != 1.f && !s.mLimiterOut[b])
        {
          powerInputs[b] = gain;
          anyPower = true;
        }
      }
      if (anyPower) Math::PowSideMid4(powerInputs, sidePowers, midPowers);
      for (int b = 0; b < kNumBands; ++b)
      {
        if (s.mLimiterOut[b])
        {
          bandOut[b] = centres[b];
          continue;
        }
        const float minBefore = minGain[b];
        bandOut[b] = ApplyLimiterGain<kExtSC>(centres[b], gains[b], sidePowers[b], midPowers[b], minGain[b]);
        if (minGain[b] != minBefore) q.mMeters.mBandMinGain[b].store(minGain[b], kRelaxed);
      }
    }
    else
    {
      for (int b = 0; b < kNumBands; ++b)
        bandOut[b] = s.mLimiterOut[b] ? centres[b] : MidSideRoundTrip(centres[b]);
    }

    float outLeft;
    float outRight;
    if (s.mBypass)
    {
      outLeft = dryL;
      outRight = dryR;
    }
    else
    {
      for (int b = 0; b < kNumBands; ++b)
      {
        bandOut[b].mL = bandOut[b].mL * s.mTrimGain[b];
        bandOut[b].mR = bandOut[b].mR * s.mTrimGain[b];
      }
      if constexpr (kNumBands == 1)
      {
        outLeft = bandOut[0].mL;
        outRight = bandOut[0].mR;
      }
      else
      {
        // -0 is the exact identity of float addition: the sum starts with the first band summed.
        outLeft = -0.f;
        outRight = -0.f;
        const auto add = [&](int b)
        {
          if (!sums[b]) return;
          outLeft = outLeft + bandOut[b].mL;
          outRight = outRight + bandOut[b].mR;
        };
        if constexpr (kNumBands == 3)
        {
          add(2);
          add(1);
          add(0);
        }
        else
        {
          add(0);
          add(1);
        }
      }
      if (s.mDelta)
      {
        outLeft = outLeft - dryL;
        outRight = outRight - dryR;
      }
      if (s.mMonoOut)
      {
        const float mono = (outLeft + outRight) * 0.5f;
        outLeft = mono;
        outRight = mono;
      }
      outLeft = outLeft * s.mIOTrimGain;
      outRight = outRight * s.mIOTrimGain;
    }
    outL[i] = outLeft;
    outR[i] = outRight;

    const float corrL = corrFromDry ? dryL : outLeft;
    const float corrR = corrFromDry ? dryR : outRight;
    const float corrMagnitudes[4] = {CorrelationMagnitude(corrL + corrR), CorrelationMagnitude(corrL - corrR),
                                     0.5f, 0.5f};
    float corrLogs[4];
    Math::Log10x4(corrMagnitudes, corrLogs);
    corrSumLevel += (corrLogs[0] - corrSumLevel) * s.mRecoveryCoef;
    corrDiffLevel += (corrLogs[1] - corrDiffLevel) * s.mRecoveryCoef;
  }

  q.mInCursorL += nFrames;
  q.mInCursorR += nFrames;
  q.mSCCursorL += nFrames;
  q.mSCCursorR += nFrames;
  q.mOutCursorL += nFrames;
  q.mOutCursorR += nFrames;

  q.mDryIndex = dryIndex;
  q.mWindowIndex = windowIndex;
  q.mWriteIndex = writeIndex;
  q.mBassMonoState[0] = bassMonoL;
  q.mBassMonoState[1] = bassMonoR;
  q.mCorrSumLevel = corrSumLevel;
  q.mCorrDiffLevel = corrDiffLevel;
  for (int b = 0; b < kNumBands; ++b)
  {
    q.mMeanM[b] = limiter[b].mMeanM;
    q.mMeanS[b] = limiter[b].mMeanS;
    q.mGainState1[b] = limiter[b].mGainState1;
    q.mGainState2[b] = limiter[b].mGainState2;
  }
}
} // namespace
} // namespace engine_loop
