#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "IPlugVST3_BlockSends.h"
#include "IPlugVST3_Buffers.h"
#include "IPlugVST3_Parameter.h"
#include "IPlugVST3_PendingChanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace iplug
{

/** The processing side of the VST 3 wrapper: set-up, reset, parameter changes of each processing call,
 * host bypass and the audio itself. Plain C++ on the SDK's data structures, no COM. */
class IPlugVST3ProcessorBase : public IPlugProcessor
{
public:
  static constexpr int kMaxParams = 512;

  explicit IPlugVST3ProcessorBase(const Config& config);

  const BusLayout& GetBusLayout() const { return mBusLayout; }

  /** setupProcessing: refuses sample sizes other than 32 and 64 bit, a sample rate that is not a positive
   * number, and a block size whose buffers cannot be allocated, changing nothing then; otherwise allocates
   * the conversion buffers, stores the set-up, sets the sample rate and block size, then OnReset. */
  Steinberg::tresult SetupProcessing(IPlugAPIBase& plug, const Steinberg::Vst::ProcessSetup& setup);
  /** setProcessing: OnReset when processing is switched off. A host may call it on its processing thread,
   * which must not wait for the parameter gate: while another thread is inside, the reset is made by the next
   * processing call that gets in, before its automation and its audio. */
  void SetProcessing(IPlugAPIBase& plug, bool processing);
  /** activateBus for audio input buses: the channels of an input bus count as connected while it is active.
   */
  void SetInputBusActive(int busIdx, bool active);

  /** Audio thread, before the audio of each processing call: a reset that waited, the host's changes, then
   * the report of a restore (see RequestRestoreReport). */
  void ProcessParameterChanges(IPlugAPIBase& plug, Steinberg::Vst::ProcessData& data);
  /** Any thread, after a state restore or preset recall: every parameter's value goes to the output
   * parameter changes of a later processing call, once the host's changes that arrived since are stored; a
   * parameter the host changed since keeps the host's value and is not told. */
  void RequestRestoreReport() { mReportRequested.store(true, std::memory_order_release); }
  /** Audio thread: the engine, its output replaced by the pass-through while the host bypass is on (see
   * ProcessBlockWithHostBypass). Before a processing set-up, or in a sample size other than the one set up,
   * the outputs are silenced and the result says why. */
  Steinberg::tresult ProcessAudio(Steinberg::Vst::ProcessData& data);

  /** The host bypass of the processing side. */
  bool GetBypassed() const { return mHostBypass.load(std::memory_order_acquire); }
  void SetBypassed(bool bypassed) { mHostBypass.store(bypassed, std::memory_order_release); }

  const Steinberg::Vst::ProcessSetup& GetProcessSetup() const { return mSetup; }

  /** True on the thread that is inside a processing call of this instance. */
  bool IsAudioThreadNow() const
  {
    return mProcessThread.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

protected:
  /** Marks the calling thread as the audio thread of this instance for the processing call. */
  void BeginProcessCall(Steinberg::Vst::ProcessData& data);
  void EndProcessCall();
  /** What this processing call's reactions sent, to be told to the host after them (audio thread). */
  BlockSends<kMaxParams>& GetBlockSends() { return mBlockSends; }
  /** Audio thread: a point at the start of the block in the output parameter changes, when there are any. */
  void AddOutputParamChange(int paramIdx, double normalizedValue);

private:
  /** Host thread: the input channels' connections as one mask for the audio thread. */
  void UpdateInputsInUse();

  BusLayout mBusLayout;
  VST3AudioBuffers mBuffers;
  Steinberg::Vst::ProcessSetup mSetup{};
  std::atomic<bool> mHostBypass{false};
  std::atomic<std::uint64_t> mInputsInUse{0}; // bit i: input channel i is connected
  std::atomic<std::thread::id> mProcessThread{};
  Steinberg::Vst::IParameterChanges* mOutputParamChanges = nullptr; // audio thread only
  PendingParamChanges<kMaxParams> mPending;                         // audio thread only
  BlockSends<kMaxParams> mBlockSends;                               // audio thread only
  std::atomic<bool> mResetRequested{false};                         // a reset that could not be made yet
  std::atomic<bool> mReportRequested{false};                        // a restore not yet taken for report
  bool mReportWaiting = false;                                      // audio thread only
  std::array<bool, kMaxParams> mChangedByHost{};                    // since the report waits; audio thread
};

} // namespace iplug
