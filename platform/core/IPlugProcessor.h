#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Config.h"

namespace iplug
{

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

/** One entry of a channel list: whether the host has connected that channel. The host may connect or
 * disconnect on its own thread while the engine asks at block start. */
struct IChannelData
{
  std::atomic<bool> mConnected{false};
};

/** Bus layout of the widest configuration of a channel I/O string ("2-2 2.2-2": inputs 2 + 2, output 2):
 * configurations are separated by spaces, inputs from outputs by '-', buses by '.'. */
struct BusLayout
{
  std::vector<int> inputs;  // channels per input bus; bus 0 is the main input, later buses auxiliary
  std::vector<int> outputs; // channels per output bus

  int NInputs() const;
  int NOutputs() const;
};
BusLayout WidestBusLayout(const char* channelIOStr);

/** One bus of a channel configuration; a wildcard "*" has -1 channels. */
struct IBusInfo
{
  ERoute mDirection;
  int mNChans;
};

/** One configuration of a channel I/O string: its input and its output buses. */
struct IOConfig
{
  std::vector<IBusInfo> mBusInfo[2];

  int NBuses(ERoute direction) const { return static_cast<int>(mBusInfo[direction].size()); }
  const IBusInfo* GetBusInfo(ERoute direction, int busIdx) const
  {
    return busIdx >= 0 && busIdx < NBuses(direction) ? &mBusInfo[direction][static_cast<size_t>(busIdx)]
                                                     : nullptr;
  }
  int NChansOnBusSAFE(ERoute direction, int busIdx) const
  {
    const IBusInfo* bus = GetBusInfo(direction, busIdx);
    return bus ? bus->mNChans : 0;
  }
};

/** The audio side of a plug-in: sample rate, block size, latency, channel connections and the host bypass. */
class IPlugProcessor
{
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  /** Parses a channel I/O string into its configurations; the totals are the largest over them. Returns the
   * number of configurations. */
  static int ParseChannelIOStr(const char* IOStr, std::vector<std::unique_ptr<IOConfig>>& channelIOList,
                               int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                               int& totalNOutBuses);

  /** Audio thread, once per block. */
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  /** Host thread when the host sets up or stops processing; never during a block. */
  virtual void OnReset() {}
  /** Host thread when the host activates or deactivates the plug-in; never during a block. */
  virtual void OnActivate(bool /*active*/) {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  /** The latency the platform reports to the host. */
  int GetLatency() const { return mLatency; }
  /** Stores the latency to report, sizes the host-bypass delay line to it and zeroes that line. */
  virtual void SetLatency(int latency);

  int MaxNChannels(ERoute direction) const { return mNChannels[direction]; }
  bool IsChannelConnected(ERoute direction, int chIdx) const;

  /** Audio thread, once per block in place of a bare ProcessBlock. The host-bypass delay line takes the
   * inputs in every block, and ProcessBlock runs in every block. While the host bypass is on, the block's
   * output goes to buffers of the platform's own and is dropped, and the outputs take the inputs delayed by
   * the reported latency: switching the bypass on gives the delayed input from its first sample, switching
   * it off carries on as if it had never been on. */
  void ProcessBlockWithHostBypass(double** inputs, double** outputs, int nFrames, bool hostBypassed);
  /** Audio thread, inside ProcessBlock: true when the host bypass drops this block's output, so that the
   * plug-in publishes nothing of it. */
  bool IsOutputDiscarded() const { return mOutputDiscarded; }

  /** Frames of dropped output the platform holds; a longer bypassed block runs ProcessBlock in parts. */
  static constexpr int kDiscardFrames = 1024;

protected:
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }
  void SetChannelConnections(ERoute direction, int firstChIdx, int nChannels, bool connected);

private:
  /** The outputs take the delay line's samples, the delay line the inputs'. */
  void PassThroughBuffers(double** inputs, double** outputs, int nFrames);
  /** The delay line takes the inputs' samples. */
  void FeedBypassDelay(double** inputs, int nFrames);

  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency = 0;
  std::unique_ptr<IChannelData[]> mChannelData[2];
  int mNChannels[2] = {0, 0};
  std::vector<std::vector<double>> mBypassDelay; // one ring per input channel
  int mBypassWritePos = 0;
  std::vector<double> mDiscarded;         // kDiscardFrames per output channel
  std::vector<double*> mDiscardedOutputs; // into mDiscarded, one per output channel
  std::vector<double*> mPartInputs;       // the inputs of one part of a bypassed block
  bool mOutputDiscarded = false;          // audio thread only
};

} // namespace iplug
