/*
 * Describes the plug-in's algorithm component to an AAX host, routes the host's render calls to
 * plug-in instances, and answers the host's parameter calls for one instance. StaticDescribe
 * registers StaticRenderAudio and a pointer-sized private-data field. ResetFieldData fills that
 * field with this object's AAX_IRenderTarget pointer, and StaticRenderAudio reads it back for each
 * instance. Initialize stores the controller once and then runs the subclass's EffectInit, which
 * builds the host parameters. Parameter queries look parameters up by ID, and calls that run
 * IParam text code go through AnswerHost so that exceptions become error codes.
 */
#include "IPlugAAX_Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AAX_Exception.h"
#include "IPlugAAX_ParameterText.h"

namespace iplug
{

namespace
{
// Copies at most capacity - 1 bytes and always terminates the copy, so "Gain" with capacity 3
// becomes "Ga". Capacity must be at least 1, and every caller checks this first.
void CopyText(const std::string& text, char* destination, int32_t capacity)
{
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
}
} // namespace

AAX_SIPlugSetupInfo::AAX_SIPlugSetupInfo()
{
  // The stem-format array has no member initializer, so the constructor sets all
  // kMaxAuxOutputStems entries to mono; the names start null.
  std::fill(std::begin(mAuxOutputStemFormats), std::end(mAuxOutputStemFormats), AAX_eStemFormat_Mono);
}

uint32_t GetAPIBusTypeForChannelIOConfig(int, ERoute direction, int busIdx, const IOConfig* config)
{
  // A null configuration counts as 0 channels. A count with no listed format, such as 0, 9 or 11,
  // gives AAX_eStemFormat_None.
  switch (config ? config->NChansOnBusSAFE(direction, busIdx) : 0)
  {
  case 1:
    return AAX_eStemFormat_Mono;
  case 2:
    return AAX_eStemFormat_Stereo;
  case 3:
    return AAX_eStemFormat_LCR;
  case 4:
    return AAX_eStemFormat_Quad;
  case 5:
    return AAX_eStemFormat_5_0;
  case 6:
    return AAX_eStemFormat_5_1;
  case 7:
    return AAX_eStemFormat_6_1;
  case 8:
    return AAX_eStemFormat_7_1_DTS;
  case 10:
    return AAX_eStemFormat_7_1_2;
  case 12:
    return AAX_eStemFormat_7_1_4;
  default:
    return AAX_eStemFormat_None;
  }
}

// Every host call's result goes into err, an AAX_CheckedResult, and any failure throws there. So
// this returns AAX_SUCCESS or throws, and the component is added to the effect only after all its
// fields, properties and the process procedure are in place.
AAX_Result AAX_CIPlugParameters::StaticDescribe(AAX_IEffectDescriptor* effect,
                                                const AAX_SIPlugSetupInfo& setup)
{
  AAX_IComponentDescriptor* component = effect ? effect->NewComponentDescriptor() : nullptr;
  if (!component) throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);

  AAX_CheckedResult err;
  err = component->AddAudioIn(kAAX_FieldAudioIn);
  err = component->AddAudioOut(kAAX_FieldAudioOut);
  err = component->AddAudioBufferLength(kAAX_FieldBufferLength);

  // The render record has one slot per node kind; further input nodes and meters have none.
  if (setup.mNumAdditionalInputMIDINodes != 0 || setup.mNumMeters != 0)
    throw AAX::Exception::ResultError(AAX_ERROR_UNIMPLEMENTED);
  // Each MIDI node uses its own fixed field index, which names its slot in AAX_SIPlugRenderInfo.
  if (setup.mNeedsGlobalMIDI)
    err = component->AddMIDINode(kAAX_FieldGlobalMIDI, AAX_eMIDINodeType_Global, setup.mGlobalMIDINodeName,
                                 setup.mGlobalMIDIEventMask);
  if (setup.mNeedsInputMIDI)
    err = component->AddMIDINode(kAAX_FieldInputMIDI, AAX_eMIDINodeType_LocalInput, setup.mInputMIDINodeName,
                                 setup.mInputMIDIChannelMask);
  if (setup.mNeedsOutputMIDI)
    err = component->AddMIDINode(kAAX_FieldOutputMIDI, AAX_eMIDINodeType_LocalOutput,
                                 setup.mOutputMIDINodeName, setup.mOutputMIDIChannelMask);
  if (setup.mNeedsTransport)
    err = component->AddMIDINode(kAAX_FieldTransport, AAX_eMIDINodeType_Transport, "Transport", 0xFFFF);
  if (setup.mNeedsSideChainInput) err = component->AddSideChainIn(kAAX_FieldSideChainIn);

  // Clamping keeps the loop inside the name and format arrays: 40 stems become 32, and a negative
  // count adds none.
  const int nAuxStems = std::clamp(setup.mNumAuxOutputStems, 0, kMaxAuxOutputStems);
  for (int i = 0; i < nAuxStems; ++i)
    err = component->AddAuxOutputStem(0, setup.mAuxOutputStemFormats[i], setup.mAuxOutputStemNames[i]);

  // The slot holds one AAX_IRenderTarget pointer, which ResetFieldData writes for each instance.
  err = component->AddPrivateData(kAAX_FieldPrivateData, static_cast<int32_t>(sizeof(AAX_IRenderTarget*)));

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties) throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);
  // Properties also pass through err, so a rejected property throws like any other failed call.
  const auto add = [&](AAX_EProperty property, uint32_t value)
  { err = properties->AddProperty(property, static_cast<AAX_CPropertyValue>(value)); };
  add(AAX_eProperty_LatencyContribution, static_cast<uint32_t>(setup.mLatency));
  add(AAX_eProperty_InputStemFormat, setup.mInputStemFormat);
  add(AAX_eProperty_OutputStemFormat, setup.mOutputStemFormat);
  // Hybrid formats are declared only when both are set; if only one is set, neither is added.
  if (setup.mHybridInputStemFormat != AAX_eStemFormat_None &&
      setup.mHybridOutputStemFormat != AAX_eStemFormat_None)
  {
    add(AAX_eProperty_HybridOutputStemFormat, setup.mHybridOutputStemFormat);
    add(AAX_eProperty_HybridInputStemFormat, setup.mHybridInputStemFormat);
  }
  add(AAX_eProperty_CanBypass, setup.mCanBypass ? 1 : 0);
  if (setup.mNeedsSideChainInput) add(AAX_eProperty_SupportsSideChainInput, 1);
  add(AAX_eProperty_UsesClientGUI, 1);
  if (setup.mNeedsTransport) add(AAX_eProperty_UsesTransport, 1);
  add(AAX_eProperty_ManufacturerID, setup.mManufacturerID);
  add(AAX_eProperty_ProductID, setup.mProductID);
  add(AAX_eProperty_PlugInID_Native, setup.mPluginID);
  // The AudioSuite ID is declared only when the record changes it from the "none" default.
  if (setup.mAudioSuiteID != AAX_FourCC("none")) add(AAX_eProperty_PlugInID_AudioSuite, setup.mAudioSuiteID);

  // The property map travels with the render procedure, so everything added above must be added
  // before this call.
  err = component->AddProcessProc_Native(&AAX_CIPlugParameters::StaticRenderAudio, properties);
  err = effect->AddComponent(component);
  return AAX_SUCCESS;
}

void AAX_CIPlugParameters::StaticRenderAudio(AAX_SIPlugRenderInfo* const instancesBegin[],
                                             const void* instancesEnd)
{
  // The host passes the end of the pointer run as an address, so the loop stops when walk reaches
  // it. A null array gives no iterations.
  for (AAX_SIPlugRenderInfo* const* walk = instancesBegin; walk && walk < instancesEnd; ++walk)
  {
    const AAX_SIPlugRenderInfo* info = *walk;
    // A record whose private-data slot has not been filled yet is skipped instead of called.
    if (info && info->mPrivateData && *info->mPrivateData) (*info->mPrivateData)->RenderAudio(*info);
  }
}

AAX_Result AAX_CIPlugParameters::Initialize(AAX_IController* controller)
{
  if (!controller) return AAX_ERROR_NULL_OBJECT;
  AAX_IController* none = nullptr;
  // Only the first controller is stored. A later Initialize returns success without running
  // EffectInit again. The controller is stored before EffectInit, so EffectInit can already reach
  // it through Controller().
  if (!mController.compare_exchange_strong(none, controller, std::memory_order_acq_rel))
    return AAX_SUCCESS; // initialised already
  const AAX_Result result = AnswerHost([this] { return EffectInit(); });
  // Not initialised: the host may try again.
  if (result != AAX_SUCCESS) mController.store(nullptr, std::memory_order_release);
  return result;
}

AAX_Result AAX_CIPlugParameters::Uninitialize()
{
  // Only the controller is cleared; the host parameters stay in place.
  mController.store(nullptr, std::memory_order_release);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const
{
  if (!data) return AAX_ERROR_NULL_OBJECT;
  // Only the private-data field is filled, and only when it is large enough for a pointer.
  if (field != kAAX_FieldPrivateData || dataSize < sizeof(AAX_IRenderTarget*)) return AAX_ERROR_UNIMPLEMENTED;
  // The render callback reaches this object through the pointer kept in its private data.
  auto* target = static_cast<AAX_IRenderTarget*>(const_cast<AAX_CIPlugParameters*>(this));
  // memcpy writes the pointer's bytes into the untyped slot.
  std::memcpy(data, &target, sizeof target);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetNumberOfParameters(int32_t* count) const
{
  if (!count) return AAX_ERROR_NULL_OBJECT;
  *count = static_cast<int32_t>(mHostParams.size());
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const
{
  if (!id || capacity <= 0) return AAX_ERROR_NULL_OBJECT;
  // Indices follow the order in which AddHostParameter appended the parameters.
  if (index < 0 || index >= static_cast<int32_t>(mHostParams.size())) return AAX_ERROR_INVALID_PARAMETER_ID;
  CopyText(mHostParams[static_cast<size_t>(index)]->mID, id, capacity);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterName(const char* paramID, char* name, int32_t capacity) const
{
  if (!name || capacity <= 0) return AAX_ERROR_NULL_OBJECT;
  const HostParameter* param = FindHostParameter(paramID);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  // Building the name string can throw, so the copy runs inside AnswerHost.
  return AnswerHost(
      [&]
      {
        CopyText(param->mParam->GetName(), name, capacity);
        return AAX_SUCCESS;
      });
}

// This is the common path for queries that need no text. read is not wrapped in AnswerHost, so a
// read passed here must not throw.
template <typename Out, typename Read>
AAX_Result AAX_CIPlugParameters::Answer(const char* paramID, Out* out, Read read) const
{
  if (!out) return AAX_ERROR_NULL_OBJECT;
  const HostParameter* param = FindHostParameter(paramID);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  *out = read(*param);
  return AAX_SUCCESS;
}

AAX_Result AAX_CIPlugParameters::GetParameterNormalizedValue(const char* paramID, double* value) const
{
  return Answer(paramID, value,
                [](const HostParameter& param) { return param.mNormalized.load(std::memory_order_acquire); });
}

AAX_Result AAX_CIPlugParameters::SetParameterNormalizedValue(const char* paramID, double value)
{
  HostParameter* param = FindHostParameter(paramID);
  // A value that is not a number is no value of any parameter.
  if (!param || std::isnan(value)) return AAX_ERROR_INVALID_PARAMETER_ID;
  return AnswerHost(
      [&]
      {
        UpdateParameterNormalizedValue(*param, std::clamp(value, 0.0, 1.0));
        return AAX_SUCCESS;
      });
}

AAX_Result AAX_CIPlugParameters::GetParameterNumberOfSteps(const char* paramID, int32_t* numSteps) const
{
  return Answer(paramID, numSteps,
                [](const HostParameter& param) -> int32_t
                {
                  const IParam& definition = *param.mParam;
                  // A non-stepped parameter, or one whose step is not positive, reports 0
                  // (continuous).
                  if (!definition.GetStepped() || definition.GetStep() <= 0.0) return 0;
                  // Counts both ends of the range. For example, range 10 with step 2.5 gives
                  // lround(4) + 1 = 5 values, and range 1 with step 1 gives 2.
                  return static_cast<int32_t>(std::lround(definition.GetRange() / definition.GetStep())) + 1;
                });
}

AAX_Result AAX_CIPlugParameters::GetParameterIsAutomatable(const char* paramID,
                                                           AAX_CBoolean* automatable) const
{
  return Answer(paramID, automatable,
                [](const HostParameter& param) -> AAX_CBoolean
                { return param.mParam->GetCanAutomate() ? 1 : 0; });
}

AAX_Result AAX_CIPlugParameters::GetParameterDefaultNormalizedValue(const char* paramID, double* value) const
{
  return Answer(paramID, value, [](const HostParameter& param) { return param.mParam->GetDefault(true); });
}

AAX_Result AAX_CIPlugParameters::GetParameterValueString(const char* paramID, double normalizedValue,
                                                         int32_t maxLength, char* text,
                                                         int32_t capacity) const
{
  if (!text || capacity <= 0) return AAX_ERROR_NULL_OBJECT;
  const HostParameter* param = FindHostParameter(paramID);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  // Only a normalised value has a text; NaN fails both comparisons.
  if (maxLength <= 0 || !(normalizedValue >= 0.0 && normalizedValue <= 1.0))
    return AAX_ERROR_INVALID_ARGUMENT;
  const IParam& definition = *param->mParam;
  // The text must fit both the host's limit and the buffer with its terminator. For example,
  // maxLength 8 with capacity 6 gives a bound of 5.
  const int bound = std::min(maxLength, capacity - 1);
  return AnswerHost(
      [&]
      {
        const std::optional<std::string> valueText =
            ValueTextOfLength(definition, definition.FromNormalized(normalizedValue), bound);
        // Too short for any text that shows the value.
        if (!valueText) return AAX_ERROR_INVALID_ARGUMENT;
        CopyText(*valueText, text, capacity);
        return AAX_SUCCESS;
      });
}

AAX_Result AAX_CIPlugParameters::GetParameterValueFromString(const char* paramID, const char* text,
                                                             double* normalizedValue) const
{
  if (!text || !normalizedValue) return AAX_ERROR_NULL_OBJECT;
  const HostParameter* param = FindHostParameter(paramID);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  return AnswerHost(
      [&]
      {
        // Parse failure maps to a string-conversion error. A successful parse is converted with
        // ToNormalized and is not clamped.
        const std::optional<double> value = ValueOfText(*param->mParam, text);
        if (!value) return AAX_ERROR_INVALID_STRING_CONVERSION;
        *normalizedValue = param->mParam->ToNormalized(*value);
        return AAX_SUCCESS;
      });
}

AAX_Result AAX_CIPlugParameters::GetParameterNameOfLength(const char* paramID, int32_t length, char* name,
                                                          int32_t capacity) const
{
  if (!name || capacity <= 0) return AAX_ERROR_NULL_OBJECT;
  const HostParameter* param = FindHostParameter(paramID);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  // A zero or negative length is an invalid argument and not an empty name.
  if (length <= 0) return AAX_ERROR_INVALID_ARGUMENT;
  return AnswerHost(
      [&]
      {
        // The name is cut to the smaller of the host's length and the buffer's room, so length 10
        // with capacity 4 keeps 3 characters.
        CopyText(CutText(param->mParam->GetName(), std::min(length, capacity - 1)), name, capacity);
        return AAX_SUCCESS;
      });
}

// Each entry is held through a unique_ptr, so the returned reference stays valid as the vector
// grows. The definition is borrowed and not owned, and the entry starts at its current normalized
// value.
AAX_CIPlugParameters::HostParameter& AAX_CIPlugParameters::AddHostParameter(const char* id,
                                                                            const IParam& param)
{
  auto hostParam = std::make_unique<HostParameter>();
  hostParam->mID = id;
  hostParam->mParam = &param;
  hostParam->mNormalized.store(param.GetNormalized(), std::memory_order_release);
  mHostParams.push_back(std::move(hostParam));
  return *mHostParams.back();
}

AAX_CIPlugParameters::HostParameter& AAX_CIPlugParameters::AddHostParameter(const char* id,
                                                                            std::unique_ptr<IParam> ownParam)
{
  // The definition's address is taken before ownership moves. Moving the unique_ptr leaves the
  // IParam where it is, so mParam stays valid.
  HostParameter& hostParam = AddHostParameter(id, *ownParam);
  // This replaces the current value the first overload stored with the default.
  hostParam.mNormalized.store(ownParam->GetDefault(true), std::memory_order_release);
  hostParam.mOwnParam = std::move(ownParam);
  return hostParam;
}

// Linear search by ID. A null ID finds nothing, and if IDs repeat, the first entry added wins.
AAX_CIPlugParameters::HostParameter* AAX_CIPlugParameters::FindHostParameter(const char* id) const
{
  if (!id) return nullptr;
  for (const auto& param : mHostParams)
    if (param->mID == id) return param.get();
  return nullptr;
}

} // namespace iplug
