#pragma once

#include <cmath>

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

/** ln(magnitude) * 0.868589, with magnitudes below 1e-6 raised to 1e-6, so the floor is -12. */
inline float DetectorLevel(float magnitude)
{
  return std::log(magnitude < 1e-6f ? 1e-6f : magnitude) * 0.868589f;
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

/** Updates the band's means and stages from the detector steps and returns the centre pair with the gain
 * applied (unchanged while the band's limiter is out). Lowers minGain to the applied gain. */
template <bool kAdvanced, bool kExtSC>
inline StereoPair LimiterStep(LimiterBandState& state, const LimiterBandSettings& settings,
                              DetectorSteps steps, StereoPair centre, float& minGain)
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

  // The gain only acts on the output; an out limiter would compare minGain with 1, which never lowers it.
  if (settings.mLimiterOut) return centre;

  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;

  // A gain of exactly 1 (the lower stage at 0, or so close that the exponential rounds to 1) has every
  // power equal to 1 and multiplies exactly: only the mid/side round trip remains.
  const float lower = g2 < g1 ? g2 : g1;
  float gain = lower == 0.f ? 1.f : std::exp(lower * 1.1512926f);
  if constexpr (kAdvanced)
  {
    // x^0 is 1 for every x: a ratio of 1:1 needs no power.
    if (gain != 1.f) gain = settings.mRatioExp == 0.f ? 1.f : std::pow(gain, settings.mRatioExp);
  }
  if (gain == 1.f) return {(mid + side) * 0.5f, (mid - side) * 0.5f};

  float outMid;
  float outSide;
  if constexpr (kExtSC)
  {
    outSide = side * gain;
    outMid = mid * (2.0f - gain);
  }
  else if (gain > 0.1f)
  {
    outSide = side * std::pow(gain, 0.67f);
    outMid = mid * std::pow(gain, -0.33f);
  }
  else
  {
    // 2.137962 is 0.1^-0.33: the mid stops rising and the side takes the rest of the change.
    outSide = side * (gain * 2.137962f);
    outMid = mid * 2.137962f;
  }

  if (minGain > gain) minGain = gain;
  return {(outMid + outSide) * 0.5f, (outMid - outSide) * 0.5f};
}
