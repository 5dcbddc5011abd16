#pragma once

#include <mutex>

#include "IPlugAPIBase.h"
#include "IPlugVST3_Parameter.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace iplug
{

/** The controller side of the VST 3 wrapper: the host-facing parameters and what a host's change of one of
 * them does. Plain C++ on the SDK's parameter container, no COM.
 *
 * Threads: hosts call the controller from several threads at once. The value of each of the plug-in's own
 * parameters has one home, its IParam, written inside the parameter gate only: the host reads it there, so
 * no copy can fall behind or be overwritten by an older value. "Bypass" and "Preset" exist on this side
 * alone; their values are read and written under a lock of their own, which no call into the host is made
 * under and the audio thread never takes. */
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
   * stored and only the editor's reaction runs. The value of "Preset" and "Bypass" is kept. */
  bool SetParamNormalized(IPlugAPIBase& plug, Steinberg::Vst::ParamID tag, Steinberg::Vst::ParamValue value);
  /** The value a host reads: a plug-in parameter's own normalised value, or what "Preset" or "Bypass" hold;
   * 0 for an unknown identifier. */
  Steinberg::Vst::ParamValue GetParamNormalized(IPlugAPIBase& plug, Steinberg::Vst::ParamID tag);

  /** After a restore: the restored host-bypass value to "Bypass". */
  void SetBypassValue(Steinberg::Vst::ParamValue bypassValue);

  /** terminate: the container drops the parameters; forget them. */
  void Forget()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mParameters = nullptr;
    mBypassParameter = nullptr;
    mPresetParameter = nullptr;
  }

private:
  /** "Preset" or "Bypass", or null. Caller holds mMutex. */
  Steinberg::Vst::Parameter* WrapperParameter(Steinberg::Vst::ParamID tag) const;

  std::mutex mMutex;
  Steinberg::Vst::ParameterContainer* mParameters = nullptr; // by mMutex after Initialize
  Steinberg::Vst::Parameter* mBypassParameter = nullptr;     // owned by the container
  Steinberg::Vst::Parameter* mPresetParameter = nullptr;     // owned by the container
};

} // namespace iplug
