#pragma once

#include <cstdint>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace iplug
{

/** Maps a VST 3 processing call's audio buses onto the flat double-precision channel arrays that the plug-in
 * processes (inputs of all input buses in bus order, outputs likewise).
 *
 * All memory is allocated by Allocate (from setupProcessing), never while processing: 32-bit hosts get
 * conversion buffers; absent or inactive buses read silence and write into a scratch buffer; a 64-bit output
 * that shares its memory with an input gets a copy of that input, so the plug-in never reads what it wrote.
 * Blocks longer than the maximum block size are processed in slices of at most that size. */
class VST3AudioBuffers
{
public:
  /** Channel counts of each input and output bus, in bus order. */
  VST3AudioBuffers(std::vector<int> inputBusChannels, std::vector<int> outputBusChannels);

  /** Host thread (setupProcessing). */
  void Allocate(int maxBlockSize, int symbolicSampleSize);

  int MaxBlockSize() const { return mMaxBlockSize; }
  int NInputs() const { return static_cast<int>(mIn.size()); }
  int NOutputs() const { return static_cast<int>(mOut.size()); }

  /** Audio thread. Sets up the channel arrays for frames [offset, offset + nFrames) of the call;
   * nFrames is at most MaxBlockSize(). Input channel i is read only where bit i of inputsInUse is set (the
   * first 64); the others read silence, so an inactive side chain costs no conversion. */
  void Prepare(const Steinberg::Vst::ProcessData& data, int offset, int nFrames,
               std::uint64_t inputsInUse = ~std::uint64_t{0});
  /** Audio thread. Writes 32-bit outputs back after the plug-in processed the slice that Prepare set up. */
  void Finish(Steinberg::Vst::ProcessData& data, int offset, int nFrames);

  /** Audio thread. Zeroes every output channel the call carries, in its sample size. */
  static void SilenceOutputs(Steinberg::Vst::ProcessData& data);

  double** Inputs() { return mIn.data(); }
  double** Outputs() { return mOut.data(); }

private:
  struct Channel
  {
    int bus;
    int channel;
  };

  std::vector<Channel> mInMap, mOutMap;
  int mMaxBlockSize = 0;
  int mSampleSize = Steinberg::Vst::kSample32;
  std::vector<std::vector<double>> mInScratch, mOutScratch; // one per channel, MaxBlockSize long
  std::vector<double> mSilence, mDiscard;
  std::vector<double*> mIn, mOut;
  std::vector<float*> mHostOut32; // the host's 32-bit outputs of the current call, found by Prepare
};

} // namespace iplug
