#pragma once

// Hosts one instance the way a desktop host does and renders float signals through it in blocks.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "Quorvale.h"

namespace engine_test
{

struct Stereo
{
  std::vector<float> l, r;
  size_t size() const { return l.size(); }
};

inline Stereo Noise(size_t n, uint32_t seed, float amplitude = 0.5f)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  Stereo s{std::vector<float>(n), std::vector<float>(n)};
  for (size_t i = 0; i < n; ++i)
  {
    s.l[i] = dist(rng);
    s.r[i] = dist(rng);
  }
  return s;
}

inline Stereo Constant(size_t n, float l, float r)
{
  return {std::vector<float>(n, l), std::vector<float>(n, r)};
}

/** A parameter by its plain value in its own unit (item index or bool for enumerated ones). */
struct Setting
{
  template <typename T> Setting(int idx, T plainValue) : first(idx), second(static_cast<double>(plainValue))
  {
  }
  int first;
  double second;
};

class Host
{
public:
  explicit Host(std::vector<Setting> settings = {}, double sampleRate = 44100.0, int maxBlock = 4096)
      : mPlug(static_cast<Quorvale*>(iplug::MakePlug({})))
  {
    mPlug->Initialize("test host");
    for (const auto& [idx, value] : settings)
      Set(idx, value);
    mPlug->SetupProcessing(sampleRate, maxBlock);
    mPlug->SetActive(true);
  }

  Quorvale& plug() { return *mPlug; }
  int Latency() const { return mPlug->mLatency; }

  /** As the user would: through the platform, so the reactions run. */
  void Set(int idx, double plainValue)
  {
    mPlug->SendParameterValueFromUI(idx, mPlug->GetParam(idx)->ToNormalized(plainValue));
  }

  void ConnectSideChain(bool connected) { mPlug->SetSideChainConnected(connected); }

  /** Renders the signal in blocks of blockSize; the side chain, when given, feeds inputs 2 and 3. A callback
   * may run after every block. */
  template <typename AfterBlock = std::nullptr_t>
  Stereo Render(const Stereo& in, int blockSize, const Stereo* sideChain = nullptr,
                AfterBlock afterBlock = nullptr)
  {
    const size_t n = in.size();
    Stereo out{std::vector<float>(n), std::vector<float>(n)};
    std::vector<double> inBuf[4], outBuf[2];
    for (auto& b : inBuf)
      b.resize(static_cast<size_t>(blockSize));
    for (auto& b : outBuf)
      b.resize(static_cast<size_t>(blockSize));
    for (size_t start = 0; start < n; start += static_cast<size_t>(blockSize))
    {
      const size_t count = std::min(n - start, static_cast<size_t>(blockSize));
      for (size_t i = 0; i < count; ++i)
      {
        inBuf[0][i] = in.l[start + i];
        inBuf[1][i] = in.r[start + i];
        inBuf[2][i] = sideChain ? sideChain->l[start + i] : 0.0;
        inBuf[3][i] = sideChain ? sideChain->r[start + i] : 0.0;
      }
      double* inputs[4] = {inBuf[0].data(), inBuf[1].data(), inBuf[2].data(), inBuf[3].data()};
      double* outputs[2] = {outBuf[0].data(), outBuf[1].data()};
      mPlug->Process(inputs, outputs, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i)
      {
        out.l[start + i] = static_cast<float>(outBuf[0][i]);
        out.r[start + i] = static_cast<float>(outBuf[1][i]);
      }
      if constexpr (!std::is_same_v<AfterBlock, std::nullptr_t>) afterBlock(start, count);
    }
    return out;
  }

  float MinGain(int band) const { return mPlug->mMeters.mBandMinGain[band].load(); }

private:
  std::unique_ptr<Quorvale> mPlug;
};

/** Settings under which every band passes its signal unchanged: limiters and bass mono out. */
inline std::vector<Setting> Neutral(int numBands)
{
  return {{kBandMode, 3 - numBands}, {kLLimiter, 1}, {kMLimiter, 1}, {kHLimiter, 1}, {kBassMono, 1}};
}

inline std::vector<Setting> With(std::vector<Setting> base, std::initializer_list<Setting> more)
{
  base.insert(base.end(), more);
  return base;
}

} // namespace engine_test
