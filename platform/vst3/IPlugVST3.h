#pragma once

#include <atomic>

#include "Config.h"
#include "IPlugAPIBase.h"
#include "IPlugVST3_ControllerBase.h"
#include "IPlugVST3_HostOutbox.h"
#include "IPlugVST3_Parameter.h"
#include "IPlugVST3_ProcessorBase.h"
#include "SingleComponentEffect.h"

namespace iplug
{

/** The VST 3 plug-in base: one object that is component, audio processor and edit controller (a
 * single-component effect). The COM methods here are thin; the processing side lives in
 * IPlugVST3ProcessorBase, the host-facing parameters in IPlugVST3ControllerBase, the state stream in
 * IPlugVST3State (IPlugVST3_State.h).
 *
 * Threads: the host's set-up, activation, state and controller calls run on its calling thread and enter the
 * parameter gate (they may wait); `process` and `setProcessing` only try the gate. Every call into the host's
 * component handler leaves through one ordered outbox (HostCallOutbox), delivered outside the gate; the
 * controller side calls none from setParamNormalized and getParamNormalized, which hosts call holding locks
 * of their own. Sends that a reaction makes on the audio thread never reach the host's edit interfaces: once
 * the block's reactions are done they go into its output parameter changes. */
class IPlugVST3 : public IPlugAPIBase,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public Steinberg::Vst::SingleComponentEffect
{
public:
  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // --- IPluginBase
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

  // --- IComponent
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
  /** Component state (IComponent and IEditController share this method in a single-component effect). */
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) SMTG_OVERRIDE;

  // --- IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) SMTG_OVERRIDE;
  Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

  // --- IEditController
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                   Steinberg::Vst::ParamValue value) SMTG_OVERRIDE;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID tag) SMTG_OVERRIDE;
  /** Thread: the host's. A value that is no number has no text (kInvalidArgument); others are limited to
   * 0..1 first. */
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                      Steinberg::Vst::ParamValue valueNormalized,
                                                      Steinberg::Vst::String128 string) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) SMTG_OVERRIDE;
  /** Thread: host. Component and controller are this one object, which setState has restored already: the
   * state is not applied twice. */
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) SMTG_OVERRIDE;
  /** Thread: user interface. The editor's view for "editor" (IPlugVST3View); null for other names. */
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) SMTG_OVERRIDE;

  /** Editor state (size and scale) is not stored: both calls succeed and move no data. In a single-component
   * effect the host reaches getState/setState only as the component state above. */
  Steinberg::tresult getEditorState(Steinberg::IBStream* state);
  Steinberg::tresult setEditorState(Steinberg::IBStream* state);

  // --- Platform
  void SetLatency(int latency) override;
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  /** Controller side: reports a latency change that could not be reported when it happened and makes the
   * host calls still waiting. Called by the entries that may call the host (not by setParamNormalized,
   * getParamNormalized or setProcessing) and by the editor's idle timer. */
  void OnWrapperIdle() override;

protected:
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  void FlushControllerSide();
  /** The outbox's calls, made now unless this thread is the audio thread or inside the parameter gate (it
   * then leaves them to the entry that called it, or to the next one). */
  void DeliverHostCalls();
  void RestartComponent(Steinberg::int32 flags);
  /** Audio thread, after the block's reactions: what they sent, to the output parameter changes. */
  void ReportAudioThreadSends();

  HostCallOutbox mOutbox;
  std::atomic<bool> mLatencyRestartPending{false}; // latency changed where the host could not be told
};

} // namespace iplug
