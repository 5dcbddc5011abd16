#include "Powers.h"
#include "Quorvale.h"

#include <algorithm>
#include <cmath>

namespace
{
using FloatMirror = float Quorvale::*;
using BoolMirror = bool Quorvale::*;

constexpr float kCrossoverQ = 0.707f;

constexpr FloatMirror kWidthMirrors[3] = {&Quorvale::mLWidth, &Quorvale::mMWidth, &Quorvale::mHWidth};
constexpr BoolMirror kWidthOutMirrors[3] = {&Quorvale::mLWidthOut, &Quorvale::mMWidthOut,
                                            &Quorvale::mHWidthOut};
constexpr BoolMirror kLimiterOutMirrors[3] = {&Quorvale::mLLimiterOut, &Quorvale::mMLimiterOut,
                                              &Quorvale::mHLimiterOut};
constexpr FloatMirror kReleaseMirrors[3] = {&Quorvale::mLRelease, &Quorvale::mMRelease, &Quorvale::mHRelease};
constexpr FloatMirror kRatioMirrors[3] = {&Quorvale::mLRatio, &Quorvale::mMRatio, &Quorvale::mHRatio};
constexpr FloatMirror kOffsetMirrors[3] = {&Quorvale::mLOffset, &Quorvale::mMOffset, &Quorvale::mHOffset};
constexpr BoolMirror kSoloMirrors[3] = {&Quorvale::mLSolo, &Quorvale::mMSolo, &Quorvale::mHSolo};
constexpr FloatMirror kTrimMirrors[3] = {&Quorvale::mLTrim, &Quorvale::mMTrim, &Quorvale::mHTrim};
} // namespace

int32_t Quorvale::TruncateToInt(double value)
{
  // A NaN (the platform stores one when a host sends it) reads as item 0 instead of an undefined conversion.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void Quorvale::OnParamChange(int paramIdx, iplug::EParamSource source, int)
{
  // A restore or preset recall runs every reaction in index order after storing all values: it gives the
  // stored set back as it is, repairing only what breaks the three-band rule, instead of making the
  // transitions a live change makes from the instance's previous state.
  const bool restoring = source == iplug::kPresetRecall;
  const iplug::IParam* param = GetParam(paramIdx);
  const double value = param ? param->Value() : 0.0;
  const int band = (paramIdx - kLWidth) % 3; // of the band-indexed parameters, 4 to 27

  switch (paramIdx)
  {
  case kBandMode:
    ReactToBandMode(value, source, restoring);
    break;
  case kBandLink:
    ReactToBandLink();
    break;
  case kLMXover:
    ReactToLMXover(value, restoring);
    break;
  case kMHXover:
    ReactToMHXover(value);
    break;
  case kLWidth:
  case kMWidth:
  case kHWidth:
  {
    const float previous = this->*kWidthMirrors[band];
    const float w = static_cast<float>(value);
    this->*kWidthMirrors[band] = w;
    mWidthFactor[band] = w / 100.f;
    mSideGain[band] = powf(w / 100.f, 0.74745f);
    mMidGain[band] = powf(1.1885f, 1.f - w / 100.f);
    LinkBands(paramIdx, previous, restoring);
    break;
  }
  case kLWidthOut:
  case kMWidthOut:
  case kHWidthOut:
    this->*kWidthOutMirrors[band] = value != 0.0;
    LinkBands(paramIdx, 0.f, restoring);
    break;
  case kLLimiter:
  case kMLimiter:
  case kHLimiter:
    this->*kLimiterOutMirrors[band] = value != 0.0;
    LinkBands(paramIdx, 0.f, restoring);
    break;
  case kLRelease:
  case kMRelease:
  case kHRelease:
    this->*kReleaseMirrors[band] = static_cast<float>(value);
    UpdateReleaseCoef(band);
    LinkBands(paramIdx, 0.f, restoring);
    break;
  case kLRatio:
  case kMRatio:
  case kHRatio:
  {
    const float q = static_cast<float>(value);
    this->*kRatioMirrors[band] = q;
    mRatioExp[band] = 1.f - 1.f / q;
    LinkBands(paramIdx, 0.f, restoring);
    break;
  }
  case kLOffset:
  case kMOffset:
  case kHOffset:
    this->*kOffsetMirrors[band] = static_cast<float>(value);
    UpdateOffsetLevel(band);
    LinkBands(paramIdx, 0.f, restoring);
    break;
  case kLSolo:
  case kMSolo:
  case kHSolo:
    this->*kSoloMirrors[band] = value != 0.0;
    break;
  case kLTrim:
  case kMTrim:
  case kHTrim:
  {
    const float d = static_cast<float>(value);
    this->*kTrimMirrors[band] = d;
    mTrimGain[band] = PowerOfTen(d / 20.f);
    break;
  }
  case kBypass:
    mBypass = value != 0.0;
    break;
  case kBassMonoFreq:
    mBassMonoFreq = static_cast<float>(value);
    UpdateBassMonoCoef();
    break;
  case kBassMono:
    mBassMonoOut = value != 0.0;
    break;
  case kCorrMeterSource:
    mCorrFromInput = value != 0.0;
    break;
  case kAdvanced:
    mAdvanced = value != 0.0;
    break;
  case kExtSC:
    ReactToExtSC(value, source);
    break;
  case kNormDelta:
    mDelta = value != 0.0;
    break;
  case kMonoOut:
    mMonoOut = value != 0.0;
    break;
  case kIOTrim:
    mIOTrim = static_cast<float>(value);
    mIOTrimGain = PowerOfTen(mIOTrim / 20.f);
    break;
  default: // not a parameter of ours: only the push
    break;
  }

  PushAllToEditor();
}

void Quorvale::ReactToBandMode(double value, iplug::EParamSource source, bool restoring)
{
  mBandMode = TruncateToInt(value);
  const int32_t n = 3 - mBandMode;
  if (n == mNumBands) return;
  mNumBands = n;
  // A restored band count keeps the stored "H-Solo" and "BandLink"; the "LMXovr" reaction follows in turn.
  if (restoring) return;
  if (n == 1)
  {
    GuardedSend(kHSolo, 0.0);
    GuardedSend(kBandLink, 0.0);
  }
  if (mNumBands == 3) OnParamChange(kLMXover, source, -1);
}

void Quorvale::ReactToLMXover(double value, bool restoring)
{
  mLMXover = static_cast<float>(value);
  mLowpass->SetFilter(mSampleRate, kCrossoverQ, mLMXover);
  // A restore holds the rule against the stored "MHXovr", whose own reaction comes next, not the old mirror.
  if (restoring) mMHXover = static_cast<float>(GetParam(kMHXover)->Value());
  if (mNumBands == 3 && mMHXover < 2.f * mLMXover)
  {
    // The member first, so that the rule holds even where "MHXovr" already has the value and no send is made.
    mMHXover = 2.f * mLMXover;
    GuardedSend(kMHXover, mMHXover);
  }
}

void Quorvale::ReactToMHXover(double value)
{
  mMHXover = static_cast<float>(value);
  mHighpass->SetFilter(mSampleRate, kCrossoverQ, mMHXover);
  if (mNumBands == 3 && mLMXover > 0.5f * mMHXover) GuardedSend(kLMXover, 0.5f * mMHXover);
}

void Quorvale::ReactToExtSC(double value, iplug::EParamSource source)
{
  mExtSC = value != 0.0;
  if (GetHost() == iplug::kHostProTools)
    mExtSC = false;
  else if (value != 0.0 && !mAdvanced && source != iplug::kPresetRecall)
    SendParameterValueFromUI(kAdvanced, 1.0); // a restore keeps a stored "Basic"

  // The clear of all audio state. This may run while a block is being processed, and the audio state belongs
  // to the audio thread then: only the filter designs are written here (the engine filters with coefficients
  // it copied at block start), and the engine clears the rest, filter histories included, before its next
  // block. Run on one thread, that is exactly the output of clearing in place.
  mHighpass->SetFilter(mSampleRate, kCrossoverQ, mMHXover);
  mLowpass->SetFilter(mSampleRate, kCrossoverQ, mLMXover);
  mClearRequested.store(true, std::memory_order_release);

  OnParamChange(kLOffset, source, -1);
  OnParamChange(kMOffset, source, -1);
  OnParamChange(kHOffset, source, -1);
}

void Quorvale::UpdateReleaseCoef(int band)
{
  const float r = this->*kReleaseMirrors[band];
  mReleaseCoef[band] = ReleaseFactor(r) * (mRateScale * 0.0001f);
}

void Quorvale::UpdateOffsetLevel(int band)
{
  float level = (this->*kOffsetMirrors[band]) * 0.0868589f;
  if (mExtSC) level = level + level;
  mOffsetLevel[band] = level;
}

void Quorvale::UpdateBassMonoCoef()
{
  const float a = expf((mBassMonoFreq * -6.28318f) / mSampleRate);
  mBassMonoCoef[0] = 1.f - a;
  mBassMonoCoef[1] = a;
}

void Quorvale::GuardedSend(int paramIdx, double value)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!(param->Value() == value)) SendParameterValueFromUI(paramIdx, param->ToNormalized(value));
}

void Quorvale::SendIfNormalizedDiffers(int paramIdx, double normalized)
{
  if (!(GetParam(paramIdx)->GetNormalized() == normalized)) SendParameterValueFromUI(paramIdx, normalized);
}

void Quorvale::PushAllToEditor()
{
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}
