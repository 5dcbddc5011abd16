#pragma once

#include <cmath>

#include "BandLanes.h"

// The look-ahead side limiter of one band, one sample at a time. Inline because the engine calls it for
// every band of every sample; all arithmetic is single precision with the constants as given.

struct StereoPair
{
  float mL;
  float mR;
};

/** Running means and smoothing stages of one band, in level units (2 * log10 of an amplitude). */
struct LimiterBandState
{
  float mMeanM;
  float mMeanS;
  float mGainState1;
  float mGainState2;
};

/** What one band's limiter reads from the per-block settings. */
struct LimiterBandSettings
{
  float mReleaseCoef;
  float mRatioExp;
  float mOffsetLevel;
  float mRecoveryCoef;
  float mInvWindowLength;
  bool mLimiterOut;
};

/** How much each detector level moved as the window advanced by one sample. */
struct DetectorSteps
{
  float mMid;  // mid newest - mid oldest
  float mSide; // side newest - side oldest
};

/** The mid and side detector levels of one pair. */
struct DetectorLevels
{
  float mMid;
  float mSide;
};

/** Magnitudes below 1e-6 are raised to 1e-6, so the lowest detector level is -12. */
inline float DetectorMagnitude(float x)
{
  const float magnitude = std::fabs(x);
  return magnitude < 1e-6f ? 1e-6f : magnitude;
}

/** A detector level is ln(magnitude) times this. */
constexpr float kDetectorLevelScale = 0.868589f;

inline float DetectorLevel(float magnitude)
{
  return std::log(magnitude < 1e-6f ? 1e-6f : magnitude) * kDetectorLevelScale;
}

/** Mid and side are sums, not halved. */
inline DetectorLevels DetectorLevelsOf(StereoPair pair)
{
  return {DetectorLevel(std::fabs(pair.mL + pair.mR)), DetectorLevel(std::fabs(pair.mL - pair.mR))};
}

inline DetectorSteps DetectorStepsOf(DetectorLevels oldest, DetectorLevels newest)
{
  return {newest.mMid - oldest.mMid, newest.mSide - oldest.mSide};
}

/** Updates the band's means and stages from the detector steps; returns the lower stage, which decides the
 * gain (g1 when they are equal). They run whether or not the band's limiter is out. */
template <bool kAdvanced>
inline float LimiterStages(LimiterBandState& state, const LimiterBandSettings& settings, DetectorSteps steps)
{
  state.mMeanM += steps.mMid * settings.mInvWindowLength;
  state.mMeanS += steps.mSide * settings.mInvWindowLength;

  float sideMean = state.mMeanS;
  if constexpr (kAdvanced) sideMean = state.mMeanS + settings.mOffsetLevel;

  const float target = state.mMeanM < sideMean ? state.mMeanM - sideMean : 0.f;

  const float previous1 = state.mGainState1;
  const float g1 = previous1 >= target ? target : previous1 + (target - previous1) * settings.mRecoveryCoef;

  const float previous2 = state.mGainState2;
  const float d = g1 - previous2;
  const float g2 =
      g1 < previous2 ? previous2 + d * (settings.mReleaseCoef * 4.0f) : previous2 + d * settings.mReleaseCoef;

  state.mGainState1 = g1;
  state.mGainState2 = g2;
  return g2 < g1 ? g2 : g1;
}

/** The detector steps of up to three pairs, mid and side each in the lanes of one register. */
struct DetectorStepLanes
{
  __m128 mMid;
  __m128 mSide;
};

/** The steps of kPairs level pairs: the logarithms of the newest magnitudes (mid, side, mid, side...) scaled
 * to levels, less the oldest levels held in slot, which then takes the newest levels. The logarithms were
 * just stored value by value: read back the same way, as a wider load would wait for those stores. */
template <int kPairs> inline DetectorStepLanes DetectorStepsOf(const float* newestLogs, float* slot)
{
  const auto at = [newestLogs](int k) { return k < 2 * kPairs ? newestLogs[k] : 0.f; };
  const __m128 scale = _mm_set1_ps(kDetectorLevelScale);
  const __m128 newestMid = _mm_mul_ps(_mm_setr_ps(at(0), at(2), at(4), 0.f), scale);
  const __m128 newestSide = _mm_mul_ps(_mm_setr_ps(at(1), at(3), at(5), 0.f), scale);

  __m128 oldestLow;
  __m128 oldestHigh = _mm_setzero_ps();
  if constexpr (kPairs == 1)
    oldestLow = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(slot));
  else
    oldestLow = _mm_loadu_ps(slot);
  if constexpr (kPairs == 3)
    oldestHigh = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(slot + 4));
  const __m128 oldestMid = _mm_shuffle_ps(oldestLow, oldestHigh, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 oldestSide = _mm_shuffle_ps(oldestLow, oldestHigh, _MM_SHUFFLE(3, 1, 3, 1));

  StoreInterleaved<kPairs>(slot, newestMid, newestSide);
  return {_mm_sub_ps(newestMid, oldestMid), _mm_sub_ps(newestSide, oldestSide)};
}

/** The stages of up to three bands at once, one band per lane (the fourth lane is spare), with the steps of
 * LimiterStages lane by lane and its choices made by masks instead of branches: the same bits, and no
 * mispredicted branch where the limiter's state moves back and forth. */
template <bool kAdvanced, int kBands> class LimiterBandsStages
{
public:
  /** The state from four-lane arrays of the bands' means and stages; release and offset per band likewise;
   * all 16-byte aligned, the fourth lanes spare. */
  LimiterBandsStages(const float* meanM, const float* meanS, const float* gain1, const float* gain2,
                     const float* release, const float* offset, float recovery, float invWindowLength)
      : mMeanM(_mm_load_ps(meanM)), mMeanS(_mm_load_ps(meanS)), mGain1(_mm_load_ps(gain1)),
        mGain2(_mm_load_ps(gain2)), mOffset(_mm_load_ps(offset)), mRelease(_mm_load_ps(release)),
        mRelease4(_mm_mul_ps(mRelease, _mm_set1_ps(4.0f))), mRecovery(_mm_set1_ps(recovery)),
        mInvWindowLength(_mm_set1_ps(invWindowLength))
  {
  }

  /** One sample: the mid and side steps of each band in; the lower stage of each band into lowers (16-byte
   * aligned, four values). */
  void Step(__m128 stepMid, __m128 stepSide, float* lowers)
  {
    mMeanM = _mm_add_ps(mMeanM, _mm_mul_ps(stepMid, mInvWindowLength));
    mMeanS = _mm_add_ps(mMeanS, _mm_mul_ps(stepSide, mInvWindowLength));
    const __m128 sideMean = kAdvanced ? _mm_add_ps(mMeanS, mOffset) : mMeanS;

    // meanM < sideMean ? meanM - sideMean : +0
    const __m128 target = _mm_and_ps(_mm_cmplt_ps(mMeanM, sideMean), _mm_sub_ps(mMeanM, sideMean));

    const __m128 previous1 = mGain1;
    const __m128 recovered = _mm_add_ps(previous1, _mm_mul_ps(_mm_sub_ps(target, previous1), mRecovery));
    const __m128 g1 = SelectLanes(_mm_cmpge_ps(previous1, target), target, recovered);

    const __m128 previous2 = mGain2;
    const __m128 d = _mm_sub_ps(g1, previous2);
    const __m128 g2 =
        SelectLanes(_mm_cmplt_ps(g1, previous2), _mm_add_ps(previous2, _mm_mul_ps(d, mRelease4)),
                    _mm_add_ps(previous2, _mm_mul_ps(d, mRelease)));

    mGain1 = g1;
    mGain2 = g2;
    _mm_store_ps(lowers, _mm_min_ps(g2, g1)); // g2 < g1 ? g2 : g1, exactly
  }

  /** The state of the first kBands bands back into the arrays it came from; the other lanes keep theirs. */
  void Store(float* meanM, float* meanS, float* gain1, float* gain2) const
  {
    const auto store = [](float* to, __m128 value)
    {
      if constexpr (kBands == 3)
        _mm_store_ps(to, value); // the spare lane is never read
      else
        _mm_store_ps(to, SelectLanes(LaneMask(true, kBands > 1, false), value, _mm_load_ps(to)));
    };
    store(meanM, mMeanM);
    store(meanS, mMeanS);
    store(gain1, mGain1);
    store(gain2, mGain2);
  }

private:
  __m128 mMeanM, mMeanS, mGain1, mGain2;
  const __m128 mOffset, mRelease, mRelease4, mRecovery, mInvWindowLength;
};

/** The same stages band by band with LimiterStages and its branches, in the same frame as the lanes above:
 * for a single band, and for very short blocks, where each sample waits for the one before it and the
 * branches' shorter path counts more than the mispredictions the masks avoid. */
template <bool kAdvanced, int kBands> class ScalarBandsStages
{
public:
  ScalarBandsStages(const float* meanM, const float* meanS, const float* gain1, const float* gain2,
                    const float* release, const float* offset, float recovery, float invWindowLength)
  {
    for (int b = 0; b < kBands; ++b)
    {
      mState[b] = {meanM[b], meanS[b], gain1[b], gain2[b]};
      mSettings[b] = {release[b], 0.f, offset[b], recovery, invWindowLength, false}; // ratio and flag unread
    }
  }

  /** One sample: the mid and side steps of each band in; the lower stage of each band into lowers. */
  void Step(__m128 stepMid, __m128 stepSide, float* lowers)
  {
    alignas(16) float mids[4], sides[4];
    _mm_store_ps(mids, stepMid);
    _mm_store_ps(sides, stepSide);
    for (int b = 0; b < kBands; ++b)
      lowers[b] = LimiterStages<kAdvanced>(mState[b], mSettings[b], {mids[b], sides[b]});
  }

  void Store(float* meanM, float* meanS, float* gain1, float* gain2) const
  {
    for (int b = 0; b < kBands; ++b)
    {
      meanM[b] = mState[b].mMeanM;
      meanS[b] = mState[b].mMeanS;
      gain1[b] = mState[b].mGainState1;
      gain2[b] = mState[b].mGainState2;
    }
  }

private:
  LimiterBandState mState[kBands];
  LimiterBandSettings mSettings[kBands];
};

/** The centre pair through mid/side and back, as a gain of exactly 1 leaves it. */
inline StereoPair MidSideRoundTrip(StereoPair centre)
{
  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;
  return {(mid + side) * 0.5f, (mid - side) * 0.5f};
}

/** Applies the gain to the centre pair by the law of the detector in use and lowers minGain to it, without
 * branches on the gain. sidePower and midPower are gain^0.67 and gain^-0.33 where that law reads them (gains
 * above 0.1), and exactly 1 for a gain of exactly 1, which then multiplies mid and side by exactly 1 and
 * leaves only the mid/side round trip. */
template <bool kExtSC>
[[gnu::always_inline]] inline StereoPair ApplyLimiterGain(StereoPair centre, float gain, float sidePower,
                                                          float midPower, float& minGain)
{
  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;
  float outMid;
  float outSide;
  if constexpr (kExtSC)
  {
    outSide = side * gain;
    outMid = mid * (2.0f - gain);
  }
  else
  {
    const bool powers = gain > 0.1f;
    outSide = side * (powers ? sidePower : gain * 2.137962f);
    outMid = mid * (powers ? midPower : 2.137962f);
  }
  minGain = minGain > gain ? gain : minGain;
  return {(outMid + outSide) * 0.5f, (outMid - outSide) * 0.5f};
}

/** One band's whole step with the library's functions, as the engine does it across the bands. */
template <bool kAdvanced, bool kExtSC>
inline StereoPair LimiterStep(LimiterBandState& state, const LimiterBandSettings& settings,
                              DetectorSteps steps, StereoPair centre, float& minGain)
{
  const float lower = LimiterStages<kAdvanced>(state, settings, steps);
  if (settings.mLimiterOut) return centre;
  float gain = std::exp(lower * 1.1512926f);
  if constexpr (kAdvanced) gain = std::pow(gain, settings.mRatioExp);
  const bool powers = !kExtSC && gain > 0.1f;
  return ApplyLimiterGain<kExtSC>(centre, gain, powers ? std::pow(gain, 0.67f) : 1.f,
                                  powers ? std::pow(gain, -0.33f) : 1.f, minGain);
}
