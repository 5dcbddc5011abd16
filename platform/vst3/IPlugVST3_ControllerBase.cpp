/*
 * Registers the wrapper's and the plug-in's parameters in the SDK container and routes the host's
 * controller-side reads and writes. Plug-in parameters go to their IParam inside the parameter
 * gate; "Preset" and "Bypass" live in the container and are touched under mMutex.
 */
#include "IPlugVST3_ControllerBase.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

void IPlugVST3ControllerBase::Initialize(IPlugAPIBase& plug, ParameterContainer& parameters)
{
  std::lock_guard<std::mutex> lock(mMutex);
  mParameters = &parameters;
  if (plug.NPresets() > 0)
  {
    std::vector<std::string> presetNames;
    for (int i = 0; i < plug.NPresets(); ++i)
      presetNames.emplace_back(plug.GetPresetName(i));
    // Raw new: the container takes ownership once added, and Forget clears these pointers.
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
  // Wrapper identifiers start at 65536, so anything below NParams is a plug-in parameter.
  if (tag < static_cast<ParamID>(plug.NParams()))
  {
    ParamGateScope gate(plug.GetParamGate());
    IParam* param = plug.GetParam(static_cast<int>(tag));
    param->SetNormalized(value);
    // The editor's controls follow, then OnParamChangeUI; not the processor's reaction.
    plug.SendParameterValueFromDelegate(static_cast<int>(tag), param->GetNormalized(), true);
    // False: no preset was recalled.
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (Parameter* p = WrapperParameter(tag)) p->setNormalized(value);
  }
  // The inner block has released mMutex by now, so RestorePreset runs without holding it.
  if (tag != kPresetParam) return false;
  // With 5 presets a value of 0.5 gives round(4 x 0.5) = preset 2.
  const int idx = static_cast<int>(std::round((plug.NPresets() - 1) * value));
  return plug.RestorePreset(idx);
}

ParamValue IPlugVST3ControllerBase::GetParamNormalized(IPlugAPIBase& plug, ParamID tag)
{
  if (tag < static_cast<ParamID>(plug.NParams()))
    return plug.GetParam(static_cast<int>(tag))->GetNormalized();
  std::lock_guard<std::mutex> lock(mMutex);
  const Parameter* p = WrapperParameter(tag);
  return p ? p->getNormalized() : 0.0;
}

void IPlugVST3ControllerBase::SetBypassValue(ParamValue bypassValue)
{
  std::lock_guard<std::mutex> lock(mMutex);
  if (mBypassParameter) mBypassParameter->setNormalized(bypassValue);
}

Parameter* IPlugVST3ControllerBase::WrapperParameter(ParamID tag) const
{
  if (tag == kBypassParam) return mBypassParameter;
  if (tag == kPresetParam) return mPresetParameter;
  return nullptr;
}

} // namespace iplug
