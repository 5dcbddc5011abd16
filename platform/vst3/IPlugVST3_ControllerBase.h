#pragma once

#include <mutex>

#include "IPlugAPIBase.h"
#include "IPlugVST3_Parameter.h"
#include "IPlugVST3_SendQueue.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace iplug
{

/** The controller side of the VST 3 wrapper: the host-facing parameters and what a host's change of one of
 * them does. Plain C++ on the SDK's parameter container, no COM. */
class IPlugVST3ControllerBase
{
public:
  IPlugVST3ControllerBase() = default;
  IPlugVST3ControllerBase(const IPlugVST3ControllerBase&) = delete;
  IPlugVST3ControllerBase& operator=(const IPlugVST3ControllerBase&) = delete;
  virtual ~IPlugVST3ControllerBase() = default;

  /** Adds, in the order hosts list them, "Preset" (65537), "Bypass" (65536), then the plug-in's parameters
   * with their indices as identifiers, all in the root unit. */
  void Initialize(IPlugAPIBase& plug, Steinberg::Vst::ParameterContainer& parameters);

  /** A host's change on the controller side. "Preset" recalls factory preset round((presets - 1) x value)
   * (an index out of range does nothing) and returns true when one was recalled; a plug-in parameter is
   * stored and only the editor's reaction runs. */
  bool SetParamNormalized(IPlugAPIBase& plug, Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);

  /** After a restore or recall: every plug-in parameter's normalised value to its host-facing parameter. */
  void UpdateParams(IPlugAPIBase& plug);
  /** The same, and the restored host-bypass value to "Bypass". */
  void UpdateParams(IPlugAPIBase& plug, Steinberg::Vst::ParamValue bypassValue);

  /** Audio thread: hands a value that the plug-in sent while processing to the controller side. */
  void QueueAudioThreadSend(int paramIdx, double normalizedValue)
  {
    mAudioThreadSends.Push(paramIdx, normalizedValue);
  }
  /** Controller side (any thread but the audio thread): applies the queued values to the host-facing
   * parameters. */
  void DrainAudioThreadSends();

  /** terminate: the container drops the parameters; forget them. */
  void Forget()
  {
    mParameters = nullptr;
    mBypassParameter = nullptr;
    mPresetParameter = nullptr;
  }

  Steinberg::Vst::Parameter* GetBypassParameter() const { return mBypassParameter; }
  Steinberg::Vst::Parameter* GetPresetParameter() const { return mPresetParameter; }

private:
  Steinberg::Vst::ParameterContainer* mParameters = nullptr;
  Steinberg::Vst::Parameter* mBypassParameter = nullptr; // owned by the container
  Steinberg::Vst::Parameter* mPresetParameter = nullptr; // owned by the container
  AudioThreadSendQueue mAudioThreadSends;
  std::mutex mDrainMutex; // serialises the consumers; the audio thread never takes it
};

} // namespace iplug
