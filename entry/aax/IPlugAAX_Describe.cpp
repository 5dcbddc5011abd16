// The AAX effect description: names, category, one algorithm component per channel configuration, the two
// creation procedures and the package identity.

#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "AAX_CEffectGUI_IPLUG.h"
#include "AAX_HostServices.h"
#include "AAX_ICollection.h"
#include "IPlugAAX_Parameters.h"
#include "QuorvaleConfig.h"

using iplug::AAX_SIPlugSetupInfo;
using iplug::IOConfig;

namespace
{
// Long name, then short name.
constexpr const char kEffectNames[] = "Quorvale\nQuorvala";

// The names of kEffectNames, each ended by a zero in place of its newline: constant data that lives as
// long as the module, since the host may keep the pointers it is given.
constexpr auto kEffectNameList = []
{
  std::array<char, sizeof kEffectNames> names{};
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = kEffectNames[i] == '\n' ? '\0' : kEffectNames[i];
  return names;
}();
constexpr uint32_t kCategory = kAAX_PlugInCategory_SoundField;
// One native and one AudioSuite type ID per channel configuration.
constexpr AAX_CTypeID kNativeTypeIDs[] = {AAX_FourCC("IEF1")};
constexpr AAX_CTypeID kAudioSuiteTypeIDs[] = {AAX_FourCC("IEA1")};
constexpr const char* kMIDINodeName = "Quorvale Midi";
constexpr const char* kEffectID = "com.Halvercon.aax.Quorvale";
constexpr const char* kManufacturerName = "Hvrc";
constexpr uint32_t kPackageVersion = 0x00010005;
constexpr iplug::Config kConfig = MakeConfig(EDeliverable::kAAX);
constexpr int32_t kAssertFlags = 1;
} // namespace

void FillAAXSetupInfo(int configIdx, const IOConfig* config, AAX_CTypeID nativeID, AAX_CTypeID audioSuiteID,
                      AAX_SIPlugSetupInfo& setupInfo)
{
  setupInfo.mInputStemFormat = iplug::GetAPIBusTypeForChannelIOConfig(configIdx, iplug::kInput, 0, config);
  setupInfo.mOutputStemFormat = iplug::GetAPIBusTypeForChannelIOConfig(configIdx, iplug::kOutput, 0, config);
  setupInfo.mNumAuxOutputStems = config->NBuses(iplug::kOutput) - 1;

  setupInfo.mManufacturerID = static_cast<AAX_CTypeID>(kConfig.mfrID);
  setupInfo.mProductID = static_cast<AAX_CTypeID>(kConfig.uniqueID);
  setupInfo.mPluginID = nativeID;
  setupInfo.mAudioSuiteID = audioSuiteID;
  setupInfo.mCanBypass = true;

  setupInfo.mNeedsInputMIDI = false;
  setupInfo.mInputMIDINodeName = kMIDINodeName;
  setupInfo.mInputMIDIChannelMask = 1;
  setupInfo.mNeedsOutputMIDI = false;
  setupInfo.mOutputMIDINodeName = kMIDINodeName;
  setupInfo.mOutputMIDIChannelMask = 1;

  setupInfo.mNeedsTransport = true;
  setupInfo.mLatency = 0;
}

AAX_Result DescribeAAXEffect(AAX_ICollection* collection)
{
  AAX_Result err = AAX_SUCCESS;
  AAX_IEffectDescriptor* effect = collection->NewDescriptor();
  if (!effect) return AAX_ERROR_NULL_OBJECT;

  // Every name to the effect and to the package, up to the first empty one.
  const char* const namesEnd = kEffectNameList.data() + kEffectNameList.size();
  for (const char* name = kEffectNameList.data(); name < namesEnd && *name; name += std::strlen(name) + 1)
  {
    err |= effect->AddName(name);
    collection->AddPackageName(name);
  }

  err |= effect->AddCategory(kCategory);

  std::vector<std::unique_ptr<IOConfig>> configs;
  int totalNInChans = 0, totalNOutChans = 0, totalNInBuses = 0, totalNOutBuses = 0;
  const int nConfigs = iplug::IPlugProcessor::ParseChannelIOStr(
      kConfig.channelIOStr, configs, totalNInChans, totalNOutChans, totalNInBuses, totalNOutBuses);
  AAX_SIPlugSetupInfo setupInfo;
  const int nTypeIDs = static_cast<int>(std::size(kNativeTypeIDs));
  for (int i = 0; i < nConfigs && i < nTypeIDs; ++i)
  {
    setupInfo.Clear();
    FillAAXSetupInfo(i, configs[static_cast<size_t>(i)].get(), kNativeTypeIDs[i], kAudioSuiteTypeIDs[i],
                     setupInfo);
    // A failing host call inside throws; the configurations are released on the way out.
    err |= iplug::AAX_CIPlugParameters::StaticDescribe(effect, setupInfo);
    if (err != AAX_SUCCESS) AAX_HandleAssertFailure(__FILE__, 237, "err == AAX_SUCCESS", kAssertFlags);
  }

  err |= effect->AddProcPtr(reinterpret_cast<void*>(&iplug::AAX_CIPlugParameters::Create),
                            kAAX_ProcPtrID_Create_EffectParameters);
  err |= effect->AddProcPtr(reinterpret_cast<void*>(&iplug::AAX_CEffectGUI_IPLUG::Create),
                            kAAX_ProcPtrID_Create_EffectGUI);

  if (err == AAX_SUCCESS) err = collection->AddEffect(kEffectID, effect);
  if (err != AAX_SUCCESS) AAX_HandleAssertFailure(__FILE__, 252, "err == AAX_SUCCESS", kAssertFlags);

  collection->SetManufacturerName(kManufacturerName);
  collection->SetPackageVersion(kPackageVersion);
  return err;
}
