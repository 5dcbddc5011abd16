#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "CrossoverFilters.h"
#include "EngineSettings.h"
#include "MeterReadings.h"
#include "Parameters.h"
#include "Plugin.h"
#include "QuorvaleConfig.h"
#include "VectorMath.h"

/** The plug-in: one object per instance, holding all of the processor's state.
 *
 * Threads: parameter reactions, resets and restores run inside the platform's parameter gate on whichever
 * thread delivers them; the engine runs on the audio thread and reads the control-side values only through
 * the copy it takes at block start (see EngineSettings). State members are public so that the host harness
 * and the tests can observe them; the comment on each group says who writes it. */
class Quorvale final : public iplug::Plugin
{
public:
  explicit Quorvale(const iplug::InstanceInfo& info);
  ~Quorvale() override;

  /** Parameter reaction. Thread: whichever delivers the change, inside the parameter gate. */
  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override;
  /** Audio engine. Thread: audio, one block at a time. */
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  /** Sample rate, latency and a full clear. Thread: host, inside the parameter gate, never during a block. */
  void OnReset() override;
  /** Thread: host, inside the parameter gate, never during a block. */
  void OnActivate(bool active) override;

  /** Clears all audio state and re-designs both crossovers at the current rate and frequencies; cancels a
   * pending clear request. Thread: host, inside the parameter gate, never during a block. */
  void ClearArrays();
  /** Everything ClearArrays clears except the two filter designs. Thread: audio, inside the parameter gate,
   * before a block, when mClearRequested is set; or ClearArrays. */
  void ClearAudioState();

  /** Enables and disables controls and moves the overlays by band count and modes. Thread: user interface;
   * called on any other thread it defers itself to the next idle tick. */
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;
  /** Moves the meters from the engine's latest readings. Thread: user interface, every idle tick. */
  void OnIdle() override;
  /** Sets the meters from the engine's latest readings, whether or not a block has ended since; leaves the
   * ready flag alone. Thread: user interface, an editor open. */
  void ShowMeterReadings();

  // --- Parameter mirrors: written by OnParamChange only. ---
  float mLMXover = 300.f, mMHXover = 3000.f;
  float mLWidth = 100.f, mMWidth = 100.f, mHWidth = 100.f;
  float mLRelease = 0.5f, mMRelease = 0.5f, mHRelease = 0.5f;
  float mLRatio = 10.f, mMRatio = 10.f, mHRatio = 10.f;
  float mLOffset = 0.f, mMOffset = 0.f, mHOffset = 0.f;
  float mLTrim = 0.f, mMTrim = 0.f, mHTrim = 0.f, mIOTrim = 0.f;
  float mBassMonoFreq = 90.f;
  bool mLWidthOut = false, mMWidthOut = false, mHWidthOut = false;
  bool mLLimiterOut = false, mMLimiterOut = false, mHLimiterOut = false;
  bool mLSolo = false, mMSolo = false, mHSolo = false;
  bool mBypass = false, mBassMonoOut = false, mCorrFromInput = false;
  bool mAdvanced = false, mExtSC = false, mDelta = false, mMonoOut = false;
  int32_t mBandMode = 0, mBandLink = 0;

  // --- Crossover filters: designs written by the reactions and the reset; histories by the engine. ---
  std::unique_ptr<LowpassFilter2> mLowpass;
  std::unique_ptr<HighpassFilter2> mHighpass;

  // --- Band count and derived values: written by OnParamChange (and the reset for the rate-dependent ones).
  // 0 bands until the first "#Bands" reaction, so that reaction always runs in full. ---
  int32_t mNumBands = 0;
  float mReleaseCoef[3] = {}, mWidthFactor[3] = {}, mSideGain[3] = {}, mMidGain[3] = {};
  float mRatioExp[3] = {}, mOffsetLevel[3] = {}, mTrimGain[3] = {};
  float mIOTrimGain = 0.f;
  float mBassMonoCoef[2] = {};

  // --- Look-ahead buffers and positions: audio state, owned by the engine, cleared by ClearArrays. ---
  float mDryDelay[2000][2];
  float mBandWindow[4001][6];
  float mSCWindow[4001][2];
  static constexpr int kWindowSlots = 4001;
  // Detector levels (mid, side) of the window's pairs, slot for slot, each computed once as its pair enters:
  // low, mid, high band and the side-chain pair. Only the detector in use keeps its ring current.
  float mBandLevels[4001][6];
  float mSCLevels[4001][2];
  bool mBandLevelsCurrent = false, mSCLevelsCurrent = false;
  int32_t mDryIndex = 0, mWindowIndex = 0, mWriteIndex = 0;

  // --- Latency, window and rate: written by OnReset. ---
  int32_t mLatency = 0, mWindowLength = 0;
  float mInvWindowLength = 0.f;
  float mSampleRate = 44100.f, mRateScale = 1.f;
  float mRecoveryCoef = 0.f;

  // --- Channel cursors: set by the engine at every block start. ---
  const double* mInCursorL = nullptr;
  const double* mInCursorR = nullptr;
  const double* mSCCursorL = nullptr;
  const double* mSCCursorR = nullptr;
  double* mOutCursorL = nullptr;
  double* mOutCursorR = nullptr;

  // --- Engine and limiter state: audio state. ---
  float mBassMonoState[2] = {0.f, 0.f};
  // Band-indexed (L, M, H) with a spare fourth lane, so that the engine loads and stores them as one
  // register.
  alignas(16) float mMeanM[4] = {}, mMeanS[4] = {}, mGainState1[4] = {}, mGainState2[4] = {};
  float mCorrSumLevel = 0.f, mCorrDiffLevel = 0.f;

  // --- Hand-over to the editor. ---
  MeterReadings mMeters;
  std::atomic<float> mCorrelationDisplay{0.5f};

  // --- Band linking and editor state. ---
  float mLinkSnapshot[12] = {};
  /** Set by the first editor layout, never cleared: from then on band linking follows "BandLink". */
  std::atomic<bool> mEditorLaidOut{false};
  /** Set (release) by a reaction that cleared the audio state while a block may be running; the engine
   * carries the clear out before its next block. */
  std::atomic<bool> mClearRequested{false};

private:
  // --- Reactions ---
  void ReactToBandMode(double value, iplug::EParamSource source, bool restoring);
  void ReactToLMXover(double value, bool restoring);
  void ReactToMHXover(double value);
  void ReactToExtSC(double value, iplug::EParamSource source);
  void UpdateReleaseCoef(int band);
  void UpdateOffsetLevel(int band);
  void UpdateBassMonoCoef();
  /** Sends plain value v to the parameter only when its current value differs (a NaN counts as different). */
  void GuardedSend(int paramIdx, double value);
  /** Sends the normalised value only when the parameter's own normalised value differs. */
  void SendIfNormalizedDiffers(int paramIdx, double normalized);
  void PushAllToEditor();
  /** An item index: the value truncated toward zero. */
  static int32_t TruncateToInt(double value);

  // Band linking.
  void ReactToBandLink();
  /** The link branch of a band parameter's reaction; previousWidth is the width mirror before this change. */
  void LinkBands(int paramIdx, float previousWidth, bool restoring);
  void LinkGanged(int family, int band);
  void LinkRelative(int family, int band, float previousWidth);

  /** The width parameter whose refused move is being sent back, or -1: its nested reaction accepts the value
   * even where rounding puts a candidate one step outside the range, so a send-back is never refused. */
  int mWidthSendBack = -1;

  // --- Engine ---
  /** Audio thread: copies the control-side values into mEngineSettings and carries out a requested clear
   * when the parameter gate is free; keeps the previous copy when it is not. */
  void TakeEngineSettings();
  void CopyEngineSettings();
  /** The per-sample loop, one instance per band count, limiter mode, detector and block length. */
  template <int kNumBands, bool kAdvanced, bool kExtSC, bool kFewFrames> void ProcessSamples(int nFrames);
  using SampleLoop = void (Quorvale::*)(int);
  static SampleLoop SelectSampleLoop(const EngineSettings& settings, int nFrames);
  /** Before the first reset or the first settings copy there is nothing to process with. */
  void OutputSilence(int nFrames);
  /** Recomputes one detector's level ring from its window ring. */
  void RebuildDetectorLevels(bool sideChain);

  void PublishCorrelation();

  /** The math functions the engine calls over its chunks: the vector ones where they give the library's bits.
   */
  const vector_math::MathFunctions* mMath = &vector_math::FastestFunctions();

  EngineSettings mEngineSettings;    // audio thread only
  unsigned mSettingsChangeCount = 0; // the gate's change count at the last look, audio thread only

  // The plain sample loop that the test suite holds the engine's bits against runs on the same settings.
  friend class ReferenceEngine;
};

namespace iplug
{
/** Creates one instance; constructions in the process are serialised. */
Plugin* MakePlug(const InstanceInfo& info);
} // namespace iplug
