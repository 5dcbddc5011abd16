#pragma once

#include <atomic>

/** What the audio thread publishes for the editor's meters after every block. The engine is the only
 * writer; the editor's idle handler reads once mReady is set (acquire) and clears it. */
struct MeterReadings
{
  std::atomic<float> mBandMinGain[3]; // lowest limiter gain of the block so far, L, M, H; 1 at block start
  std::atomic<float> mCorrelation;    // -1 to 1, written at every block end
  std::atomic<bool> mReady{false};    // set after mCorrelation at block end (release)
};
