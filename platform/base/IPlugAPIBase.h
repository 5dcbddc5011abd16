#pragma once

#include <utility>
#include <vector>

#include "IPluginBase.h"

namespace iplug
{

/** Codes of the hosts the platform recognises by name. */
enum EHost
{
  kHostUninit = -1,
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools = 2,
  kHostCubase = 3,
  kHostNuendo = 4,
  kHostSonar = 5,
  kHostVegas = 6,
  kHostFL = 7,
  kHostSamplitude = 8,
  kHostAbletonLive = 9,
  kHostTracktion = 10,
  kHostNTracks = 11,
  kHostMelodyneStudio = 12,
  kHostVSTScanner = 13,
  kHostAULab = 14,
  kHostForte = 15,
  kHostChainer = 16,
  kHostAudition = 17,
  kHostOrion = 18,
  kHostBias = 19,
  kHostSAWStudio = 20,
  kHostLogic = 21,
  kHostGarageBand = 22,
  kHostDigitalPerformer = 23,
  kHostStandalone = 24,
  kHostAudioMulch = 25,
  kHostStudioOne = 26,
  kHostVST3TestHost = 27,
  kHostArdour = 28,
  kHostRenoise = 29,
  kHostOpenMPT = 30,
  kHostWaveLab = 31,
  kHostBitwig = 32,
};

/** Host code of a host name: the first table entry whose text the lower-cased name contains. */
EHost LookUpHost(const char* hostName);

/** The plug-in's view of its host: identification, parameter sends and the host notifications a wrapper
 * makes. */
class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config);

  void SetHost(const char* hostName, int version);
  EHost GetHost() const { return mHost; }
  int GetHostVersion() const { return mHostVersion; }

  /** Stores the value, informs the host of it as the parameter takes it (IParam::LimitNormalized) and runs
   * the plug-in's reaction with source kUI, to its end. */
  void SetParameterValue(int paramIdx, double normalizedValue);

  /** A change made as if by the user: SetParameterValue, store again, then OnParamChangeUI with source kUI.
   * When the reaction itself sent this parameter a different value, that nested value stands. */
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;

  /** Editor gestures around a series of sends. */
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }

  /** The platform's idle timer, every 20 ms on the user-interface thread: the wrapper's own housekeeping,
   * then the editor updates handed over from other threads, then OnIdle. */
  void OnTimer();
  /** The plug-in's idle work. Thread: user interface, from OnTimer. */
  virtual void OnIdle() {}

protected:
  /** The wrapper's share of the idle timer. Thread: user interface. */
  virtual void OnWrapperIdle() {}

  /** A call into the host from a host or editor thread: made now, or, while this thread is inside the
   * parameter gate, once it has left it, in the order of the calls. */
  template <typename Call> void CallHost(Call&& call)
  {
    ParamGate& gate = GetParamGate();
    if (gate.IsHeldByThisThread())
      gate.RunAfterLeaving(std::forward<Call>(call));
    else
      call();
  }

  // Host notifications; each wrapper tells its host in its own way.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  virtual void BeginInformHostOfParamChange(int /*paramIdx*/) {}
  virtual void EndInformHostOfParamChange(int /*paramIdx*/) {}

private:
  EHost mHost = kHostUninit;
  int mHostVersion = 0;
  std::vector<unsigned> mSendCounts; // per parameter; touched inside the parameter gate only
};

} // namespace iplug
