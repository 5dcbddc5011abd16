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

/** The centre pair through mid/side and back, as a gain of exactly 1 leaves it. */
inline StereoPair MidSideRoundTrip(StereoPair centre)
{
  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;
  return {(mid + side) * 0.5f, (mid - side) * 0.5f};
}

/** Applies the gain to the centre pair by the law of the detector in use and lowers minGain to it. sidePower
 * and midPower are gain^0.67 and gain^-0.33, read only where that law needs them. A gain of exactly 1 has
 * every power equal to 1 and multiplies exactly: only the mid/side round trip remains. */
template <bool kExtSC>
inline StereoPair ApplyLimiterGain(StereoPair centre, float gain, float sidePower, float midPower,
                                   float& minGain)
{
  if (gain == 1.f) return MidSideRoundTrip(centre);

  const float mid = centre.mL + centre.mR;
  const float side = centre.mL - centre.mR;
  float outMid;
  float outSide;
  if constexpr (kExtSC)
  {
    outSide = side * gain;
    outMid = mid * (2.0f - gain);
  }
  else if (gain > 0.1f)
  {
    outSide = side * sidePower;
    outMid = mid * midPower;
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
