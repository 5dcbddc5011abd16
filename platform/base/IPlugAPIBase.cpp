#include "IPlugAPIBase.h"

#include <cctype>
#include <string>
#include <string_view>

namespace iplug
{

namespace
{
struct HostName
{
  std::string_view text;
  EHost host;
};

// Tested in this order, so a name that contains two entries gets the earlier one.
constexpr HostName kHostNames[] = {
    {"reaper", kHostReaper},
    {"protools", kHostProTools},
    {"pro tools", kHostProTools},
    {"cubase", kHostCubase},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"sonar", kHostSonar},
    {"vegas", kHostVegas},
    {"fruity", kHostFL},
    {"samplitude", kHostSamplitude},
    {"live", kHostAbletonLive},
    {"tracktion", kHostTracktion},
    {"waveform", kHostTracktion},
    {"ntracks", kHostNTracks},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"bias", kHostBias},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"garageband", kHostGarageBand},
    {"digital performer", kHostDigitalPerformer},
    {"standalone", kHostStandalone},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"studio one", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"ardour", kHostArdour},
    {"renoise", kHostRenoise},
    {"openmpt", kHostOpenMPT},
    {"wavelab", kHostWaveLab},
    {"bitwig", kHostBitwig},
};
} // namespace

EHost LookUpHost(const char* hostName)
{
  std::string lower = hostName ? hostName : "";
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& entry : kHostNames)
    if (lower.find(entry.text) != std::string::npos) return entry.host;
  return kHostUnknown;
}

IPlugAPIBase::IPlugAPIBase(const Config& config)
    : IPluginBase(config), mSendCounts(static_cast<size_t>(config.nParams), 0u)
{
}

void IPlugAPIBase::SetHost(const char* hostName, int version)
{
  mHost = LookUpHost(hostName);
  mHostVersion = version;
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  ParamGateScope gate(GetParamGate());
  param->SetNormalized(normalizedValue);
  // The host is told the value as the parameter takes it, never one beyond it: a linked band's candidate may
  // lie outside 0..1, and a host may store what it is told as it comes.
  InformHostOfParamChange(paramIdx, param->LimitNormalized(normalizedValue));
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  ParamGateScope gate(GetParamGate());
  unsigned& sends = mSendCounts[static_cast<size_t>(paramIdx)];
  const unsigned sendsBefore = ++sends;
  SetParameterValue(paramIdx, normalizedValue);
  // A reaction that sent this same parameter a value of its own (a refused move sent back) has already
  // stored it, told the host and the editor; storing ours again would leave them disagreeing.
  if (sends == sendsBefore) param->SetNormalized(normalizedValue);
  OnParamChangeUI(paramIdx, kUI);
}

void IPlugAPIBase::OnTimer()
{
  OnWrapperIdle();
  ApplyPendingEditorUpdates();
  OnIdle();
}

} // namespace iplug
