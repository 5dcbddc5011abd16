/*
 * Reads channel I/O strings into bus layouts and runs the audio side of the host bypass. The
 * constructor sizes everything from the widest layout: connection flags, one delay ring per input
 * channel and fixed buffers for dropped output. In each block, ProcessBlockWithHostBypass either
 * feeds the ring and runs ProcessBlock, or runs ProcessBlock into the dropped buffers and passes
 * the delayed inputs through. FeedBypassDelay, PassThroughBuffers and SetLatency share the ring's
 * write position.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace iplug
{

namespace
{
std::vector<int> ParseBuses(const std::string& text)
{
  std::vector<int> buses;
  std::stringstream stream(text);
  std::string bus;
  while (std::getline(stream, bus, '.'))
    buses.push_back(std::atoi(bus.c_str()));
  return buses;
}

int Sum(const std::vector<int>& channels)
{
  int total = 0;
  for (int n : channels)
    total += n;
  return total;
}

// Room enough for the longest latency a plug-in reports, so that a latency change on the audio thread
// resizes the delay line without allocating.
constexpr size_t kBypassCapacity = 8192;
} // namespace

int BusLayout::NInputs() const
{
  return Sum(inputs);
}
int BusLayout::NOutputs() const
{
  return Sum(outputs);
}

BusLayout WidestBusLayout(const char* channelIOStr)
{
  BusLayout widest;
  std::stringstream stream(channelIOStr ? channelIOStr : "");
  std::string configuration;
  while (stream >> configuration)
  {
    const auto dash = configuration.find('-');
    if (dash == std::string::npos) continue;
    BusLayout layout{ParseBuses(configuration.substr(0, dash)), ParseBuses(configuration.substr(dash + 1))};
    // Inputs and outputs are chosen separately: more buses first, more channels on a tie. They may
    // come from different configurations, so "1-2 2-1" gives inputs {2} and outputs {2}.
    if (layout.inputs.size() > widest.inputs.size() ||
        (layout.inputs.size() == widest.inputs.size() && layout.NInputs() > widest.NInputs()))
      widest.inputs = layout.inputs;
    if (layout.outputs.size() > widest.outputs.size() ||
        (layout.outputs.size() == widest.outputs.size() && layout.NOutputs() > widest.NOutputs()))
      widest.outputs = layout.outputs;
  }
  return widest;
}

int IPlugProcessor::ParseChannelIOStr(const char* IOStr,
                                      std::vector<std::unique_ptr<IOConfig>>& channelIOList,
                                      int& totalNInChans, int& totalNOutChans, int& totalNInBuses,
                                      int& totalNOutBuses)
{
  // The totals start from zero, but the list is appended to rather than cleared, so the returned
  // count includes entries it already held.
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  std::stringstream stream(IOStr ? IOStr : "");
  std::string configuration;
  while (stream >> configuration)
  {
    const auto dash = configuration.find('-');
    if (dash == std::string::npos) continue;
    auto config = std::make_unique<IOConfig>();
    const std::string sides[2] = {configuration.substr(0, dash), configuration.substr(dash + 1)};
    // direction indexes both sides and mBusInfo, which relies on kInput being 0 and kOutput 1.
    for (int direction : {kInput, kOutput})
    {
      std::stringstream buses(sides[direction]);
      std::string bus;
      int nChans = 0;
      while (std::getline(buses, bus, '.'))
      {
        // A wildcard is stored as -1 but adds nothing to the channel total: "2.*-2" gives 2 input
        // channels on 2 buses.
        const int n = bus == "*" ? -1 : std::atoi(bus.c_str());
        config->mBusInfo[direction].push_back({static_cast<ERoute>(direction), n});
        nChans += std::max(n, 0);
      }
      int& totalChans = direction == kInput ? totalNInChans : totalNOutChans;
      int& totalBuses = direction == kInput ? totalNInBuses : totalNOutBuses;
      // Each total is the largest over all configurations, not their sum.
      totalChans = std::max(totalChans, nChans);
      totalBuses = std::max(totalBuses, config->NBuses(static_cast<ERoute>(direction)));
    }
    channelIOList.push_back(std::move(config));
  }
  return static_cast<int>(channelIOList.size());
}

IPlugProcessor::IPlugProcessor(const Config& config) : mLatency(config.latency)
{
  const BusLayout layout = WidestBusLayout(config.channelIOStr);
  mNChannels[kInput] = layout.NInputs();
  mNChannels[kOutput] = layout.NOutputs();
  mChannelData[kInput] = std::make_unique<IChannelData[]>(static_cast<size_t>(mNChannels[kInput]));
  mChannelData[kOutput] = std::make_unique<IChannelData[]>(static_cast<size_t>(mNChannels[kOutput]));
  mBypassDelay.resize(static_cast<size_t>(mNChannels[kInput]));
  for (auto& ring : mBypassDelay)
  {
    // This reserve lets SetLatency's assign stay within capacity. A negative latency gives an
    // empty ring.
    ring.reserve(kBypassCapacity);
    ring.assign(static_cast<size_t>(std::max(mLatency, 0)), 0.0);
  }
  // The per-channel pointers are built once here, so a bypassed block hands ProcessBlock
  // ready-made output pointers.
  mDiscarded.assign(static_cast<size_t>(mNChannels[kOutput]) * kDiscardFrames, 0.0);
  for (int ch = 0; ch < mNChannels[kOutput]; ++ch)
    mDiscardedOutputs.push_back(mDiscarded.data() + static_cast<size_t>(ch) * kDiscardFrames);
  mPartInputs.assign(static_cast<size_t>(mNChannels[kInput]), nullptr);
}

void IPlugProcessor::SetLatency(int latency)
{
  mLatency = latency;
  for (auto& ring : mBypassDelay)
    ring.assign(static_cast<size_t>(std::max(latency, 0)), 0.0);
  mBypassWritePos = 0;
}

bool IPlugProcessor::IsChannelConnected(ERoute direction, int chIdx) const
{
  return chIdx >= 0 && chIdx < MaxNChannels(direction) &&
         mChannelData[direction][chIdx].mConnected.load(std::memory_order_acquire);
}

void IPlugProcessor::SetChannelConnections(ERoute direction, int firstChIdx, int nChannels, bool connected)
{
  // The run stops at the channel count and skips negative indices: firstChIdx -1 with nChannels 3
  // sets channels 0 and 1.
  for (int ch = firstChIdx; ch < firstChIdx + nChannels && ch < MaxNChannels(direction); ++ch)
    if (ch >= 0) mChannelData[direction][ch].mConnected.store(connected, std::memory_order_release);
}

void IPlugProcessor::ProcessBlockWithHostBypass(double** inputs, double** outputs, int nFrames,
                                                bool hostBypassed)
{
  if (!hostBypassed)
  {
    // The ring takes the inputs before ProcessBlock runs, because with shared buffers ProcessBlock
    // may overwrite them.
    FeedBypassDelay(inputs, nFrames);
    ProcessBlock(inputs, outputs, nFrames);
    return;
  }
  // All of the block goes through ProcessBlock before the outputs are written, since a host may hand in the
  // same buffers as inputs and outputs.
  mOutputDiscarded = true;
  // A 2500-frame block runs in parts of 1024, 1024 and 452 frames, each with its input pointers
  // offset to the part's start.
  for (int start = 0; start < nFrames; start += kDiscardFrames)
  {
    for (size_t ch = 0; ch < mPartInputs.size(); ++ch)
      mPartInputs[ch] = inputs[ch] + start;
    ProcessBlock(mPartInputs.data(), mDiscardedOutputs.data(), std::min(kDiscardFrames, nFrames - start));
  }
  mOutputDiscarded = false;
  PassThroughBuffers(inputs, outputs, nFrames);
}

void IPlugProcessor::FeedBypassDelay(double** inputs, int nFrames)
{
  if (mLatency <= 0) return;
  const int nPassed = std::min(MaxNChannels(kInput), MaxNChannels(kOutput));
  int position = mBypassWritePos;
  // Copies in runs that stop at the ring's end and wrap. With latency 100, position 80 and 50
  // frames, 20 frames go to 80..99 and 30 to 0..29, leaving position 30. A block longer than the
  // ring keeps only its last latency frames.
  for (int done = 0; done < nFrames;)
  {
    const int n = std::min(nFrames - done, mLatency - position);
    for (int ch = 0; ch < nPassed; ++ch)
      std::copy(inputs[ch] + done, inputs[ch] + done + n,
                mBypassDelay[static_cast<size_t>(ch)].begin() + position);
    done += n;
    position += n;
    if (position >= mLatency) position = 0;
  }
  mBypassWritePos = position;
}

void IPlugProcessor::PassThroughBuffers(double** inputs, double** outputs, int nFrames)
{
  const int nIn = MaxNChannels(kInput);
  const int nOut = MaxNChannels(kOutput);
  if (mLatency > 0)
  {
    const int nPassed = std::min(nIn, nOut);
    for (int s = 0; s < nFrames; ++s)
    {
      for (int ch = 0; ch < nPassed; ++ch)
      {
        // Reading the slot before overwriting it gives each output the input from latency samples
        // earlier. Reading the input before writing the output keeps this correct when input and
        // output share a buffer.
        double& slot = mBypassDelay[static_cast<size_t>(ch)][static_cast<size_t>(mBypassWritePos)];
        const double input = inputs[ch][s];
        outputs[ch][s] = slot;
        slot = input;
      }
      if (++mBypassWritePos >= mLatency) mBypassWritePos = 0;
    }
    return;
  }
  // Without latency, each output with a matching input copies it and the remaining outputs are
  // silenced.
  for (int ch = 0; ch < nOut; ++ch)
  {
    if (ch < nIn)
      std::copy(inputs[ch], inputs[ch] + nFrames, outputs[ch]);
    else
      std::fill(outputs[ch], outputs[ch] + nFrames, 0.0);
  }
}

} // namespace iplug
