/*
 * Adapts the plug-in to AAX's effect-parameters interface. EffectInit builds the host parameters
 * once and resets the plug-in; host value changes and chunk calls are applied inside the parameter
 * gate, and the plug-in's own edits are posted to the host's controller through CallHost.
 * RenderAudio copies each float block into double buffers in parts of kMaxFramesPerPart frames,
 * runs the processor with the Master Bypass state, and copies the result back. A latency that
 * cannot be told at once, during a render call or without a controller, sets
 * mLatencyReportPending. The next host value change or chunk restore then tells it through
 * ReportPendingLatency.
 */
#include "IPlugAAX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace iplug
{

namespace
{
// GetChunkSize reports NParams times this: 12 parameters give 96 bytes.
constexpr int kChunkDataSize = 8; // bytes per parameter value
// True on a thread while it runs a render call: the host cannot be called from there.
thread_local bool tInRender = false;

// Marks the current thread as inside RenderAudio for the scope's lifetime, early returns included;
// SetLatency reads the flag to defer its report.
class RenderScope
{
public:
  RenderScope() { tInRender = true; }
  ~RenderScope() { tInRender = false; }
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;
};
} // namespace

IPlugAAX::IPlugAAX(const InstanceInfo&, const Config& config) : IPlugAPIBase(config), IPlugProcessor(config)
{
  // Pro Tools is the only AAX host; reactions that ask for the host see it from the start.
  SetHost("ProTools", 0);
  SetChannelConnections(kInput, 0, MaxNChannels(kInput), true);
  SetChannelConnections(kOutput, 0, MaxNChannels(kOutput), true);
  for (int i = 0; i < 2; ++i)
  {
    // The conversion buffers are sized here so that RenderAudio never allocates; each holds one
    // part for one of the two channels.
    mConvertIn[i].assign(kMaxFramesPerPart, 0.0);
    mConvertOut[i].assign(kMaxFramesPerPart, 0.0);
  }
}

IPlugAAX::~IPlugAAX() = default;

std::string IPlugAAX::HostParameterID(int paramIdx)
{
  // Host IDs start at 1: parameter 0 is "1", parameter 9 is "10".
  return std::to_string(paramIdx + 1);
}

void IPlugAAX::DefineDerivedValues()
{
  // The gate is held across all reactions, which run with kReset as their source.
  ParamGateScope gate(GetParamGate());
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i, kReset, -1);
}

AAX_Result IPlugAAX::EffectInit()
{
  // Asked before the parameter gate: nothing inside it calls the host.
  AAX_CSampleRate sampleRate = 0.f;
  AAX_IController* controller = Controller();
  // A failed query leaves the sample rate as it was; only a successful one is applied, inside the
  // gate.
  const bool haveRate = controller && controller->GetSampleRate(&sampleRate) == AAX_SUCCESS;

  ParamGateScope gate(GetParamGate());
  // The host parameters are made once: a host that initialises again keeps them (the render call reads
  // Master Bypass through its pointer).
  if (!mMasterBypass.load(std::memory_order_acquire))
  {
    try
    {
      auto masterBypassDefinition = std::make_unique<IParam>();
      masterBypassDefinition->InitEnum("Master Bypass", 0, 2, "", IParam::kFlagsNone, "", {"bypass", "on"});
      HostParameter& masterBypass = AddHostParameter(kMasterBypassID, std::move(masterBypassDefinition));
      for (int i = 0; i < NParams(); ++i)
        mParamsByIndex.push_back(&AddHostParameter(HostParameterID(i).c_str(), *GetParam(i)));
      mMasterBypass.store(&masterBypass, std::memory_order_release);
    }
    catch (...)
    {
      // None or all: an initialisation that comes again makes them from the start.
      mParamsByIndex.clear();
      RemoveHostParameters();
      throw;
    }
  }

  if (haveRate) SetSampleRate(sampleRate);
  OnReset();
  return AAX_SUCCESS;
}

void IPlugAAX::UpdateParameterNormalizedValue(HostParameter& hostParam, double value)
{
  ReportPendingLatency();
  // Master Bypass is only stored, snapped to 1 from 0.5 upwards and to 0 below; it has no plug-in
  // parameter and runs no reaction.
  if (&hostParam == mMasterBypass.load(std::memory_order_acquire))
  {
    hostParam.mNormalized.store(value >= 0.5 ? 1.0 : 0.0, std::memory_order_release);
    return;
  }
  // A linear search maps the host parameter back to its index; an unknown one is ignored.
  const auto found = std::find(mParamsByIndex.begin(), mParamsByIndex.end(), &hostParam);
  if (found == mParamsByIndex.end()) return;
  const int paramIdx = static_cast<int>(found - mParamsByIndex.begin());
  ParamGateScope gate(GetParamGate());
  IParam* param = GetParam(paramIdx);
  param->SetNormalized(value);
  // The host copy is read back from the parameter, so it holds the value the parameter kept after
  // SetNormalized.
  hostParam.mNormalized.store(param->GetNormalized(), std::memory_order_release);
  OnParamChange(paramIdx, kHost, -1);
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mParamsByIndex.size())) return;
  HostParameter* hostParam = mParamsByIndex[static_cast<size_t>(paramIdx)];
  // The value is stored even without a controller; only the request to the host is skipped.
  hostParam->mNormalized.store(normalizedValue, std::memory_order_release);
  if (!Controller()) return;
  CallHost(
      [this, hostParam, normalizedValue]
      {
        // The controller is fetched again inside the callback rather than captured, so one that
        // has gone by then is not called.
        if (AAX_IController* controller = Controller())
          controller->PostSetValueRequest(hostParam->mID.c_str(), normalizedValue);
      });
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx)
{
  // Touch and release are posted only for mapped parameters while a controller exists.
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mParamsByIndex.size()) || !Controller()) return;
  const HostParameter* hostParam = mParamsByIndex[static_cast<size_t>(paramIdx)];
  CallHost(
      [this, hostParam]
      {
        if (AAX_IController* controller = Controller()) controller->PostTouchRequest(hostParam->mID.c_str());
      });
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= static_cast<int>(mParamsByIndex.size()) || !Controller()) return;
  const HostParameter* hostParam = mParamsByIndex[static_cast<size_t>(paramIdx)];
  CallHost(
      [this, hostParam]
      {
        if (AAX_IController* controller = Controller())
          controller->PostReleaseRequest(hostParam->mID.c_str());
      });
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const
{
  if (!count) return AAX_ERROR_NULL_OBJECT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const
{
  if (!chunkID) return AAX_ERROR_NULL_OBJECT;
  // Any index but 0 writes 0 as the ID and reports an invalid index.
  if (index != 0)
  {
    *chunkID = 0;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *chunkID = static_cast<AAX_CTypeID>(GetUniqueID());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const
{
  if (!size) return AAX_ERROR_NULL_OBJECT;
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID()))
  {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  *size = static_cast<uint32_t>(NParams() * kChunkDataSize);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const
{
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  return AnswerHost(
      [&]
      {
        IByteChunk data;
        {
          // Entering the gate needs a non-const object; serialising only reads the state.
          auto* self = const_cast<IPlugAAX*>(this);
          ParamGateScope gate(self->GetParamGate());
          SerializeState(data);
        }
        chunk->fSize = data.Size();
        std::memcpy(chunk->fData, data.GetData(), static_cast<size_t>(data.Size()));
        return AAX_SUCCESS;
      });
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk)
{
  if (chunkID != static_cast<AAX_CTypeID>(GetUniqueID())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk) return AAX_ERROR_NULL_OBJECT;
  return AnswerHost(
      [&]
      {
        // A pending latency is reported first, outside the gate this callback takes next.
        ReportPendingLatency();
        IByteChunk data;
        // A negative fSize is read as an empty chunk.
        data.PutBytes(chunk->fData, std::max(chunk->fSize, 0));

        ParamGateScope gate(GetParamGate());
        // After the state is read, the reactions run with kPresetRecall, every mapped host
        // parameter gets its new value, and the editor is refreshed. Before EffectInit
        // mParamsByIndex is empty, so no host value is sent.
        UnserializeState(data, 0);
        OnParamReset(kPresetRecall);
        for (int i = 0; i < NParams() && i < static_cast<int>(mParamsByIndex.size()); ++i)
          InformHostOfParamChange(i, GetParam(i)->GetNormalized());
        OnRestoreState();
        return AAX_SUCCESS;
      });
}

void IPlugAAX::RenderAudio(const AAX_SIPlugRenderInfo& info)
{
  // A missing sample count or buffer, or a count of zero or less, leaves the outputs untouched.
  if (!info.mNumSamples || !info.mAudioInputs || !info.mAudioOutputs) return;
  const int nFrames = *info.mNumSamples;
  if (nFrames <= 0) return;
  const RenderScope renderScope;

  // A block longer than any before: reset first. Should a host thread hold the gate, the next block tries
  // again rather than wait.
  if (nFrames > GetBlockSize())
  {
    ParamGate& gate = GetParamGate();
    // TryEnter keeps the audio thread from waiting; on failure the block size stays smaller, so
    // the next longer block tries again.
    if (gate.TryEnter())
    {
      SetBlockSize(nFrames);
      OnReset();
      gate.Leave();
    }
  }

  const HostParameter* masterBypass = mMasterBypass.load(std::memory_order_acquire);
  // Bypass is read once per block, so all parts of a long block share it; before EffectInit there
  // is no Master Bypass and the block is processed.
  const bool bypassed = masterBypass && masterBypass->mNormalized.load(std::memory_order_acquire) >= 0.5;
  // A 2500-frame block runs as parts of 1024, 1024 and 452 frames; only two channels are
  // converted.
  for (int start = 0; start < nFrames; start += kMaxFramesPerPart)
  {
    const int n = std::min(kMaxFramesPerPart, nFrames - start);
    double* inputs[2] = {mConvertIn[0].data(), mConvertIn[1].data()};
    double* outputs[2] = {mConvertOut[0].data(), mConvertOut[1].data()};
    for (int ch = 0; ch < 2; ++ch)
      for (int s = 0; s < n; ++s)
        inputs[ch][s] = info.mAudioInputs[ch][start + s];
    ProcessBlockWithHostBypass(inputs, outputs, n, bypassed);
    for (int ch = 0; ch < 2; ++ch)
      for (int s = 0; s < n; ++s)
        info.mAudioOutputs[ch][start + s] = static_cast<float>(outputs[ch][s]);
  }
}

void IPlugAAX::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  // Inside a render call, or without a controller, the host is not called and the report is left
  // pending.
  if (tInRender || !Controller())
  {
    mLatencyReportPending.store(true, std::memory_order_release);
    return;
  }
  CallHost([this, latency] { TellHostLatency(latency); });
}

void IPlugAAX::ReportPendingLatency()
{
  // exchange reads and clears the flag in one step, so two host threads arriving together send the
  // report once.
  if (!Controller() || !mLatencyReportPending.exchange(false, std::memory_order_acq_rel)) return;
  // The latency is written inside the gate (by the reset of another host thread's initialisation too).
  ParamGateScope gate(GetParamGate());
  const int latency = GetLatency();
  CallHost([this, latency] { TellHostLatency(latency); });
}

void IPlugAAX::TellHostLatency(int latency)
{
  if (AAX_IController* controller = Controller())
    controller->SetSignalLatency(latency);
  else
    mLatencyReportPending.store(true, std::memory_order_release); // told once a controller is back
}

AAX_IEffectParameters* AAX_CIPlugParameters::Create()
{
  // No exception may reach the host.
  try
  {
    // The unique_ptr deletes the instance should DefineDerivedValues throw, so a failed creation
    // returns null and leaves no instance.
    std::unique_ptr<IPlugAAX> plug(MakePlug(InstanceInfo{}));
    plug->DefineDerivedValues();
    return plug.release();
  }
  catch (...)
  {
    return nullptr;
  }
}

} // namespace iplug
