/*
 * Pumps the input, and the side chain when given, through the plug-in block by block into the
 * output, keeping meter readings in a RenderReport. Inputs 0 and 1 carry the main pair, 2 and 3
 * the side chain. Unless raw, the first latency output samples are dropped and latency samples of
 * silence follow the input, so output and input have the same length.
 */
#include "Render.h"

#include <algorithm>
#include <vector>

#include "SoundFiles.h"

RenderReport RenderFile(Quorvale& plug, SoundFileReader& input, SoundFileReader* sideChain,
                        SoundFileWriter& output, int blockSize, bool raw)
{
  RenderReport report;
  report.latency = plug.GetLatency();

  const auto block = static_cast<size_t>(blockSize);
  std::vector<double> in[4] = {std::vector<double>(block), std::vector<double>(block),
                               std::vector<double>(block), std::vector<double>(block)};
  std::vector<double> out[2] = {std::vector<double>(block), std::vector<double>(block)};
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};

  int64_t toSkip = raw ? 0 : report.latency; // output samples that are the look-ahead delay
  int64_t tailLeft = raw ? 0 : report.latency;
  bool inputEnded = false;
  while (!inputEnded || tailLeft > 0)
  {
    int n = 0;
    if (!inputEnded)
    {
      n = input.Read(inputs[0], inputs[1], blockSize);
      report.inputFrames += n;
      // A short read ends the input; an input whose length is a multiple of blockSize ends on the
      // next pass with a read of 0.
      inputEnded = n < blockSize;
    }
    if (inputEnded && n < blockSize && tailLeft > 0)
    {
      // Silence after the input's end flushes the look-ahead tail out.
      const int tail = static_cast<int>(std::min<int64_t>(tailLeft, blockSize - n));
      // With latency 500, block 512 and a last read of 100, 412 zeros fill this block and the last
      // 88 go into the next.
      std::fill(in[0].begin() + n, in[0].begin() + n + tail, 0.0);
      std::fill(in[1].begin() + n, in[1].begin() + n + tail, 0.0);
      n += tail;
      tailLeft -= tail;
    }
    if (n == 0) break;
    if (sideChain) sideChain->Read(inputs[2], inputs[3], n);

    plug.Process(inputs, outputs, n);

    report.lastCorrelation = plug.mMeters.mCorrelation.load();
    for (int b = 0; b < 3; ++b)
    {
      report.lastBandMinGain[b] = plug.mMeters.mBandMinGain[b].load();
      report.lowestBandGain[b] = std::min(report.lowestBandGain[b], report.lastBandMinGain[b]);
    }

    const int skip = static_cast<int>(std::min<int64_t>(toSkip, n));
    toSkip -= skip;
    output.Write(outputs[0] + skip, outputs[1] + skip, n - skip);
    report.outputFrames += n - skip;
  }
  return report;
}
