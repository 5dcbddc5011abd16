#include "IPlugVST3_ControllerBase.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

void IPlugVST3ControllerBase::Initialize(IPlugAPIBase& plug, ParameterContainer& parameters)
{
  mParameters = &parameters;
  if (plug.NPresets() > 0)
  {
    std::vector<std::string> presetNames;
    for (int i = 0; i < plug.NPresets(); ++i)
      presetNames.emplace_back(plug.GetPresetName(i));
    mPresetParameter = new IPlugVST3PresetParameter(std::move(presetNames));
    parameters.addParameter(mPresetParameter);
  }
  mBypassParameter = new IPlugVST3BypassParameter();
  parameters.addParameter(mBypassParameter);
  for (int i = 0; i < plug.NParams(); ++i)
    parameters.addParameter(new IPlugVST3Parameter(plug.GetParam(i), static_cast<ParamID>(i), kRootUnitId));
}

bool IPlugVST3ControllerBase::SetParamNormalized(IPlugAPIBase& plug, ParamID tag, ParamValue value)
{
  if (tag == kPresetParam)
  {
    const int idx = static_cast<int>(std::round((plug.NPresets() - 1) * value));
    return plug.RestorePreset(idx);
  }
  if (tag >= static_cast<ParamID>(plug.NParams())) return false;
  ParamGateScope gate(plug.GetParamGate());
  IParam* param = plug.GetParam(static_cast<int>(tag));
  param->SetNormalized(value);
  // The editor's controls follow, then OnParamChangeUI; not the processor's reaction.
  plug.SendParameterValueFromDelegate(static_cast<int>(tag), param->GetNormalized(), true);
  return false;
}

void IPlugVST3ControllerBase::UpdateParams(IPlugAPIBase& plug)
{
  if (!mParameters) return;
  for (int i = 0; i < plug.NParams(); ++i)
    if (Parameter* p = mParameters->getParameter(static_cast<ParamID>(i)))
      p->setNormalized(plug.GetParam(i)->GetNormalized());
}

void IPlugVST3ControllerBase::UpdateParams(IPlugAPIBase& plug, ParamValue bypassValue)
{
  UpdateParams(plug);
  if (mBypassParameter) mBypassParameter->setNormalized(bypassValue);
}

void IPlugVST3ControllerBase::DrainAudioThreadSends()
{
  if (mAudioThreadSends.Empty() || !mParameters) return;
  std::lock_guard<std::mutex> lock(mDrainMutex);
  AudioThreadSendQueue::Entry entry;
  while (mAudioThreadSends.Pop(entry))
    if (Parameter* p = mParameters->getParameter(static_cast<ParamID>(entry.paramIdx)))
      p->setNormalized(entry.value);
}

} // namespace iplug
