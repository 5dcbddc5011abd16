#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace testhost
{
/** Uniform noise from -amplitude to amplitude; the same seed gives the same samples. */
inline std::vector<double> Noise(size_t n, unsigned seed, double amplitude = 0.5)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  std::vector<double> v(n);
  for (auto& x : v)
    x = dist(rng);
  return v;
}
} // namespace testhost
