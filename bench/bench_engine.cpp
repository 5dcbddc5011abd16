// Cost of ProcessBlock alone, on noise, after a warm-up; reported as samples (items) per second, so the
// real-time factor at a rate is items_per_second / rate. Two signals: independent noise on the two channels,
// which the widened bands push past their mid so the limiters work all the time, and a mono noise, which
// leaves them idle at a gain of exactly 1. A few cases also through the platform's block as a host calls it,
// with the host bypass off and on, for what the platform adds around the engine.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Quorvale.h"

namespace
{
enum class EMode
{
  kBasic,
  kAdvanced,
  kSideChain
};

enum class ESignal
{
  kLimiting,
  kIdle
};

const char* SignalName(ESignal signal)
{
  return signal == ESignal::kLimiting ? "limiting" : "idle";
}

enum class EPath
{
  kEngine,     // ProcessBlock alone
  kHost,       // the platform's block, host bypass off
  kHostBypass, // the platform's block, host bypass on
};

std::string PathName(EPath path)
{
  switch (path)
  {
  case EPath::kEngine:
    return "ProcessBlock";
  case EPath::kHost:
    return "HostBlock/bypass:off";
  case EPath::kHostBypass:
    return "HostBlock/bypass:on";
  }
  return "";
}

const char* ModeName(EMode mode)
{
  switch (mode)
  {
  case EMode::kBasic:
    return "Basic";
  case EMode::kAdvanced:
    return "Advanced";
  case EMode::kSideChain:
    return "SideChain";
  }
  return "";
}

void Set(Quorvale& plug, int idx, double plainValue)
{
  plug.SendParameterValueFromUI(idx, plug.GetParam(idx)->ToNormalized(plainValue));
}

void ProcessBlockBench(benchmark::State& state, int numBands, EMode mode, double sampleRate, int blockSize,
                       ESignal signal, EPath path)
{
  std::unique_ptr<Quorvale> plug(static_cast<Quorvale*>(iplug::MakePlug({})));
  plug->Initialize("benchmark");
  Set(*plug, kBandMode, 3 - numBands);
  Set(*plug, kLWidth, 160);
  Set(*plug, kMWidth, 140);
  Set(*plug, kHWidth, 120);
  if (mode == EMode::kAdvanced)
  {
    Set(*plug, kAdvanced, 1);
    Set(*plug, kLRatio, 4);
    Set(*plug, kMOffset, 3);
  }
  if (mode == EMode::kSideChain) Set(*plug, kExtSC, 1);
  plug->SetupProcessing(sampleRate, blockSize);
  plug->SetActive(true);
  plug->SetSideChainConnected(mode == EMode::kSideChain);
  plug->SetHostBypass(path == EPath::kHostBypass);

  // Two seconds of noise, fed block after block and round again, so that small blocks see a signal too.
  const size_t length = static_cast<size_t>(2 * sampleRate) / static_cast<size_t>(blockSize) * blockSize;
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> noise(-0.9, 0.9);
  std::vector<double> in[4], out[2];
  for (auto& channel : in)
  {
    channel.resize(length);
    for (double& sample : channel)
      sample = noise(rng);
  }
  if (signal == ESignal::kIdle)
    for (int pair : {0, 2})
      in[pair + 1] = in[pair]; // mono: no side to limit, whatever the widths and offsets
  for (auto& channel : out)
    channel.resize(static_cast<size_t>(blockSize));
  double* outputs[2] = {out[0].data(), out[1].data()};
  size_t position = 0;
  const auto processNextBlock = [&]
  {
    double* inputs[4] = {in[0].data() + position, in[1].data() + position, in[2].data() + position,
                         in[3].data() + position};
    if (path == EPath::kEngine)
      plug->ProcessBlock(inputs, outputs, blockSize);
    else
      plug->Process(inputs, outputs, blockSize);
    position += static_cast<size_t>(blockSize);
    if (position == length) position = 0;
  };

  // Six seconds of audio first, so the windows are full and the limiters have settled: working, or recovered
  // from the start-up (where an offset makes them act while the window fills) to a gain of exactly 1.
  for (int done = 0; done < static_cast<int>(6 * sampleRate); done += blockSize)
    processNextBlock();

  for (auto _ : state)
  {
    processNextBlock();
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * blockSize);
}

std::string CaseName(EPath path, int numBands, EMode mode, double rate, int block, ESignal signal)
{
  return PathName(path) + "/bands:" + std::to_string(numBands) + "/" + ModeName(mode) +
         "/rate:" + std::to_string(static_cast<int>(rate)) + "/block:" + std::to_string(block) + "/" +
         SignalName(signal);
}

const bool kRegistered = []
{
  for (const int numBands : {1, 2, 3})
    for (const EMode mode : {EMode::kBasic, EMode::kAdvanced, EMode::kSideChain})
      for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const int block : {1, 32, 64, 512, 4096})
          for (const ESignal signal : {ESignal::kLimiting, ESignal::kIdle})
            benchmark::RegisterBenchmark(
                CaseName(EPath::kEngine, numBands, mode, rate, block, signal).c_str(), ProcessBlockBench,
                numBands, mode, rate, block, signal, EPath::kEngine);
  for (const EPath path : {EPath::kHost, EPath::kHostBypass})
    for (const int block : {1, 32, 512})
      benchmark::RegisterBenchmark(
          CaseName(path, 3, EMode::kAdvanced, 48000.0, block, ESignal::kLimiting).c_str(), ProcessBlockBench,
          3, EMode::kAdvanced, 48000.0, block, ESignal::kLimiting, path);
  return true;
}();
} // namespace

BENCHMARK_MAIN();
