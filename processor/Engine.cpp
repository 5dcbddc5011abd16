#include <cmath>

#include "DenormalModeScope.h"
#include "EngineLoop.h"
#include "Limiter.h"
#include "Quorvale.h"
#include "SampleLoops.h"

namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// The C library's functions, four or eight lanes at a time.
struct LibraryMath
{
  static void Log4(const float* in, float* out)
  {
    for (int lane = 0; lane < 4; ++lane)
      out[lane] = std::log(in[lane]);
  }
  static void Log8(const float* in, float* out)
  {
    for (int lane = 0; lane < 8; ++lane)
      out[lane] = std::log(in[lane]);
  }
  static void Exp4(const float* in, float* out)
  {
    for (int lane = 0; lane < 4; ++lane)
      out[lane] = std::exp(in[lane]);
  }
  static void Pow4(const float* x, const float* y, float* out)
  {
    for (int lane = 0; lane < 4; ++lane)
      out[lane] = std::pow(x[lane], y[lane]);
  }
  static void PowSideMid4(const float* x, float* side, float* mid)
  {
    for (int lane = 0; lane < 4; ++lane)
    {
      side[lane] = std::pow(x[lane], 0.67f);
      mid[lane] = std::pow(x[lane], -0.33f);
    }
  }
  static void Log10x4(const float* in, float* out)
  {
    for (int lane = 0; lane < 4; ++lane)
      out[lane] = std::log10(in[lane]);
  }
};
} // namespace

SampleLoop LibrarySampleLoop(int numBands, bool advanced, bool extSC)
{
  using engine_loop::RunSampleLoop;
  static constexpr SampleLoop kLoops[3][2][2] = {
      {{&RunSampleLoop<1, false, false, LibraryMath>, &RunSampleLoop<1, false, true, LibraryMath>},
       {&RunSampleLoop<1, true, false, LibraryMath>, &RunSampleLoop<1, true, true, LibraryMath>}},
      {{&RunSampleLoop<2, false, false, LibraryMath>, &RunSampleLoop<2, false, true, LibraryMath>},
       {&RunSampleLoop<2, true, false, LibraryMath>, &RunSampleLoop<2, true, true, LibraryMath>}},
      {{&RunSampleLoop<3, false, false, LibraryMath>, &RunSampleLoop<3, false, true, LibraryMath>},
       {&RunSampleLoop<3, true, false, LibraryMath>, &RunSampleLoop<3, true, true, LibraryMath>}},
  };
  const int bandIdx = numBands >= 3 ? 2 : (numBands == 2 ? 1 : 0);
  return kLoops[bandIdx][advanced ? 1 : 0][extSC ? 1 : 0];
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
    {
      const EngineSettings& s = mEngineSettings;
      // The vector build where its functions give the library's bits on this processor.
      const SampleLoop loop = mVectorMath ? VectorSampleLoop(s.mNumBands, s.mAdvanced, s.mExtSC)
                                          : LibrarySampleLoop(s.mNumBands, s.mAdvanced, s.mExtSC);
      loop(*this, s, nFrames);
    }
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
