#include "IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IPlugVST3_State.h"
#include "IPlugVST3_View.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

namespace
{
SpeakerArrangement ArrangementFor(int nChannels)
{
  switch (nChannels)
  {
  case 1:
    return SpeakerArr::kMono;
  case 2:
    return SpeakerArr::kStereo;
  default:
    return nChannels > 0 ? (SpeakerArrangement(1) << nChannels) - 1 : SpeakerArr::kEmpty;
  }
}
} // namespace

IPlugVST3::IPlugVST3(const InstanceInfo&, const Config& config)
    : IPlugAPIBase(config), IPlugVST3ProcessorBase(config), mOutbox(config.nParams)
{
  processContextRequirements = 0; // the plug-in reads nothing of the process context
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
  if (SingleComponentEffect::initialize(context) != kResultOk) return kResultFalse;

  // Host identification.
  char hostName[128] = {};
  if (FUnknownPtr<IHostApplication> app(context); app)
  {
    String128 name = {};
    if (app->getName(name) == kResultOk) UString(name, 128).toAscii(hostName, 128);
  }
  SetHost(hostName, 0);

  // Buses of the widest configuration: the main ones active, auxiliary inputs (the side chain) inactive
  // until the host activates them.
  const BusLayout& layout = GetBusLayout();
  for (size_t b = 0; b < layout.inputs.size(); ++b)
  {
    if (b == 0)
      addAudioInput(STR16("Input"), ArrangementFor(layout.inputs[b]), kMain, BusInfo::kDefaultActive);
    else
      addAudioInput(STR16("Sidechain"), ArrangementFor(layout.inputs[b]), kAux, 0);
  }
  for (size_t b = 0; b < layout.outputs.size(); ++b)
    addAudioOutput(b == 0 ? STR16("Output") : STR16("Aux Output"), ArrangementFor(layout.outputs[b]),
                   b == 0 ? kMain : kAux, b == 0 ? BusInfo::kDefaultActive : 0);

  // Parameters, the root unit and the program list.
  IPlugVST3ControllerBase::Initialize(*this, parameters);
  UnitInfo unitInfo{};
  unitInfo.id = kRootUnitId;
  unitInfo.parentUnitId = kNoParentUnitId;
  unitInfo.programListId = NPresets() > 1 ? static_cast<ProgramListID>(kPresetParam) : kNoProgramListId;
  UString(unitInfo.name, 128).fromAscii("Root");
  addUnit(new Unit(unitInfo));
  if (NPresets() > 0)
  {
    // The ID the root unit names: hosts find the list through it.
    auto* list =
        new ProgramList(STR16("Factory Presets"), static_cast<ProgramListID>(kPresetParam), kRootUnitId);
    for (int i = 0; i < NPresets(); ++i)
    {
      String128 name = {};
      UString(name, 128).fromAscii(GetPresetName(i));
      list->addProgram(name);
    }
    addProgramList(list);
  }

  // Every parameter's reactions, in index order.
  {
    ParamGateScope gate(GetParamGate());
    OnParamReset(kReset);
  }
  FlushControllerSide();
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::terminate()
{
  FlushControllerSide();
  mOutbox.SetHandler(nullptr);
  IPlugVST3ControllerBase::Forget();
  return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  const tresult result = SingleComponentEffect::activateBus(type, dir, index, state);
  if (result == kResultTrue && type == kAudio && dir == kInput) SetInputBusActive(index, state != 0);
  return result;
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
  {
    ParamGateScope gate(GetParamGate());
    OnActivate(state != 0);
  }
  FlushControllerSide();
  return SingleComponentEffect::setActive(state);
}

tresult PLUGIN_API IPlugVST3::getState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  IByteChunk chunk;
  {
    ParamGateScope gate(GetParamGate());
    if (!SerializeState(chunk)) return kResultFalse;
  }
  const int32_t flag = GetBypassed() ? 1 : 0;
  const uint8_t flagBytes[4] = {static_cast<uint8_t>(flag), 0, 0, 0};
  int32 written = 0;
  state->write(chunk.GetData(), chunk.Size(), &written); // results of the writes are not checked
  state->write(const_cast<uint8_t*>(flagBytes), 4, &written);
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  FlushControllerSide();
  // The stream is the host's: it is read outside the parameter gate.
  // 1. The stream in 128-byte blocks (WaveLab's failing reads kept).
  IByteChunk chunk;
  ReadStateBlocks(state, GetHost() == kHostWaveLab, chunk);
  int pos = -1;
  {
    // 2. The parameters from position 0; 3. every reaction in index order, also after a short chunk.
    ParamGateScope gate(GetParamGate());
    pos = UnserializeState(chunk, 0);
    OnParamReset(kPresetRecall);
  }
  // 4. The host-bypass flag right after the values. A stream that ends with the values (preset files that
  // hold the values alone) is complete, with the host bypass off; one cut inside the values or the flag is
  // not, and the host bypass is kept.
  int32_t flag = 0;
  const bool complete = pos >= 0 && (pos == chunk.Size() || ReadBypassFlag(state, pos, flag));
  {
    // 5. The host bypass on both sides, then the editor, for whatever was restored.
    ParamGateScope gate(GetParamGate());
    if (complete)
    {
      const ParamValue bypassValue = flag <= 0 ? 0.0 : 1.0;
      SetBypassValue(bypassValue);
      SetBypassed(bypassValue > 0.5);
    }
    OnRestoreState();
  }
  // The host did not set these values itself. It is told them with a later processing block, as after a
  // preset recall, and not from inside this call: a host may hold a lock here that its restart handler takes
  // again (Ardour does when it loads a preset file).
  RequestRestoreReport();
  FlushControllerSide();
  return complete ? kResultOk : kResultFalse;
}

tresult IPlugVST3::getEditorState(IBStream*)
{
  return kResultOk;
}

tresult IPlugVST3::setEditorState(IBStream*)
{
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
  if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
    return kInvalidArgument;
  const BusLayout& layout = GetBusLayout();
  // The main input and output are always there: an arrangement without them cannot be processed.
  if ((!layout.inputs.empty() && numIns < 1) || (!layout.outputs.empty() && numOuts < 1)) return kResultFalse;
  // Only the buses of the channel configuration, each with its own channel count.
  if (numIns > static_cast<int32>(layout.inputs.size()) ||
      numOuts > static_cast<int32>(layout.outputs.size()))
    return kResultFalse;
  for (int32 i = 0; i < numIns; ++i)
    if (inputs[i] != ArrangementFor(layout.inputs[static_cast<size_t>(i)])) return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (outputs[i] != ArrangementFor(layout.outputs[static_cast<size_t>(i)])) return kResultFalse;
  return SingleComponentEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples()
{
  return static_cast<uint32>(GetLatency());
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  const tresult result = SetupProcessing(*this, setup);
  if (result == kResultOk) processSetup = setup;
  FlushControllerSide();
  return result;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool state)
{
  SetProcessing(*this, state != 0);
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
  BeginProcessCall(data);
  ProcessParameterChanges(*this, data);
  ReportAudioThreadSends();
  const tresult result = ProcessAudio(data);
  EndProcessCall();
  return result;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID tag, ParamValue value)
{
  // Hosts call this holding their own locks (Ardour's program change does, and its restart handler takes the
  // same lock): nothing here calls back into the host.
  // A value that is no number is refused and nothing is stored; others are limited to 0..1.
  if (!std::isfinite(value)) return kInvalidArgument;
  value = std::clamp(value, 0.0, 1.0);
  if (!getParameterObject(tag)) return kResultFalse;
  // A recalled preset: a later processing block tells the host the new values as output parameter changes.
  if (IPlugVST3ControllerBase::SetParamNormalized(*this, tag, value)) RequestRestoreReport();
  return kResultOk;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID tag)
{
  // Also asked while the host holds a lock (Ardour re-reads the values inside its restart handler).
  return IPlugVST3ControllerBase::GetParamNormalized(*this, tag);
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
  // The SDK's list parameters index their texts with the value as given ("Bypass" with -1 throws).
  if (!std::isfinite(valueNormalized))
  {
    if (string) string[0] = 0;
    return kInvalidArgument;
  }
  return EditControllerEx1::getParamStringByValue(tag, std::clamp(valueNormalized, 0.0, 1.0), string);
}

tresult PLUGIN_API IPlugVST3::setComponentHandler(IComponentHandler* handler)
{
  const tresult result = EditControllerEx1::setComponentHandler(handler);
  mOutbox.SetHandler(handler);
  FlushControllerSide();
  return result;
}

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream* state)
{
  return state ? kResultOk : kInvalidArgument;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !mMakeGraphicsFunc) return nullptr;
  return new IPlugVST3View(*this, *static_cast<IEditController*>(this));
}

void IPlugVST3::SetLatency(int latency)
{
  IPlugProcessor::SetLatency(latency);
  if (IsAudioThreadNow())
  {
    mLatencyRestartPending.store(true, std::memory_order_release); // told from the controller side
    return;
  }
  RestartComponent(kLatencyChanged);
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  if (!GetParam(paramIdx)) return;
  if (IsAudioThreadNow())
  {
    // Audio thread: no host edit interfaces (see InformHostOfParamChange).
    IPlugAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
    return;
  }
  // Inside the editor's gesture on the parameter, or else a gesture of its own around the send and its
  // reactions.
  mOutbox.Begin(paramIdx);
  IPlugAPIBase::SendParameterValueFromUI(paramIdx, normalizedValue);
  mOutbox.End(paramIdx);
  DeliverHostCalls();
}

void IPlugVST3::OnWrapperIdle()
{
  FlushControllerSide();
}

void IPlugVST3::FlushControllerSide()
{
  if (IsAudioThreadNow()) return;
  if (mLatencyRestartPending.exchange(false, std::memory_order_acq_rel)) RestartComponent(kLatencyChanged);
  DeliverHostCalls();
}

void IPlugVST3::DeliverHostCalls()
{
  if (IsAudioThreadNow() || GetParamGate().IsHeldByThisThread()) return;
  mOutbox.Deliver();
}

void IPlugVST3::RestartComponent(int32 flags)
{
  mOutbox.Restart(flags);
  DeliverHostCalls();
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  if (IsAudioThreadNow())
  {
    GetBlockSends().Sent(paramIdx, normalizedValue);
    return;
  }
  mOutbox.Edit(paramIdx, normalizedValue);
  DeliverHostCalls();
}

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx)
{
  if (IsAudioThreadNow()) return;
  mOutbox.Begin(paramIdx);
  DeliverHostCalls();
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx)
{
  if (IsAudioThreadNow()) return;
  mOutbox.End(paramIdx);
  DeliverHostCalls();
}

void IPlugVST3::ReportAudioThreadSends()
{
  GetBlockSends().TellAndClear([this](int paramIdx, double normalizedValue)
                               { AddOutputParamChange(paramIdx, normalizedValue); });
}

} // namespace iplug
