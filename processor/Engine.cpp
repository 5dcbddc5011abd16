#include <cmath>

#include "DenormalModeScope.h"
#include "Limiter.h"
#include "Quorvale.h"

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// The math functions of the per-sample steps, on the first count values of each array; the values beyond
// are not used. Gathered so that each is one loop across the bands.
void Logs(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log(in[i]);
}

void Exps(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::exp(in[i]);
}

void Pows(const float* x, const float* y, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::pow(x[i], y[i]);
}

void SideMidPowers(const float* gains, float* side, float* mid, int count)
{
  for (int i = 0; i < count; ++i)
  {
    side[i] = std::pow(gains[i], 0.67f);
    mid[i] = std::pow(gains[i], -0.33f);
  }
}

void Log10s(const float* in, float* out, int count)
{
  for (int i = 0; i < count; ++i)
    out[i] = std::log10(in[i]);
}

// The correlation meter's magnitude floor: log10 never sees less than -5.
float CorrelationMagnitude(float x)
{
  const float magnitude = std::fabs(x);
  return magnitude < 1e-5f ? 1e-5f : magnitude;
}
} // namespace

Quorvale::SampleLoop Quorvale::SelectSampleLoop(const EngineSettings& s)
{
  static constexpr SampleLoop kLoops[3][2][2] = {
      {{&Quorvale::ProcessSamples<1, false, false>, &Quorvale::ProcessSamples<1, false, true>},
       {&Quorvale::ProcessSamples<1, true, false>, &Quorvale::ProcessSamples<1, true, true>}},
      {{&Quorvale::ProcessSamples<2, false, false>, &Quorvale::ProcessSamples<2, false, true>},
       {&Quorvale::ProcessSamples<2, true, false>, &Quorvale::ProcessSamples<2, true, true>}},
      {{&Quorvale::ProcessSamples<3, false, false>, &Quorvale::ProcessSamples<3, false, true>},
       {&Quorvale::ProcessSamples<3, true, false>, &Quorvale::ProcessSamples<3, true, true>}},
  };
  const int bandIdx = s.mNumBands >= 3 ? 2 : (s.mNumBands == 2 ? 1 : 0);
  return kLoops[bandIdx][s.mAdvanced ? 1 : 0][s.mExtSC ? 1 : 0];
}

void Quorvale::TakeEngineSettings()
{
  iplug::ParamGate& gate = GetParamGate();
  if (!gate.TryEnter()) return;

  EngineSettings& s = mEngineSettings;
  s.mNumBands = mNumBands;
  s.mBypass = mBypass;
  s.mDelta = mDelta;
  s.mMonoOut = mMonoOut;
  s.mBassMonoOut = mBassMonoOut;
  s.mCorrFromInput = mCorrFromInput;
  s.mAdvanced = mAdvanced;
  s.mExtSC = mExtSC;
  s.mWidthOut[0] = mLWidthOut;
  s.mWidthOut[1] = mMWidthOut;
  s.mWidthOut[2] = mHWidthOut;
  s.mLimiterOut[0] = mLLimiterOut;
  s.mLimiterOut[1] = mMLimiterOut;
  s.mLimiterOut[2] = mHLimiterOut;
  s.mSolo[0] = mLSolo;
  s.mSolo[1] = mMSolo;
  s.mSolo[2] = mHSolo;
  for (int b = 0; b < 3; ++b)
  {
    s.mSideGain[b] = mSideGain[b];
    s.mMidGain[b] = mMidGain[b];
    s.mTrimGain[b] = mTrimGain[b];
    s.mReleaseCoef[b] = mReleaseCoef[b];
    s.mRatioExp[b] = mRatioExp[b];
    s.mOffsetLevel[b] = mOffsetLevel[b];
  }
  s.mIOTrimGain = mIOTrimGain;
  s.mBassMonoCoef[0] = mBassMonoCoef[0];
  s.mBassMonoCoef[1] = mBassMonoCoef[1];
  s.mRecoveryCoef = mRecoveryCoef;
  s.mInvWindowLength = mInvWindowLength;
  s.mLowpass = mLowpass->Coefs();
  s.mHighpass = mHighpass->Coefs();
  s.mValid = true;

  // A clear requested by a reaction on another thread happens here, between blocks, never inside one.
  if (mClearRequested.exchange(false)) ClearAudioState();

  gate.Leave();
}

// Audio thread.
void Quorvale::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const DenormalModeScope denormalMode;

  TakeEngineSettings();

  for (auto& minGain : mMeters.mBandMinGain)
    minGain.store(1.f, kRelaxed);

  if (nFrames > 0)
  {
    // Cursors only for a block with samples: a host may pass no buffers with an empty block.
    mInCursorL = inputs[0];
    mInCursorR = inputs[1];
    const bool sideChainConnected =
        IsChannelConnected(iplug::kInput, 2) && IsChannelConnected(iplug::kInput, 3);
    mSCCursorL = sideChainConnected ? inputs[2] : inputs[0];
    mSCCursorR = sideChainConnected ? inputs[3] : inputs[1];
    mOutCursorL = outputs[0];
    mOutCursorR = outputs[1];

    if (mEngineSettings.mValid && mWindowLength > 0)
      (this->*SelectSampleLoop(mEngineSettings))(nFrames);
    else
      OutputSilence(nFrames);
  }

  PublishCorrelation();
  mMeters.mReady.store(true, std::memory_order_release);
}

void Quorvale::RebuildDetectorLevels(bool sideChain)
{
  for (int slot = 0; slot < kWindowSlots; ++slot)
  {
    if (sideChain)
    {
      const DetectorLevels levels = DetectorLevelsOf({mSCWindow[slot][0], mSCWindow[slot][1]});
      mSCLevels[slot][0] = levels.mMid;
      mSCLevels[slot][1] = levels.mSide;
    }
    else
    {
      for (int b = 0; b < 3; ++b)
      {
        const DetectorLevels levels =
            DetectorLevelsOf({mBandWindow[slot][2 * b], mBandWindow[slot][2 * b + 1]});
        mBandLevels[slot][2 * b] = levels.mMid;
        mBandLevels[slot][2 * b + 1] = levels.mSide;
      }
    }
  }
  (sideChain ? mSCLevelsCurrent : mBandLevelsCurrent) = true;
}

void Quorvale::OutputSilence(int nFrames)
{
  for (int i = 0; i < nFrames; ++i)
  {
    mOutCursorL[i] = 0.0;
    mOutCursorR[i] = 0.0;
  }
}

void Quorvale::PublishCorrelation()
{
  const float sum = exp10f(mCorrSumLevel);
  const float diff = exp10f(mCorrDiffLevel);
  mMeters.mCorrelation.store(sum >= diff ? 1.f - diff / sum : sum / diff - 1.f, kRelaxed);
}

template <int kNumBands, bool kAdvanced, bool kExtSC> void Quorvale::ProcessSamples(int nFrames)
{
  // Only the detector in use keeps its level ring current; the other is rebuilt should the detector change
  // without the clear that normally comes with it.
  if constexpr (kExtSC)
  {
    if (!mSCLevelsCurrent) RebuildDetectorLevels(true);
    mBandLevelsCurrent = false;
  }
  else
  {
    if (!mBandLevelsCurrent) RebuildDetectorLevels(false);
    mSCLevelsCurrent = false;
  }

  // Locals so the compiler knows the ring writes cannot change them.
  const EngineSettings s = mEngineSettings;
  const int32_t latency = mLatency;
  const int32_t windowLength = mWindowLength;
  LowpassFilter2& lowpass = *mLowpass;
  HighpassFilter2& highpass = *mHighpass;

  const double* const inL = mInCursorL;
  const double* const inR = mInCursorR;
  const double* const scInL = mSCCursorL;
  const double* const scInR = mSCCursorR;
  double* const outL = mOutCursorL;
  double* const outR = mOutCursorR;

  int32_t dryIndex = mDryIndex;
  int32_t windowIndex = mWindowIndex;
  int32_t writeIndex = mWriteIndex;
  float bassMonoL = mBassMonoState[0];
  float bassMonoR = mBassMonoState[1];
  float corrSumLevel = mCorrSumLevel;
  float corrDiffLevel = mCorrDiffLevel;

  LimiterBandState limiter[3];
  LimiterBandSettings limiterSettings[3];
  float minGain[3] = {1.f, 1.f, 1.f};
  for (int b = 0; b < 3; ++b)
  {
    limiter[b] = {mMeanM[b], mMeanS[b], mGainState1[b], mGainState2[b]};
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

    float* const drySlot = mDryDelay[dryIndex];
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

    float* const newestSlot = mBandWindow[writeIndex];
    const float* const centreSlot = mBandWindow[windowIndex];
    float* const scSlot = mSCWindow[writeIndex];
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
      Logs(magnitudes, levels, kLevels);
    else
      Logs(magnitudes, levels, kLevels);

    float* const levelSlot = kExtSC ? mSCLevels[writeIndex] : mBandLevels[writeIndex];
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
      Exps(exponents, gains, kNumBands);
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
          Pows(ratioInputs, ratioExps, powers, kNumBands);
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
      if (anyPower) SideMidPowers(powerInputs, sidePowers, midPowers, kNumBands);
      for (int b = 0; b < kNumBands; ++b)
      {
        if (s.mLimiterOut[b])
        {
          bandOut[b] = centres[b];
          continue;
        }
        const float minBefore = minGain[b];
        bandOut[b] = ApplyLimiterGain<kExtSC>(centres[b], gains[b], sidePowers[b], midPowers[b], minGain[b]);
        if (minGain[b] != minBefore) mMeters.mBandMinGain[b].store(minGain[b], kRelaxed);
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
    Log10s(corrMagnitudes, corrLogs, 2);
    corrSumLevel += (corrLogs[0] - corrSumLevel) * s.mRecoveryCoef;
    corrDiffLevel += (corrLogs[1] - corrDiffLevel) * s.mRecoveryCoef;
  }

  mInCursorL += nFrames;
  mInCursorR += nFrames;
  mSCCursorL += nFrames;
  mSCCursorR += nFrames;
  mOutCursorL += nFrames;
  mOutCursorR += nFrames;

  mDryIndex = dryIndex;
  mWindowIndex = windowIndex;
  mWriteIndex = writeIndex;
  mBassMonoState[0] = bassMonoL;
  mBassMonoState[1] = bassMonoR;
  mCorrSumLevel = corrSumLevel;
  mCorrDiffLevel = corrDiffLevel;
  for (int b = 0; b < kNumBands; ++b)
  {
    mMeanM[b] = limiter[b].mMeanM;
    mMeanS[b] = limiter[b].mMeanS;
    mGainState1[b] = limiter[b].mGainState1;
    mGainState2[b] = limiter[b].mGainState2;
  }
}
