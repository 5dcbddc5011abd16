#include <cmath>
#include <type_traits>

#include "DenormalModeScope.h"
#include "InputSample.h"
#include "Limiter.h"
#include "Powers.h"
#include "Quorvale.h"
#include "VectorMath.h"

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// The math functions over the arrays of a chunk: through a set of functions over arrays, or, with no set,
// the library called directly, which costs least for the few values of very short blocks.
struct ChunkMath
{
  const vector_math::MathFunctions* mSet;

  void Logs(const float* in, float* out, int n) const
  {
    mSet ? mSet->mLogs(in, out, n) : vector_math::LibraryLogs(in, out, n);
  }
  void Exps(const float* in, float* out, int n) const
  {
    mSet ? mSet->mExps(in, out, n) : vector_math::LibraryExps(in, out, n);
  }
  void Pows(const float* x, const float* y, float* out, int n) const
  {
    mSet ? mSet->mPows(x, y, out, n) : vector_math::LibraryPows(x, y, out, n);
  }
  void SideMidPowers(const float* x, float* side, float* mid, int n) const
  {
    mSet ? mSet->mSideMidPowers(x, side, mid, n) : vector_math::LibrarySideMidPowers(x, side, mid, n);
  }
  void Log10s(const float* in, float* out, int n) const
  {
    mSet ? mSet->mLog10s(in, out, n) : vector_math::LibraryLog10s(in, out, n);
  }
};

// The correlation meter's magnitude floor: log10 never sees less than -5.
float CorrelationMagnitude(float x)
{
  const float magnitude = std::fabs(x);
  return magnitude < 1e-5f ? 1e-5f : magnitude;
}
} // namespace

Quorvale::SampleLoop Quorvale::SelectSampleLoop(const EngineSettings& s, int nFrames)
{
  // One loop per band count, limiter mode, detector and block length (below 8 frames: a few frames).
  static constexpr SampleLoop kLoops[3][2][2][2] = {
      {{{&Quorvale::ProcessSamples<1, false, false, false>, &Quorvale::ProcessSamples<1, false, false, true>},
        {&Quorvale::ProcessSamples<1, false, true, false>, &Quorvale::ProcessSamples<1, false, true, true>}},
       {{&Quorvale::ProcessSamples<1, true, false, false>, &Quorvale::ProcessSamples<1, true, false, true>},
        {&Quorvale::ProcessSamples<1, true, true, false>, &Quorvale::ProcessSamples<1, true, true, true>}}},
      {{{&Quorvale::ProcessSamples<2, false, false, false>, &Quorvale::ProcessSamples<2, false, false, true>},
        {&Quorvale::ProcessSamples<2, false, true, false>, &Quorvale::ProcessSamples<2, false, true, true>}},
       {{&Quorvale::ProcessSamples<2, true, false, false>, &Quorvale::ProcessSamples<2, true, false, true>},
        {&Quorvale::ProcessSamples<2, true, true, false>, &Quorvale::ProcessSamples<2, true, true, true>}}},
      {{{&Quorvale::ProcessSamples<3, false, false, false>, &Quorvale::ProcessSamples<3, false, false, true>},
        {&Quorvale::ProcessSamples<3, false, true, false>, &Quorvale::ProcessSamples<3, false, true, true>}},
       {{&Quorvale::ProcessSamples<3, true, false, false>, &Quorvale::ProcessSamples<3, true, false, true>},
        {&Quorvale::ProcessSamples<3, true, true, false>, &Quorvale::ProcessSamples<3, true, true, true>}}},
  };
  const int bandIdx = s.mNumBands >= 3 ? 2 : (s.mNumBands == 2 ? 1 : 0);
  return kLoops[bandIdx][s.mAdvanced ? 1 : 0][s.mExtSC ? 1 : 0][nFrames < 8 ? 1 : 0];
}

void Quorvale::TakeEngineSettings()
{
  iplug::ParamGate& gate = GetParamGate();
  // Nothing to take when no one left the gate since the last copy and no clear waits: no locked instruction
  // for the entry. An owner inside right now counts when it leaves, and the next block takes its changes.
  if (mEngineSettings.mValid && gate.PeekChangeCount() == mSettingsChangeCount &&
      !mClearRequested.load(std::memory_order_relaxed) && !gate.IsHeldByThisThread())
    return;
  if (!gate.TryEnter()) return;

  // Every change to the values below is made inside the gate: with no one inside since the last copy, the
  // copy still holds.
  if (!mEngineSettings.mValid || gate.IsNested() || gate.ChangeCount() != mSettingsChangeCount)
    CopyEngineSettings();
  mSettingsChangeCount = gate.ChangeCount();

  // A clear requested by a reaction on another thread happens here, between blocks, never inside one.
  // A plain load first: the exchange, a locked instruction, only once a clear is requested.
  if (mClearRequested.load(std::memory_order_relaxed) && mClearRequested.exchange(false)) ClearAudioState();

  gate.LeaveUnchanged();
}

void Quorvale::CopyEngineSettings()
{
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
    s.mWidthSideGain[b] = s.mWidthOut[b] ? 1.f : mSideGain[b];
    s.mWidthMidGain[b] = s.mWidthOut[b] ? 1.f : mMidGain[b];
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
}

// Audio thread.
void Quorvale::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const DenormalModeScope denormalMode;

  TakeEngineSettings();

  // A block whose output the host bypass drops publishes nothing: the meters stand still.
  const bool publish = !IsOutputDiscarded();
  if (publish)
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
      (this->*SelectSampleLoop(mEngineSettings, nFrames))(nFrames);
    else
      OutputSilence(nFrames);
  }

  if (!publish) return;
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
  mMeters.mCorrelation.Publish(mCorrSumLevel, mCorrDiffLevel, kRelaxed);
}

template <int kNumBands, bool kAdvanced, bool kExtSC, bool kFewFrames>
void Quorvale::ProcessSamples(int nFrames)
{
  // The limiter stages in lanes for two or three bands in longer blocks; band by band otherwise.
  using Stages = std::conditional_t<kFewFrames || kNumBands == 1, ScalarBandsStages<kAdvanced, kNumBands>,
                                    LimiterBandsStages<kAdvanced, kNumBands>>;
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

  const EngineSettings& s = mEngineSettings;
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

  float minGain[3] = {1.f, 1.f, 1.f};
  // An out limiter applies no gain: its lanes never reach the math functions.
  bool limiting[3] = {};
  for (int b = 0; b < kNumBands; ++b)
    limiting[b] = !s.mLimiterOut[b];

  // Which bands the output sums. No solo means all of them, which gives the same sums in the same order.
  bool sums[3] = {s.mSolo[0], s.mSolo[1], kNumBands == 3 && s.mSolo[2]};
  if (!sums[0] && !sums[1] && !sums[2]) sums[0] = sums[1] = sums[2] = true;
  const bool corrFromDry = s.mCorrFromInput || s.mBypass;

  // The samples go through in chunks: first every step up to the detector magnitudes, sample after sample;
  // then each math function over the whole chunk in one loop; then the limiter stages, the gains and the
  // output, sample after sample again. The rings cannot mix samples of one chunk: a pair is read back no
  // sooner than the latency after it was written, and the latency is longer than a chunk.
  constexpr int kChunk = 16;
  constexpr int kLevels = kExtSC ? 2 : 2 * kNumBands; // detector levels per sample
  float magnitudes[kChunk * kLevels];
  float levels[kChunk * kLevels];
  float* levelSlots[kChunk];
  StereoPair dry[kChunk];
  StereoPair centres[kChunk][kNumBands];
  float gains[kChunk][kNumBands];
  float sidePowers[kChunk][kNumBands]; // used only for gains above 0.1 and below 1, as are the next
  float midPowers[kChunk][kNumBands];
  float mathIn[kChunk * kNumBands];
  float mathIn2[kChunk * kNumBands];
  float mathOut[kChunk * kNumBands];
  float mathOut2[kChunk * kNumBands];
  int mathAt[kChunk * kNumBands];
  float corrMagnitudes[2 * kChunk];
  float corrLogs[2 * kChunk];

  // The vector functions pay off from a few values per call; very short blocks are cheaper through the
  // library.
  const ChunkMath math{kFewFrames ? nullptr : mMath};

  for (int start = 0; start < nFrames; start += kChunk)
  {
    const int count = nFrames - start < kChunk ? nFrames - start : kChunk;

    // Vector values are set up for each pass over the chunk, not kept across the math functions' calls,
    // which would save and restore them around every call.
    const __m128 sideGains = _mm_load_ps(s.mWidthSideGain);
    const __m128 midGains = _mm_load_ps(s.mWidthMidGain);

    for (int j = 0; j < count; ++j)
    {
      const int i = start + j;
      // The host's samples in single precision.
      float l = InputSample(inL[i]);
      float r = InputSample(inR[i]);
      const StereoPair scNewest = {InputSample(scInL[i]), InputSample(scInR[i])};

      if (++dryIndex >= latency) dryIndex = 0;
      if (++windowIndex >= windowLength) windowIndex = 0;
      writeIndex = latency + windowIndex; // (latency + windowIndex) mod windowLength, both below windowLength
      if (writeIndex >= windowLength) writeIndex -= windowLength;

      float* const drySlot = mDryDelay[dryIndex];
      dry[j] = {drySlot[0], drySlot[1]};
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

      // The bands side by side, one per lane.
      __m128 bandL;
      __m128 bandR;
      if constexpr (kNumBands == 3)
      {
        bandL = _mm_setr_ps(low.mL, mid.mL, high.mL, 0.f);
        bandR = _mm_setr_ps(low.mR, mid.mR, high.mR, 0.f);
      }
      else if constexpr (kNumBands == 2)
      {
        bandL = _mm_setr_ps(low.mL, rest.mL, 0.f, 0.f);
        bandR = _mm_setr_ps(low.mR, rest.mR, 0.f, 0.f);
      }
      else
      {
        bandL = _mm_setr_ps(l, 0.f, 0.f, 0.f);
        bandR = _mm_setr_ps(r, 0.f, 0.f, 0.f);
      }
      __m128 bandMid = _mm_add_ps(bandL, bandR);
      __m128 bandSide = _mm_sub_ps(bandL, bandR);
      bandSide = _mm_mul_ps(bandSide, sideGains);
      bandMid = _mm_mul_ps(bandMid, midGains);
      const __m128 newestL = _mm_mul_ps(_mm_add_ps(bandMid, bandSide), _mm_set1_ps(0.5f));
      const __m128 newestR = _mm_mul_ps(_mm_sub_ps(bandMid, bandSide), _mm_set1_ps(0.5f));

      float* const newestSlot = mBandWindow[writeIndex];
      const float* const centreSlot = mBandWindow[windowIndex];
      float* const scSlot = mSCWindow[writeIndex];
      scSlot[0] = scNewest.mL;
      scSlot[1] = scNewest.mR;

      for (int b = 0; b < kNumBands; ++b)
        centres[j][b] = {centreSlot[2 * b], centreSlot[2 * b + 1]};
      StoreInterleaved<kNumBands>(newestSlot, newestL, newestR);
      float* const sampleMagnitudes = magnitudes + j * kLevels;
      if constexpr (!kExtSC)
        StoreInterleaved<kNumBands>(sampleMagnitudes, DetectorMagnitudes(_mm_add_ps(newestL, newestR)),
                                    DetectorMagnitudes(_mm_sub_ps(newestL, newestR)));
      // With the side chain, its levels are the same for every band: computed once.
      if constexpr (kExtSC)
      {
        sampleMagnitudes[0] = DetectorMagnitude(scNewest.mL + scNewest.mR);
        sampleMagnitudes[1] = DetectorMagnitude(scNewest.mL - scNewest.mR);
      }
      levelSlots[j] = kExtSC ? mSCLevels[writeIndex] : mBandLevels[writeIndex];
    }

    math.Logs(magnitudes, levels, count * kLevels);

    // The limiter stages. The levels of the pair leaving the window were computed from the same floats when
    // it entered: read back from the level ring, not recomputed.
    // The values for the math functions are gathered with branches: stores to a position known only after
    // the comparisons make later loads wait, which costs more here than the mispredictions.
    int exps = 0;
    Stages stages(mMeanM, mMeanS, mGainState1, mGainState2, s.mReleaseCoef, s.mOffsetLevel, s.mRecoveryCoef,
                  s.mInvWindowLength);
    for (int j = 0; j < count; ++j)
    {
      const DetectorStepLanes steps = DetectorStepsOf<kLevels / 2>(levels + j * kLevels, levelSlots[j]);
      alignas(16) float lowers[4];
      if constexpr (kExtSC)
        stages.Step(_mm_shuffle_ps(steps.mMid, steps.mMid, 0), _mm_shuffle_ps(steps.mSide, steps.mSide, 0),
                    lowers);
      else
        stages.Step(steps.mMid, steps.mSide, lowers);
      for (int b = 0; b < kNumBands; ++b)
      {
        const float lower = lowers[b];
        gains[j][b] = 1.f;
        // A lower stage of exactly 0 gives a gain of exactly 1.
        if (lower != 0.f && limiting[b])
        {
          mathIn[exps] = lower * 1.1512926f;
          mathAt[exps++] = j * kNumBands + b;
        }
      }
    }

    stages.Store(mMeanM, mMeanS, mGainState1, mGainState2);

    // The gains, each function over the chunk's bands that need it.
    if (exps > 0)
    {
      math.Exps(mathIn, mathOut, exps);
      float* const gain = &gains[0][0];
      for (int m = 0; m < exps; ++m)
        gain[mathAt[m]] = mathOut[m];

      if constexpr (kAdvanced)
      {
        // x^0 is 1 for every x, and so is 1^y: a ratio of 1:1 or a unity gain needs no power.
        int pows = 0;
        for (int m = 0; m < exps; ++m)
        {
          const int at = mathAt[m];
          const float ratioExp = s.mRatioExp[at % kNumBands];
          const float g = gain[at];
          if (g == 1.f) continue;
          if (ratioExp == 0.f)
          {
            gain[at] = 1.f;
            continue;
          }
          mathIn[pows] = g;
          mathIn2[pows] = ratioExp;
          mathAt[pows++] = at;
        }
        math.Pows(mathIn, mathIn2, mathOut, pows);
        for (int m = 0; m < pows; ++m)
          gain[mathAt[m]] = mathOut[m];
      }

      if constexpr (!kExtSC)
      {
        // Powers of 1 where none is computed (gains of 1 or at most 0.1), so that the output reads only set
        // values; it uses them for gains above 0.1 and below 1 alone.
        int powers = 0;
        for (int at = 0; at < count * kNumBands; ++at)
        {
          (&sidePowers[0][0])[at] = 1.f;
          (&midPowers[0][0])[at] = 1.f;
          if (gain[at] > 0.1f && gain[at] != 1.f)
          {
            mathIn[powers] = gain[at];
            mathAt[powers++] = at;
          }
        }
        math.SideMidPowers(mathIn, mathOut, mathOut2, powers);
        for (int m = 0; m < powers; ++m)
        {
          (&sidePowers[0][0])[mathAt[m]] = mathOut[m];
          (&midPowers[0][0])[mathAt[m]] = mathOut2[m];
        }
      }
    }

    for (int j = 0; j < count; ++j)
    {
      StereoPair bandOut[3];
      for (int b = 0; b < kNumBands; ++b)
      {
        if (!limiting[b])
          bandOut[b] = centres[j][b];
        else if (gains[j][b] == 1.f)
          bandOut[b] = MidSideRoundTrip(centres[j][b]);
        else if constexpr (kExtSC)
          bandOut[b] = ApplyLimiterGain<true>(centres[j][b], gains[j][b], 1.f, 1.f, minGain[b]);
        else
          bandOut[b] = ApplyLimiterGain<false>(centres[j][b], gains[j][b], sidePowers[j][b], midPowers[j][b],
                                               minGain[b]);
      }

      const float dryL = dry[j].mL;
      const float dryR = dry[j].mR;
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
      outL[start + j] = outLeft;
      outR[start + j] = outRight;

      const float corrL = corrFromDry ? dryL : outLeft;
      const float corrR = corrFromDry ? dryR : outRight;
      corrMagnitudes[2 * j] = CorrelationMagnitude(corrL + corrR);
      corrMagnitudes[2 * j + 1] = CorrelationMagnitude(corrL - corrR);
    }

    math.Log10s(corrMagnitudes, corrLogs, 2 * count);
    for (int j = 0; j < count; ++j)
    {
      corrSumLevel += (corrLogs[2 * j] - corrSumLevel) * s.mRecoveryCoef;
      corrDiffLevel += (corrLogs[2 * j + 1] - corrDiffLevel) * s.mRecoveryCoef;
    }
  }

  mInCursorL += nFrames;
  mInCursorR += nFrames;
  mSCCursorL += nFrames;
  mSCCursorR += nFrames;
  mOutCursorL += nFrames;
  mOutCursorR += nFrames;

  if (!IsOutputDiscarded())
    for (int b = 0; b < kNumBands; ++b)
      if (minGain[b] != 1.f) mMeters.mBandMinGain[b].store(minGain[b], kRelaxed);
  mDryIndex = dryIndex;
  mWindowIndex = windowIndex;
  mWriteIndex = writeIndex;
  mBassMonoState[0] = bassMonoL;
  mBassMonoState[1] = bassMonoR;
  mCorrSumLevel = corrSumLevel;
  mCorrDiffLevel = corrDiffLevel;
}
