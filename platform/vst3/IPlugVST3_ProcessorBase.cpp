#include "IPlugVST3_ProcessorBase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const Config& config)
    : IPlugProcessor(config), mBusLayout(WidestBusLayout(config.channelIOStr)),
      mBuffers(mBusLayout.inputs, mBusLayout.outputs)
{
  // The main buses are active from the start; auxiliary input buses (the side chain) only once the host
  // activates them.
  if (!mBusLayout.inputs.empty()) SetChannelConnections(kInput, 0, mBusLayout.inputs[0], true);
  SetChannelConnections(kOutput, 0, mBusLayout.NOutputs(), true);
  UpdateInputsInUse();
  mSetup.processMode = kRealtime;
  mSetup.symbolicSampleSize = kSample32;
  mSetup.maxSamplesPerBlock = 0;
  mSetup.sampleRate = GetSampleRate();
}

tresult IPlugVST3ProcessorBase::SetupProcessing(IPlugAPIBase& plug, const ProcessSetup& setup)
{
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  // A rate that is no positive number would give every filter and time constant a NaN coefficient.
  if (!std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0) return kInvalidArgument;
  ParamGateScope gate(plug.GetParamGate());
  // No exception may cross into the host: a block size beyond memory is refused with nothing changed.
  try
  {
    mBuffers.Allocate(setup.maxSamplesPerBlock, setup.symbolicSampleSize);
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  catch (const std::length_error&)
  {
    return kOutOfMemory;
  }
  mSetup = setup;
  SetSampleRate(setup.sampleRate);
  SetBlockSize(setup.maxSamplesPerBlock);
  OnReset();
  mResetRequested.store(false, std::memory_order_relaxed);
  return kResultOk;
}

void IPlugVST3ProcessorBase::SetProcessing(IPlugAPIBase& plug, bool processing)
{
  if (processing) return;
  ParamGate& gate = plug.GetParamGate();
  if (!gate.TryEnter())
  {
    mResetRequested.store(true, std::memory_order_release);
    return;
  }
  OnReset();
  mResetRequested.store(false, std::memory_order_relaxed);
  gate.Leave();
}

void IPlugVST3ProcessorBase::SetInputBusActive(int busIdx, bool active)
{
  if (busIdx < 0 || busIdx >= static_cast<int>(mBusLayout.inputs.size())) return;
  int first = 0;
  for (int b = 0; b < busIdx; ++b)
    first += mBusLayout.inputs[static_cast<size_t>(b)];
  SetChannelConnections(kInput, first, mBusLayout.inputs[static_cast<size_t>(busIdx)], active);
  UpdateInputsInUse();
}

void IPlugVST3ProcessorBase::UpdateInputsInUse()
{
  std::uint64_t inUse = 0;
  for (int ch = 0; ch < mBuffers.NInputs() && ch < 64; ++ch)
    if (IsChannelConnected(kInput, ch)) inUse |= std::uint64_t{1} << ch;
  mInputsInUse.store(inUse, std::memory_order_release);
}

void IPlugVST3ProcessorBase::BeginProcessCall(ProcessData& data)
{
  mProcessThread.store(std::this_thread::get_id(), std::memory_order_release);
  mOutputParamChanges = data.outputParameterChanges;
}

void IPlugVST3ProcessorBase::EndProcessCall()
{
  mOutputParamChanges = nullptr;
  mProcessThread.store(std::thread::id{}, std::memory_order_release);
}

void IPlugVST3ProcessorBase::ProcessParameterChanges(IPlugAPIBase& plug, ProcessData& data)
{
  if (!mPending.Empty()) mPending.CarryOver(); // left from a block whose gate was taken

  // A restore finished since the last block: what the host changes from here on is newer than it. Plain
  // loads first: the exchanges, locked instructions, only once something is requested.
  if (mReportRequested.load(std::memory_order_relaxed) &&
      mReportRequested.exchange(false, std::memory_order_acq_rel))
  {
    mReportWaiting = true;
    mChangedByHost.fill(false);
  }

  if (IParameterChanges* changes = data.inputParameterChanges)
  {
    const int32 nQueues = changes->getParameterCount();
    for (int32 q = 0; q < nQueues; ++q)
    {
      IParamValueQueue* queue = changes->getParameterData(q);
      if (!queue) continue;
      const int32 nPoints = queue->getPointCount();
      if (nPoints <= 0) continue;
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(nPoints - 1, offset, value) != kResultTrue) continue; // the last point counts
      const ParamID id = queue->getParameterId();
      if (id == kBypassParam)
      {
        mHostBypass.store(value > 0.5, std::memory_order_release);
        continue;
      }
      if (id < static_cast<ParamID>(plug.NParams()) && id < static_cast<ParamID>(kMaxParams))
      {
        mPending.Add(static_cast<int>(id), offset, value);
        mChangedByHost[id] = true;
      }
      // "Preset" and anything else: ignored here.
    }
  }

  const bool reset = mResetRequested.load(std::memory_order_relaxed);
  const bool report = mReportWaiting && mOutputParamChanges;
  if (mPending.Empty() && !reset && !report) return;
  ParamGate& gate = plug.GetParamGate();
  if (!gate.TryEnter()) return; // another thread is inside: all of this waits for the next block

  if (reset && mResetRequested.exchange(false, std::memory_order_acq_rel)) OnReset();
  // One parameter at a time, stored and then reacted to, in the order the host's changes arrived: a reaction
  // compares with the values the parameters held before the host's later changes, which then overrule it.
  for (int i = 0; i < mPending.Count(); ++i)
  {
    const PendingParamChanges<kMaxParams>::Change& change = mPending[i];
    mBlockSends.SetByHost(change.paramIdx);
    plug.GetParam(change.paramIdx)->SetNormalized(change.value);
    plug.OnParamChange(change.paramIdx, kHost, change.sampleOffset);
  }
  mPending.Clear();
  // The restored values, now that the host's own changes are stored; those the host set keep its value.
  if (report)
  {
    for (int i = 0; i < plug.NParams() && i < kMaxParams; ++i)
      if (!mChangedByHost[static_cast<size_t>(i)]) AddOutputParamChange(i, plug.GetParam(i)->GetNormalized());
    mReportWaiting = false;
  }
  gate.Leave();
}

void IPlugVST3ProcessorBase::AddOutputParamChange(int paramIdx, double normalizedValue)
{
  IParameterChanges* changes = mOutputParamChanges;
  if (!changes) return;
  int32 queueIndex = 0;
  if (IParamValueQueue* queue = changes->addParameterData(static_cast<ParamID>(paramIdx), queueIndex))
  {
    int32 pointIndex = 0;
    queue->addPoint(0, normalizedValue, pointIndex);
  }
}

Steinberg::tresult IPlugVST3ProcessorBase::ProcessAudio(ProcessData& data)
{
  if (data.outputs)
    for (int32 b = 0; b < data.numOutputs; ++b)
      data.outputs[b].silenceFlags = 0;
  const int nFrames = data.numSamples;
  const int maxBlock = mBuffers.MaxBlockSize();
  // Without a processing set-up, or in another sample size than the one set up, there is nothing to process
  // with: the host gets silence rather than whatever its buffers held.
  if (maxBlock <= 0 || data.symbolicSampleSize != mSetup.symbolicSampleSize)
  {
    VST3AudioBuffers::SilenceOutputs(data);
    return maxBlock <= 0 ? kNotInitialized : kInvalidArgument;
  }
  if (nFrames <= 0) return kResultOk;

  const bool bypassed = GetBypassed();
  const std::uint64_t inputsInUse = mInputsInUse.load(std::memory_order_acquire);
  for (int offset = 0; offset < nFrames; offset += maxBlock)
  {
    const int n = std::min(maxBlock, nFrames - offset);
    mBuffers.Prepare(data, offset, n, inputsInUse);
    ProcessBlockWithHostBypass(mBuffers.Inputs(), mBuffers.Outputs(), n, bypassed);
    mBuffers.Finish(data, offset, n);
  }
  return kResultOk;
}

} // namespace iplug
