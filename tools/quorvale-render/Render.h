#pragma once

#include <cstdint>

#include "Quorvale.h"

class SoundFileReader;
class SoundFileWriter;

struct RenderReport
{
  int latency = 0;
  int64_t inputFrames = 0;
  int64_t outputFrames = 0;
  float lastBandMinGain[3] = {1.f, 1.f, 1.f};
  float lastCorrelation = 0.f;
  float lowestBandGain[3] = {1.f, 1.f, 1.f};
};

/** Runs the input (and the side chain, when given) through a plug-in that has been reset and activated, in
 * blocks, into the output. Unless raw, the first latency samples are dropped and the tail is flushed with
 * silence, so the output lines up with the input and has its length. */
RenderReport RenderFile(Quorvale& plug, SoundFileReader& input, SoundFileReader* sideChain,
                        SoundFileWriter& output, int blockSize, bool raw);
