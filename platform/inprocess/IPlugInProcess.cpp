/*
 * Drives a plug-in through the calls a host makes and records what it tells the host. Each host
 * call that stores values or runs reactions holds the parameter gate for its whole length. Edit
 * and latency notices are appended under one mutex, and so are editor sends while recording is on.
 * The Take methods hand them over in order.
 */
#include "IPlugInProcess.h"

#include <utility>

namespace iplug
{

IPlugInProcess::IPlugInProcess(const InstanceInfo&, const Config& config)
    : IPlugAPIBase(config), IPlugProcessor(config)
{
  // Main input and output start as two connected channels each. Input channels 2 and 3, the side
  // chain, are left to SetSideChainConnected.
  SetChannelConnections(kInput, 0, 2, true);
  SetChannelConnections(kOutput, 0, 2, true);
}

void IPlugInProcess::Initialize(const char* hostName)
{
  SetHost(hostName, 0);
  ParamGateScope gate(GetParamGate());
  OnParamReset(kReset);
}

void IPlugInProcess::SetupProcessing(double sampleRate, int maxBlockSize)
{
  ParamGateScope gate(GetParamGate());
  SetSampleRate(sampleRate);
  SetBlockSize(maxBlockSize);
  OnReset();
}

void IPlugInProcess::SetProcessing(bool processing)
{
  // Turning processing on does nothing. Only turning it off runs OnReset.
  if (processing) return;
  ParamGateScope gate(GetParamGate());
  OnReset();
}

void IPlugInProcess::SetActive(bool active)
{
  ParamGateScope gate(GetParamGate());
  OnActivate(active);
}

void IPlugInProcess::SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset)
{
  IParam* param = GetParam(paramIdx);
  // An unknown index stores nothing and runs no reaction.
  if (!param) return;
  ParamGateScope gate(GetParamGate());
  param->SetNormalized(normalizedValue);
  OnParamChange(paramIdx, kHost, sampleOffset);
}

int IPlugInProcess::RestoreState(const IByteChunk& chunk)
{
  ParamGateScope gate(GetParamGate());
  // Even when this returns -1, the reset reactions and OnRestoreState still run.
  const int pos = UnserializeState(chunk, 0);
  OnParamReset(kPresetRecall);
  OnRestoreState();
  return pos;
}

void IPlugInProcess::Process(double** inputs, double** outputs, int nFrames)
{
  ProcessBlockWithHostBypass(inputs, outputs, nFrames, mHostBypass);
}

void IPlugInProcess::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  // The index -1 marks the event as latency, and the sample count travels as the value.
  Record({HostEvent::kLatency, -1, static_cast<double>(latency)});
}

void IPlugInProcess::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  Record({HostEvent::kPerformEdit, paramIdx, normalizedValue});
}

void IPlugInProcess::BeginInformHostOfParamChange(int paramIdx)
{
  Record({HostEvent::kBeginEdit, paramIdx, 0.0});
}

void IPlugInProcess::EndInformHostOfParamChange(int paramIdx)
{
  Record({HostEvent::kEndEdit, paramIdx, 0.0});
}

void IPlugInProcess::Record(HostEvent event)
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  mHostEvents.push_back(event);
}

std::vector<IPlugInProcess::HostEvent> IPlugInProcess::TakeHostEvents()
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  // Swapping in an empty vector returns each event exactly once and starts a new record.
  return std::exchange(mHostEvents, {});
}

void IPlugInProcess::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (mRecordDelegateSends)
  {
    std::lock_guard<std::mutex> lock(mEventsMutex);
    mDelegateSends.push_back({paramIdx, value});
  }
  // The send reaches the base class whether or not it was recorded.
  IPlugAPIBase::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

std::vector<IPlugInProcess::DelegateSend> IPlugInProcess::TakeDelegateSends()
{
  std::lock_guard<std::mutex> lock(mEventsMutex);
  return std::exchange(mDelegateSends, {});
}

} // namespace iplug
