/*
 * Turns each VST 3 processing call's host buses into the flat double channel arrays that the
 * plug-in processes, and back. The constructor builds the bus/channel maps once; Allocate sizes
 * every buffer; then, for each slice of a call, Prepare points the arrays at host memory or
 * scratch and Finish converts 32-bit results back. Prepare and Finish rely on the sample size
 * stored by the last Allocate.
 */
#include "IPlugVST3_Buffers.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace iplug
{

namespace
{
// Null when the bus list is null, the bus or channel is past the host's counts, or the host
// supplied no channel array for the requested sample size.
template <typename T>
T* ChannelPtr(const AudioBusBuffers* buses, int32 nBuses, int bus, int channel, int sampleSize)
{
  if (!buses || bus >= nBuses) return nullptr;
  const AudioBusBuffers& b = buses[bus];
  if (channel >= b.numChannels) return nullptr;
  void** channels = sampleSize == kSample64 ? reinterpret_cast<void**>(b.channelBuffers64)
                                            : reinterpret_cast<void**>(b.channelBuffers32);
  return channels ? static_cast<T*>(channels[channel]) : nullptr;
}
} // namespace

// Flattens buses in order: input buses of 2 and 1 channels give mInMap (0,0), (0,1), (1,0), so
// flat input 2 is the second bus's first channel.
VST3AudioBuffers::VST3AudioBuffers(std::vector<int> inputBusChannels, std::vector<int> outputBusChannels)
{
  for (int b = 0; b < static_cast<int>(inputBusChannels.size()); ++b)
    for (int c = 0; c < inputBusChannels[static_cast<size_t>(b)]; ++c)
      mInMap.push_back({b, c});
  for (int b = 0; b < static_cast<int>(outputBusChannels.size()); ++b)
    for (int c = 0; c < outputBusChannels[static_cast<size_t>(b)]; ++c)
      mOutMap.push_back({b, c});
  mIn.assign(mInMap.size(), nullptr);
  mOut.assign(mOutMap.size(), nullptr);
  mHostOut32.assign(mOutMap.size(), nullptr);
}

void VST3AudioBuffers::Allocate(int maxBlockSize, int symbolicSampleSize)
{
  // Everything is allocated before anything changes, so a block size too large for memory throws with the
  // previous buffers and sizes intact.
  const int blockSize = std::max(maxBlockSize, 1);
  const auto n = static_cast<size_t>(blockSize);
  std::vector<std::vector<double>> inScratch(mInMap.size(), std::vector<double>(n, 0.0));
  std::vector<std::vector<double>> outScratch(mOutMap.size(), std::vector<double>(n, 0.0));
  std::vector<double> silence(n, 0.0);
  std::vector<double> discard(n, 0.0);
  mInScratch.swap(inScratch);
  mOutScratch.swap(outScratch);
  mSilence.swap(silence);
  mDiscard.swap(discard);
  mMaxBlockSize = blockSize;
  mSampleSize = symbolicSampleSize;
  // 32-bit outputs are always written into the conversion buffers: set once here, not per call.
  for (size_t o = 0; o < mOut.size(); ++o)
    mOut[o] = mOutScratch[o].data();
}

void VST3AudioBuffers::Prepare(const ProcessData& data, int offset, int nFrames, std::uint64_t inputsInUse)
{
  // Only the first 64 channels can be masked; channels past the mask's width always count as in
  // use.
  const auto inUse = [inputsInUse](size_t i) { return i >= 64 || (inputsInUse >> i & 1) != 0; };
  const auto n = static_cast<size_t>(nFrames);
  if (mSampleSize == kSample64)
  {
    for (size_t o = 0; o < mOutMap.size(); ++o)
    {
      double* out =
          ChannelPtr<double>(data.outputs, data.numOutputs, mOutMap[o].bus, mOutMap[o].channel, kSample64);
      // Every absent output shares mDiscard, so the plug-in always has somewhere to write.
      mOut[o] = out ? out + offset : mDiscard.data();
    }
    for (size_t i = 0; i < mInMap.size(); ++i)
    {
      // Outputs are set before inputs because the alias test below compares against the output
      // pointers just chosen.
      double* in = inUse(i) ? ChannelPtr<double>(data.inputs, data.numInputs, mInMap[i].bus,
                                                 mInMap[i].channel, kSample64)
                            : nullptr;
      if (!in)
      {
        mIn[i] = mSilence.data();
        continue;
      }
      in += offset;
      // An in-place host passes the same buffer as input 0 and output 0; copying the input first
      // keeps it intact while the plug-in writes the output.
      const bool aliased = std::find(mOut.begin(), mOut.end(), in) != mOut.end();
      if (aliased)
      {
        std::copy(in, in + n, mInScratch[i].begin());
        mIn[i] = mInScratch[i].data();
      }
      else
        mIn[i] = in;
    }
    return;
  }

  // 32-bit: outputs stay on the conversion buffers set by Allocate, and each used input is widened
  // into its scratch buffer.
  for (size_t i = 0; i < mInMap.size(); ++i)
  {
    const float* in =
        inUse(i) ? ChannelPtr<float>(data.inputs, data.numInputs, mInMap[i].bus, mInMap[i].channel, kSample32)
                 : nullptr;
    if (!in)
    {
      mIn[i] = mSilence.data();
      continue;
    }
    in += offset;
    double* scratch = mInScratch[i].data();
    for (size_t s = 0; s < n; ++s)
      scratch[s] = in[s]; // float to double, exact
    mIn[i] = scratch;
  }
  // Looked up here, with the inputs, so that Finish only converts.
  for (size_t o = 0; o < mOutMap.size(); ++o)
    mHostOut32[o] =
        ChannelPtr<float>(data.outputs, data.numOutputs, mOutMap[o].bus, mOutMap[o].channel, kSample32);
}

void VST3AudioBuffers::Finish(ProcessData& /*data*/, int offset, int nFrames)
{
  // In 64-bit mode the plug-in already wrote straight into the host's buffers.
  if (mSampleSize == kSample64) return;
  for (size_t o = 0; o < mHostOut32.size(); ++o)
  {
    float* out = mHostOut32[o];
    // A host output absent from this call has nothing to receive the converted samples.
    if (!out) continue;
    out += offset;
    const double* src = mOut[o];
    for (int s = 0; s < nFrames; ++s)
      out[s] = static_cast<float>(src[s]);
  }
}

void VST3AudioBuffers::SilenceOutputs(ProcessData& data)
{
  if (!data.outputs || data.numSamples <= 0) return;
  const auto n = static_cast<size_t>(data.numSamples);
  for (int32 b = 0; b < data.numOutputs; ++b)
  {
    AudioBusBuffers& bus = data.outputs[b];
    for (int32 c = 0; c < bus.numChannels; ++c)
    {
      if (data.symbolicSampleSize == kSample64 && bus.channelBuffers64 && bus.channelBuffers64[c])
        std::fill(bus.channelBuffers64[c], bus.channelBuffers64[c] + n, 0.0);
      else if (data.symbolicSampleSize == kSample32 && bus.channelBuffers32 && bus.channelBuffers32[c])
        std::fill(bus.channelBuffers32[c], bus.channelBuffers32[c] + n, 0.f);
    }
    // One silence bit per channel; the clamp is needed because shifting a 64-bit one by 64 is
    // undefined, and 2 channels give 0b11.
    const int32 channels = std::clamp<int32>(bus.numChannels, 0, 64);
    bus.silenceFlags = channels == 64 ? ~uint64(0) : (uint64(1) << channels) - 1;
  }
}

} // namespace iplug
