#pragma once

#include <vector>

/** The comparison's signal, the same for every plug-in: two independent pink noises as mid and side, the
 * side's gain sweeping between 0.1 and 1.4 every 10 seconds, so the correlation moves from near mono to
 * wider than uncorrelated (+0.98 to -0.32) and a width limiter works part of the time. */
struct TestSignal
{
  std::vector<float> left;
  std::vector<float> right;
};

TestSignal MakeTestSignal(int sampleRate, double seconds);
