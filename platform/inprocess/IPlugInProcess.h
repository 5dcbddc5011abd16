#pragma once

#include <mutex>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug
{

/** A plug-in base for hosting inside our own process (render tool, tests, benchmarks). It follows the
 * calls a desktop host makes: initialise (parameter reset in index order), set up (reset), activate,
 * process; and it records what the plug-in tells its host so that callers can check the order. */
class IPlugInProcess : public IPlugAPIBase, public IPlugProcessor
{
public:
  struct HostEvent
  {
    enum EKind
    {
      kPerformEdit,
      kBeginEdit,
      kEndEdit,
      kLatency
    };
    EKind kind;
    int paramIdx; // -1 for latency
    double value; // normalised value, or the latency
    bool operator==(const HostEvent&) const = default;
  };

  IPlugInProcess(const InstanceInfo& info, const Config& config);

  // Host-side calls. Any thread but the audio thread, except Process.
  void Initialize(const char* hostName = "");
  void SetupProcessing(double sampleRate, int maxBlockSize);
  void SetProcessing(bool processing);
  void SetActive(bool active);
  /** Host automation delivered outside the audio thread: store, then the reaction with source kHost. */
  void SetParameterFromHost(int paramIdx, double normalizedValue, int sampleOffset = -1);
  void SetSideChainConnected(bool connected) { SetChannelConnections(kInput, 2, 2, connected); }
  void SetHostBypass(bool bypass) { mHostBypass = bypass; }
  bool SaveState(IByteChunk& chunk) const { return SerializeState(chunk); }
  /** Restores a state chunk as a host does; returns the position after the values or -1. */
  int RestoreState(const IByteChunk& chunk);
  /** Audio thread. inputs holds four channels (the last two the side chain), outputs two. */
  void Process(double** inputs, double** outputs, int nFrames);

  std::vector<HostEvent> TakeHostEvents();

  /** A value the plug-in pushed to its editor. Recorded only while recording is on, since every reaction
   * pushes all parameters. */
  struct DelegateSend
  {
    int paramIdx;
    double value;
    bool operator==(const DelegateSend&) const = default;
  };
  void RecordDelegateSends(bool record) { mRecordDelegateSends = record; }
  std::vector<DelegateSend> TakeDelegateSends();
  /** Thread: whichever runs the reaction that pushes. */
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;

  void SetLatency(int latency) override;

protected:
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  void Record(HostEvent event);

  bool mHostBypass = false;
  std::mutex mEventsMutex; // host-side record only; the plug-in's audio path never reaches it
  std::vector<HostEvent> mHostEvents;
  bool mRecordDelegateSends = false;
  std::vector<DelegateSend> mDelegateSends;
};

} // namespace iplug
