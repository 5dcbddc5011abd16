/*
 * Processes one audio block of a Quorvale instance in a plain per-sample form, and the optimised
 * engine's output is compared against it. ProcessBlock takes the latest settings only when the
 * parameter gate is free, resets the per-band gain meters and binds the input, side-chain and
 * output cursors. It then dispatches to one of twelve ProcessSamples instantiations, chosen by
 * band count, advanced mode and external side-chain. ProcessSamples loads the instance's ring
 * indices, filter and limiter states into locals, runs every sample through dry delay, bass mono,
 * crossover split, mid/side width, detection, limiting, summing and trims, and stores the state
 * back so the next block continues from it. The helpers in the reference namespace hold the
 * per-band detector and gain arithmetic.
 */
#include "ReferenceEngine.h"

#include <cmath>

#include "DenormalModeScope.h"
#include "Limiter.h"
#include "Quorvale.h"

namespace reference
{
// Meter values are stored without ordering; the release store of mReady at the end of ProcessBlock
// publishes them together.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Absolute value raised to at least 1e-5, so the log10 that follows is never taken of 0 and
// bottoms out at -5; 3e-6 and -3e-6 both give 1e-5.
float CorrelationMagnitude(float x)
{
  const float magnitude = std::fabs(x);
  return magnitude < 1e-5f ? 1e-5f : magnitude;
}

/** ln(magnitude) * 0.868589, with magnitudes below 1e-6 raised to 1e-6, so the floor is -12. */
inline float DetectorLevel(float magnitude)
{
  return std::log(magnitude < 1e-6f ? 1e-6f : magnitude) * 0.868589f;
}

/** Mid and side are sums, not halved. */
inline DetectorSteps DetectorStepsOf(StereoPair oldest, StereoPair newest)
{
  const float midOldest = DetectorLevel(std::fabs(oldest.mL + oldest.mR));
  const float sideOldest = DetectorLevel(std::fabs(oldest.mL - oldest.mR));
  const float midNewest = DetectorLevel(std::fabs(newest.mL + newest.mR));
  const float sideNewest = DetectorLevel(std::fabs(newest.mL - newest.mR));
  return {midNewest - midOldest, sideNewest - sideOldest};
}

/** Updates the band's means and stages from the detector steps and returns the centre pair with the gain
 * applied (unchanged while the band's limiter is out). Lowers minGain to the applied gain. */
template <bool kAdvanced, bool kExtSC>
inline StereoPair LimiterStep(LimiterBandState& state, const LimiterBandSettings& settings,
                              DetectorSteps steps, StereoPair centre, float& minGain)
{
  // Each step divided by the window length changes a mean exactly as the average level over the
  // window changes, without summing the whole ring.
  state.mMeanM += steps.mMid * settings.mInvWindowLength;
  state.mMeanS += steps.mSide * settings.mInvWindowLength;

  float sideMean = state.mMeanS;
  if constexpr (kAdvanced) sideMean = state.mMeanS + settings.mOffsetLevel;

  // Reduction is wanted only while the mid mean lies below the side mean (shifted by the offset in
  // advanced mode); the target is then the negative gap, otherwise 0.
  const float target = state.mMeanM < sideMean ? state.mMeanM - sideMean : 0.f;

  const float previous1 = state.mGainState1;
  // The first stage drops to the target at once and otherwise recovers towards it by the recovery
  // coefficient; from -2 towards 0 with a coefficient of 0.1 it moves to -1.8.
  const float g1 = previous1 >= target ? target : previous1 + (target - previous1) * settings.mRecoveryCoef;

  const float previous2 = state.mGainState2;
  const float d = g1 - previous2;
  // The second stage follows the first, four times faster when falling than when rising.
  const float g2 =
      g1 < previous2 ? previous2 + d * (settings.mReleaseCoef * 4.0f) : previous2 + d * settings.mReleaseCoef;

  state.mGainState1 = g1;
  state.mGainState2 = g2;

  // The gain only acts on the output; an out limiter would compare minGain with 1, which never lowers it.
  if (settings.mLimiterOut) return centre;

  // The smaller stage sets the gain, so either stage alone can hold it down; both at 0 give a gain
  // of 1.
  float gain = std::exp((g2 < g1 ? g2 : g1) * 1.1512926f);
  if constexpr (kAdvanced) gain = std::pow(gain, settings.mRatioExp);

  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;
  float outMid;
  float outSide;
  if constexpr (kExtSC)
  {
    // With an external side-chain the side takes the gain and the mid its complement 2 - gain.
    outSide = side * gain;
    outMid = mid * (2.0f - gain);
  }
  else if (gain > 0.1f)
  {
    // The exponents differ by exactly 1, so side over mid changes by the gain itself; at a gain of
    // 0.5 the side is scaled by about 0.63 and the mid by about 1.26.
    outSide = side * std::pow(gain, 0.67f);
    outMid = mid * std::pow(gain, -0.33f);
  }
  else
  {
    // 2.137962 is 0.1^-0.33: the mid stops rising and the side takes the rest of the change.
    outSide = side * (gain * 2.137962f);
    outMid = mid * 2.137962f;
  }

  // The meter gets the lowest gain the band applied.
  if (minGain > gain) minGain = gain;
  // Mid and side are unhalved sums, so halving here gives back left and right.
  return {(outMid + outSide) * 0.5f, (outMid - outSide) * 0.5f};
}
} // namespace reference

void ReferenceEngine::ProcessBlock(Quorvale& plug, double** inputs, double** outputs, int nFrames)
{
  // Denormal handling is set for the whole block and restored when the scope ends.
  const DenormalModeScope denormalMode;

  // The settings copied in full at every block the gate is free, whatever changed.
  iplug::ParamGate& gate = plug.GetParamGate();
  // TryEnter keeps the audio thread from waiting; while another thread holds the gate, the block
  // runs on the settings copied earlier.
  if (gate.TryEnter())
  {
    plug.CopyEngineSettings();
    // exchange clears the request as it reads it, so each request clears the audio state once.
    if (plug.mClearRequested.exchange(false)) plug.ClearAudioState();
    gate.Leave();
  }

  // Reset before processing so the meters report only this block's lowest gains.
  for (auto& minGain : plug.mMeters.mBandMinGain)
    minGain.store(1.f, reference::kRelaxed);

  if (nFrames > 0)
  {
    plug.mInCursorL = inputs[0];
    plug.mInCursorR = inputs[1];
    // Both side-chain channels must be connected; otherwise the main input also feeds the
    // detector.
    const bool sideChainConnected =
        plug.IsChannelConnected(iplug::kInput, 2) && plug.IsChannelConnected(iplug::kInput, 3);
    plug.mSCCursorL = sideChainConnected ? inputs[2] : inputs[0];
    plug.mSCCursorR = sideChainConnected ? inputs[3] : inputs[1];
    plug.mOutCursorL = outputs[0];
    plug.mOutCursorR = outputs[1];

    const EngineSettings& s = plug.mEngineSettings;
    // Without valid settings or a positive window length, no loop runs and the block is silent.
    if (!s.mValid || plug.mWindowLength <= 0)
    {
      plug.OutputSilence(nFrames);
    }
    else
    {
      using Loop = void (*)(Quorvale&, int);
      static constexpr Loop kLoops[3][2][2] = {
          {{&ProcessSamples<1, false, false>, &ProcessSamples<1, false, true>},
           {&ProcessSamples<1, true, false>, &ProcessSamples<1, true, true>}},
          {{&ProcessSamples<2, false, false>, &ProcessSamples<2, false, true>},
           {&ProcessSamples<2, true, false>, &ProcessSamples<2, true, true>}},
          {{&ProcessSamples<3, false, false>, &ProcessSamples<3, false, true>},
           {&ProcessSamples<3, true, false>, &ProcessSamples<3, true, true>}},
      };
      // Any count below 2, including 0, uses the one-band loop.
      const int bandIdx = s.mNumBands >= 3 ? 2 : (s.mNumBands == 2 ? 1 : 0);
      kLoops[bandIdx][s.mAdvanced ? 1 : 0][s.mExtSC ? 1 : 0](plug, nFrames);
    }
  }

  // Correlation and readiness are published even for an empty block.
  plug.PublishCorrelation();
  plug.mMeters.mReady.store(true, std::memory_order_release);
}

template <int kNumBands, bool kAdvanced, bool kExtSC>
void ReferenceEngine::ProcessSamples(Quorvale& plug, int nFrames)
{
  // Locals so the compiler knows the ring writes cannot change them.
  const EngineSettings s = plug.mEngineSettings;
  const int32_t latency = plug.mLatency;
  const int32_t windowLength = plug.mWindowLength;
  LowpassFilter2& lowpass = *plug.mLowpass;
  HighpassFilter2& highpass = *plug.mHighpass;

  const double* const inL = plug.mInCursorL;
  const double* const inR = plug.mInCursorR;
  const double* const scInL = plug.mSCCursorL;
  const double* const scInR = plug.mSCCursorR;
  double* const outL = plug.mOutCursorL;
  double* const outR = plug.mOutCursorR;

  int32_t dryIndex = plug.mDryIndex;
  int32_t windowIndex = plug.mWindowIndex;
  int32_t writeIndex = plug.mWriteIndex;
  float bassMonoL = plug.mBassMonoState[0];
  float bassMonoR = plug.mBassMonoState[1];
  float corrSumLevel = plug.mCorrSumLevel;
  float corrDiffLevel = plug.mCorrDiffLevel;

  LimiterBandState limiter[3];
  LimiterBandSettings limiterSettings[3];
  float minGain[3] = {1.f, 1.f, 1.f};
  // All three bands are loaded whatever the count, but only kNumBands of them are written back at
  // the end.
  for (int b = 0; b < 3; ++b)
  {
    limiter[b] = {plug.mMeanM[b], plug.mMeanS[b], plug.mGainState1[b], plug.mGainState2[b]};
    limiterSettings[b] = {s.mReleaseCoef[b], s.mRatioExp[b],     s.mOffsetLevel[b],
                          s.mRecoveryCoef,   s.mInvWindowLength, s.mLimiterOut[b]};
  }

  // Which bands the output sums. No solo means all of them, which gives the same sums in the same order.
  bool sums[3] = {s.mSolo[0], s.mSolo[1], kNumBands == 3 && s.mSolo[2]};
  if (!sums[0] && !sums[1] && !sums[2]) sums[0] = sums[1] = sums[2] = true;
  // Under bypass the output is the dry signal, so the correlation follows it.
  const bool corrFromDry = s.mCorrFromInput || s.mBypass;

  for (int i = 0; i < nFrames; ++i)
  {
    float l = static_cast<float>(inL[i]);
    float r = static_cast<float>(inR[i]);
    const StereoPair scNewest = {static_cast<float>(scInL[i]), static_cast<float>(scInR[i])};

    // The dry delay is latency slots long, so the slot read before it is overwritten holds the
    // input from latency samples ago.
    if (++dryIndex >= latency) dryIndex = 0;
    if (++windowIndex >= windowLength) windowIndex = 0;
    // A window of 100, a latency of 30 and a window index of 80 give 110, which wraps to 10.
    writeIndex = latency + windowIndex; // (latency + windowIndex) mod windowLength, both below windowLength
    if (writeIndex >= windowLength) writeIndex -= windowLength;

    float* const drySlot = plug.mDryDelay[dryIndex];
    const float dryL = drySlot[0];
    const float dryR = drySlot[1];
    drySlot[0] = l;
    drySlot[1] = r;

    // Near silence on both channels resets the bass mono state instead of letting it decay, and
    // leaves the samples as they are.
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
        // Each channel gets half the difference of the two lowpassed channels, which makes their
        // low parts equal; with 0.4 left and 0.2 right, the left loses 0.1 and the right gains
        // 0.1.
        const float monoL = l + (bassMonoR - bassMonoL) * 0.5f;
        const float monoR = r + (bassMonoL - bassMonoR) * 0.5f;
        l = monoL;
        r = monoR;
      }
    }

    // Both filters run every sample whatever the band count, so their states stay current.
    StereoPair low;
    lowpass.Process2With(s.mLowpass, l, r, low.mL, low.mR);
    // The bands come from subtraction, so low + mid + high and low + rest both rebuild the
    // bass-mono output up to rounding.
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

    // writeIndex steps once per sample around the ring, so its slot was last written windowLength
    // samples ago and holds the oldest sample; windowIndex trails it by latency, so the centre
    // slot holds the sample from latency samples ago, which is the one output now.
    float* const newestSlot = plug.mBandWindow[writeIndex];
    const float* const centreSlot = plug.mBandWindow[windowIndex];
    float* const scSlot = plug.mSCWindow[writeIndex];
    const StereoPair scOldest = {scSlot[0], scSlot[1]};
    scSlot[0] = scNewest.mL;
    scSlot[1] = scNewest.mR;

    // The side-chain detector levels are the same for every band: computed once.
    DetectorSteps scSteps = {};
    if constexpr (kExtSC) scSteps = reference::DetectorStepsOf(scOldest, scNewest);

    StereoPair bandOut[3];
    for (int b = 0; b < kNumBands; ++b)
    {
      float bandMid = bands[b].mL + bands[b].mR;
      float bandSide = bands[b].mL - bands[b].mR;
      // Width gains act before detection and storage, so the detector and the delayed output both
      // see the widened band.
      if (!s.mWidthOut[b])
      {
        bandSide = bandSide * s.mSideGain[b];
        bandMid = bandMid * s.mMidGain[b];
      }
      const StereoPair newest = {(bandMid + bandSide) * 0.5f, (bandMid - bandSide) * 0.5f};

      const StereoPair oldest = {newestSlot[2 * b], newestSlot[2 * b + 1]};
      const StereoPair centre = {centreSlot[2 * b], centreSlot[2 * b + 1]};
      newestSlot[2 * b] = newest.mL;
      newestSlot[2 * b + 1] = newest.mR;

      DetectorSteps steps;
      if constexpr (kExtSC)
        steps = scSteps;
      else
        steps = reference::DetectorStepsOf(oldest, newest);

      // The meter is written only when this sample lowered the band's minimum.
      const float minBefore = minGain[b];
      bandOut[b] = reference::LimiterStep<kAdvanced, kExtSC>(limiter[b], limiterSettings[b], steps, centre,
                                                             minGain[b]);
      if (minGain[b] != minBefore) plug.mMeters.mBandMinGain[b].store(minGain[b], reference::kRelaxed);
    }

    float outLeft;
    float outRight;
    // Bypass outputs the delayed dry input, keeping the timing of the processed path; trims, delta
    // and mono are skipped.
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
          // Three bands always add high, then mid, then low; float addition depends on this order.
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
      // Delta leaves only what the processing changed against the dry input.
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
    // One-pole smoothing of the log10 sum and difference levels; from -2, with a sum of 0.1 and a
    // coefficient of 0.01, the level moves to -1.99.
    corrSumLevel +=
        (std::log10(reference::CorrelationMagnitude(corrL + corrR)) - corrSumLevel) * s.mRecoveryCoef;
    corrDiffLevel +=
        (std::log10(reference::CorrelationMagnitude(corrL - corrR)) - corrDiffLevel) * s.mRecoveryCoef;
  }

  // The cursors move past the block, so a later call continues where this one ended.
  plug.mInCursorL += nFrames;
  plug.mInCursorR += nFrames;
  plug.mSCCursorL += nFrames;
  plug.mSCCursorR += nFrames;
  plug.mOutCursorL += nFrames;
  plug.mOutCursorR += nFrames;

  plug.mDryIndex = dryIndex;
  plug.mWindowIndex = windowIndex;
  plug.mWriteIndex = writeIndex;
  plug.mBassMonoState[0] = bassMonoL;
  plug.mBassMonoState[1] = bassMonoR;
  plug.mCorrSumLevel = corrSumLevel;
  plug.mCorrDiffLevel = corrDiffLevel;
  // Only the bands the loop ran are stored; the others keep their state.
  for (int b = 0; b < kNumBands; ++b)
  {
    plug.mMeanM[b] = limiter[b].mMeanM;
    plug.mMeanS[b] = limiter[b].mMeanS;
    plug.mGainState1[b] = limiter[b].mGainState1;
    plug.mGainState2[b] = limiter[b].mGainState2;
  }
}

void ReferenceEngine::UseLibraryMath(Quorvale& plug)
{
  // Points the instance's math table at the library's value-by-value functions.
  plug.mMath = &vector_math::LibraryFunctions();
}
