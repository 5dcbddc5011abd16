// The optimised engine against the plain sample loop: equal bits, block after block, on long random runs of
// parameters, signals and block sizes, in every mode and at every rate.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Quorvale.h"
#include "ReferenceEngine.h"

namespace
{
struct RunCase
{
  double sampleRate;
  bool sideChainConnected;
  uint32_t seed;
  bool libraryMath = false; // the engine on the library's functions, as on processors without the vector ones
};

std::unique_ptr<Quorvale> MakeInstance(const RunCase& c)
{
  std::unique_ptr<Quorvale> plug(static_cast<Quorvale*>(iplug::MakePlug({})));
  plug->Initialize("reference test");
  plug->SetupProcessing(c.sampleRate, 4096);
  plug->SetActive(true);
  plug->SetSideChainConnected(c.sideChainConnected);
  return plug;
}

/** Signal segments that drive the engine through its cases: silence, levels around the bass-mono gate and
 * the detector floor, ordinary and hot levels, from mono to side-heavy so the limiters work and rest. */
class SignalSource
{
public:
  explicit SignalSource(uint32_t seed) : mRng(seed) {}

  void Next(double& l, double& r, double& scL, double& scR)
  {
    if (mLeft-- <= 0) NewSegment();
    const double mid = mAmplitude * mNoise(mRng);
    const double side = mAmplitude * mNoise(mRng) * mSideRatio;
    l = mid + side;
    r = mid - side;
    scL = mAmplitude * mNoise(mRng);
    scR = mAmplitude * mNoise(mRng) * mSideRatio;
  }

private:
  void NewSegment()
  {
    static constexpr double kAmplitudes[] = {0.0, 3e-7, 2e-6, 1e-3, 0.3, 0.9, 4.0};
    static constexpr double kSideRatios[] = {0.0, 0.05, 0.5, 1.0, 3.0, 20.0};
    mAmplitude = kAmplitudes[Pick(std::size(kAmplitudes))];
    mSideRatio = kSideRatios[Pick(std::size(kSideRatios))];
    mLeft = static_cast<int>(std::exp2(std::uniform_real_distribution<double>(0.0, 15.0)(mRng)));
  }
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(mRng); }

  std::mt19937 mRng;
  std::uniform_real_distribution<double> mNoise{-1.0, 1.0};
  double mAmplitude = 0.0, mSideRatio = 0.0;
  int mLeft = 0;
};

class EngineAgainstReference : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(EngineAgainstReference, GivesTheSameBitsBlockAfterBlock)
{
  const RunCase c = GetParam();
  auto fast = MakeInstance(c);
  auto plain = MakeInstance(c);
  if (c.libraryMath) ReferenceEngine::UseLibraryMath(*fast);
  std::mt19937 rng(c.seed);
  SignalSource signal(c.seed + 1);

  std::vector<double> in[4], outFast[2], outPlain[2];
  for (auto& channel : in)
    channel.resize(4096);
  for (int ch = 0; ch < 2; ++ch)
  {
    outFast[ch].resize(4096);
    outPlain[ch].resize(4096);
  }
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* fastOutputs[2] = {outFast[0].data(), outFast[1].data()};
  double* plainOutputs[2] = {outPlain[0].data(), outPlain[1].data()};

  // Half a minute of audio at the case's rate, so that settings hold long enough for the limiters to
  // settle and to recover to exactly unity.
  const int64_t totalFrames = static_cast<int64_t>(c.sampleRate) * 30;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int blocks = 0;
  for (int64_t done = 0; done < totalFrames; ++blocks)
  {
    // Now and then a few parameters at random values, the same on both, through the reactions.
    if (unit(rng) < 0.1)
    {
      const int changes = 1 + static_cast<int>(unit(rng) * 3);
      for (int k = 0; k < changes; ++k)
      {
        const int idx = std::uniform_int_distribution<int>(0, kNumParams - 1)(rng);
        const double value = unit(rng) < 0.2 ? std::round(unit(rng)) : unit(rng);
        fast->SendParameterValueFromUI(idx, value);
        plain->SendParameterValueFromUI(idx, value);
      }
    }

    const int size = unit(rng) < 0.02 ? 0 : std::min(4096, static_cast<int>(std::exp2(unit(rng) * 12.0)));
    for (int i = 0; i < size; ++i)
      signal.Next(in[0][i], in[1][i], in[2][i], in[3][i]);

    fast->ProcessBlock(inputs, fastOutputs, size);
    ReferenceEngine::ProcessBlock(*plain, inputs, plainOutputs, size);

    for (int i = 0; i < size; ++i)
      for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ(std::bit_cast<uint64_t>(outFast[ch][i]), std::bit_cast<uint64_t>(outPlain[ch][i]))
            << "block " << blocks << " sample " << i << " channel " << ch << ": " << outFast[ch][i] << " vs "
            << outPlain[ch][i];
    for (int b = 0; b < 3; ++b)
      ASSERT_EQ(std::bit_cast<uint32_t>(fast->mMeters.mBandMinGain[b].load()),
                std::bit_cast<uint32_t>(plain->mMeters.mBandMinGain[b].load()))
          << "block " << blocks << " band " << b;
    ASSERT_EQ(std::bit_cast<uint32_t>(fast->mMeters.mCorrelation.load()),
              std::bit_cast<uint32_t>(plain->mMeters.mCorrelation.load()))
        << "block " << blocks;
    done += size;
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineAgainstReference,
                         ::testing::Values(RunCase{44100, false, 1}, RunCase{44100, true, 2},
                                           RunCase{48000, false, 3}, RunCase{48000, true, 4},
                                           RunCase{88200, true, 5}, RunCase{96000, false, 6},
                                           RunCase{176400, false, 7}, RunCase{192000, true, 8},
                                           RunCase{44100, true, 9, true}, RunCase{96000, false, 10, true}),
                         [](const ::testing::TestParamInfo<RunCase>& info)
                         {
                           const RunCase& c = info.param;
                           return std::to_string(static_cast<int>(c.sampleRate)) +
                                  (c.sideChainConnected ? "_SideChain" : "") +
                                  (c.libraryMath ? "_LibraryMath" : "");
                         });
} // namespace

namespace
{
// The detector switch normally comes with a clear; should it change without one, the level ring of the
// detector now in use is rebuilt from its window and the bits still match.
TEST(EngineAgainstReference, DetectorChangeWithoutAClearKeepsTheBits)
{
  const RunCase c{48000, true, 11};
  auto fast = MakeInstance(c);
  auto plain = MakeInstance(c);
  for (auto* plug : {fast.get(), plain.get()})
    plug->SendParameterValueFromUI(kLWidth, 1.0);

  SignalSource signal(12);
  std::vector<double> in[4], outFast[2], outPlain[2];
  for (auto& channel : in)
    channel.resize(512);
  for (int ch = 0; ch < 2; ++ch)
  {
    outFast[ch].resize(512);
    outPlain[ch].resize(512);
  }
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* fastOutputs[2] = {outFast[0].data(), outFast[1].data()};
  double* plainOutputs[2] = {outPlain[0].data(), outPlain[1].data()};
  for (int block = 0; block < 600; ++block)
  {
    if (block % 150 == 75)
      for (auto* plug : {fast.get(), plain.get()})
      {
        iplug::ParamGateScope gate(plug->GetParamGate());
        plug->mExtSC = !plug->mExtSC; // the mirror alone, as no reaction would leave it
      }
    for (int i = 0; i < 512; ++i)
      signal.Next(in[0][i], in[1][i], in[2][i], in[3][i]);
    fast->ProcessBlock(inputs, fastOutputs, 512);
    ReferenceEngine::ProcessBlock(*plain, inputs, plainOutputs, 512);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < 512; ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(outFast[ch][i]), std::bit_cast<uint64_t>(outPlain[ch][i]))
            << "block " << block << " sample " << i;
  }
}
} // namespace
