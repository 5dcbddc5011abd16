#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AAX_HostInterfaces.h"
#include "AAX_ICollection.h"
#include "AAX_ModuleObjects.h"
#include "IParam.h"
#include "IPlugProcessor.h"

class AAX_IRenderTarget
{
public:
  /** Audio thread, once per block. */
  virtual void RenderAudio(const AAX_SIPlugRenderInfo& renderInfo) = 0;

protected:
  ~AAX_IRenderTarget() = default;
};

namespace iplug
{

constexpr int kMaxAdditionalMIDINodes = 15;
constexpr int kMaxAuxOutputStems = 32;

/** Per-configuration record from which StaticDescribe builds an algorithm component. Defaults first; the
 * effect description writes its own values over them. */
struct AAX_SIPlugSetupInfo
{
  bool mNeedsGlobalMIDI = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDIEventMask = 0xFFFF;
  bool mNeedsInputMIDI = false;
  const char* mInputMIDINodeName = "InputMIDI";
  uint32_t mInputMIDIChannelMask = 0xFFFF;
  int32_t mNumAdditionalInputMIDINodes = 0; // at most kMaxAdditionalMIDINodes
  bool mNeedsOutputMIDI = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mNeedsTransport = false;
  int32_t mNumMeters = 0;
  const AAX_CTypeID* mMeterIDs = nullptr;
  int32_t mNumAuxOutputStems = 0; // at most kMaxAuxOutputStems
  const char* mAuxOutputStemNames[kMaxAuxOutputStems] = {};
  uint32_t mAuxOutputStemFormats[kMaxAuxOutputStems];
  uint32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  uint32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  uint32_t mInputStemFormat = AAX_eStemFormat_Mono;
  uint32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mCanBypass = true;
  bool mNeedsSideChainInput = false;
  AAX_CTypeID mManufacturerID = AAX_FourCC("none");
  AAX_CTypeID mProductID = AAX_FourCC("none");
  AAX_CTypeID mPluginID = AAX_FourCC("none");
  AAX_CTypeID mAudioSuiteID = AAX_FourCC("none");
  int32_t mLatency = 0;

  AAX_SIPlugSetupInfo();
  /** Back to the defaults. */
  void Clear() { *this = AAX_SIPlugSetupInfo(); }
};

/** The result of an entry point's work; an exception (memory running out) becomes
 * AAX_ERROR_UNKNOWN_EXCEPTION, since none may cross into the host. */
template <typename Work> AAX_Result AnswerHost(Work&& work) noexcept
{
  try
  {
    return work();
  }
  catch (...)
  {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

/** Stem format of a bus of a configuration, from its channel count; the configuration index is not used. */
uint32_t GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute direction, int busIdx, const IOConfig* config);

/** The effect-parameters object an AAX host holds for one plug-in instance: the host-facing parameters (kept
 * here as the host sees them) and the plumbing of the host's calls; IPlugAAX supplies the behaviour. */
class AAX_CIPlugParameters : public AAX_IEffectParameters, public AAX_IRenderTarget
{
public:
  AAX_CIPlugParameters() = default;
  virtual ~AAX_CIPlugParameters() = default;
  AAX_CIPlugParameters(const AAX_CIPlugParameters&) = delete;
  AAX_CIPlugParameters& operator=(const AAX_CIPlugParameters&) = delete;

  /** Declares one algorithm component on the effect from the setup record. A failing host call, or a missing
   * component descriptor or property map, throws AAX::Exception::ResultError; otherwise AAX_SUCCESS. */
  static AAX_Result StaticDescribe(AAX_IEffectDescriptor* effect, const AAX_SIPlugSetupInfo& setup);
  /** The render callback registered with every component. Audio thread. */
  static void StaticRenderAudio(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd);
  /** Creation procedure 0: one plug-in instance, or null when none could be made. */
  static AAX_IEffectParameters* Create();

  // --- AAX_IEffectParameters; host threads, never the audio thread. No exception leaves them.
  void Release() override { delete this; }
  AAX_Result Initialize(AAX_IController* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const override;
  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const override;
  AAX_Result GetParameterName(const char* paramID, char* name, int32_t capacity) const override;
  AAX_Result GetParameterNormalizedValue(const char* paramID, double* value) const override;
  AAX_Result SetParameterNormalizedValue(const char* paramID, double value) override;
  AAX_Result GetParameterNumberOfSteps(const char* paramID, int32_t* numSteps) const override;
  AAX_Result GetParameterIsAutomatable(const char* paramID, AAX_CBoolean* automatable) const override;
  AAX_Result GetParameterDefaultNormalizedValue(const char* paramID, double* value) const override;
  AAX_Result GetParameterValueString(const char* paramID, double normalizedValue, int32_t maxLength,
                                     char* text, int32_t capacity) const override;
  AAX_Result GetParameterValueFromString(const char* paramID, const char* text,
                                         double* normalizedValue) const override;
  AAX_Result GetParameterNameOfLength(const char* paramID, int32_t length, char* name,
                                      int32_t capacity) const override;

protected:
  /** A parameter as the host sees it: its definition (name, steps, automation flag, default, texts and unit)
   * is an IParam's. Its value is read on the audio thread (Master Bypass). */
  struct HostParameter
  {
    std::string mID;
    const IParam* mParam = nullptr;
    std::unique_ptr<IParam> mOwnParam; // the definition of a parameter of the wrapper's own
    std::atomic<double> mNormalized{0.0};
  };

  /** After Initialize has stored the controller: the host parameters, the sample rate, the first reset. */
  virtual AAX_Result EffectInit() = 0;
  /** A host update of a host parameter, its value already checked. */
  virtual void UpdateParameterNormalizedValue(HostParameter& param, double value) = 0;

  /** The host's controller between Initialize and Uninitialize, else null; any thread. A call into the host
   * loads it once and does nothing when it is null: Uninitialize may come on another thread at any time. A
   * call that loaded it just before still reaches it: Uninitialize does not wait for the plug-in's calls,
   * which may be waiting for a lock that the uninitialising host thread holds. */
  AAX_IController* Controller() const { return mController.load(std::memory_order_acquire); }
  /** A host parameter that stands for a plug-in parameter, at its current value. */
  HostParameter& AddHostParameter(const char* id, const IParam& param);
  /** A host parameter of the wrapper's own, defined by ownParam, at its default. */
  HostParameter& AddHostParameter(const char* id, std::unique_ptr<IParam> ownParam);
  HostParameter* FindHostParameter(const char* id) const;
  /** Every host parameter gone: what an initialisation that failed half-way had made. */
  void RemoveHostParameters() { mHostParams.clear(); }

private:
  /** The answer to a query of one parameter: no output, no such parameter, or out = read(parameter). */
  template <typename Out, typename Read> AAX_Result Answer(const char* paramID, Out* out, Read read) const;

  std::atomic<AAX_IController*> mController{nullptr};
  std::vector<std::unique_ptr<HostParameter>> mHostParams; // built by EffectInit, then fixed
  AAX_LiveObject mLiveObject;
};

} // namespace iplug
