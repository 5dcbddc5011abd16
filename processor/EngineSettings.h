#pragma once

#include <cstdint>

#include "CrossoverFilters.h"

/** Everything the engine reads that the parameter reactions or the reset write, copied once per block
 * inside the parameter gate so that a whole block runs on one consistent set. Band arrays are L, M, H. */
struct EngineSettings
{
  bool mValid = false; // false until the first copy; the engine outputs silence until then

  int32_t mNumBands = 1;

  bool mBypass = false;
  bool mDelta = false;
  bool mMonoOut = false;
  bool mBassMonoOut = false;
  bool mCorrFromInput = false;
  bool mAdvanced = false;
  bool mExtSC = false;
  bool mWidthOut[3] = {};
  bool mLimiterOut[3] = {};
  bool mSolo[3] = {};

  float mSideGain[3] = {};
  float mMidGain[3] = {};
  // The band arrays below have a spare fourth lane, always 0, so that the engine loads them as one register.
  // The gains the width step multiplies side and mid by: exactly 1 for a band whose width is out, which
  // leaves every value as it is.
  alignas(16) float mWidthSideGain[4] = {};
  alignas(16) float mWidthMidGain[4] = {};
  float mTrimGain[3] = {};
  float mIOTrimGain = 0.f;

  alignas(16) float mReleaseCoef[4] = {};
  float mRatioExp[3] = {};
  alignas(16) float mOffsetLevel[4] = {};

  float mBassMonoCoef[2] = {};
  float mRecoveryCoef = 0.f;
  float mInvWindowLength = 0.f;

  BiquadCoefs mLowpass = {};
  BiquadCoefs mHighpass = {};
};
