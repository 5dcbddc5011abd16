// Cost of ProcessBlock on subnormal input against normal input, same settings and block size: the ratio of
// the two times is what subnormal input costs (flush-to-zero and denormals-are-zero keep it near 1).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Quorvale.h"

namespace
{
void Set(Quorvale& plug, int idx, double plainValue)
{
  plug.SendParameterValueFromUI(idx, plug.GetParam(idx)->ToNormalized(plainValue));
}

void InputKindBench(benchmark::State& state, double amplitude)
{
  constexpr int kBlock = 512;
  constexpr double kRate = 48000.0;
  std::unique_ptr<Quorvale> plug(static_cast<Quorvale*>(iplug::MakePlug({})));
  plug->Initialize("benchmark");
  Set(*plug, kLWidth, 160);
  Set(*plug, kAdvanced, 1);
  Set(*plug, kLRatio, 4);
  plug->SetupProcessing(kRate, kBlock);
  plug->SetActive(true);

  // amplitude 1e-39 and below: every input sample is a float subnormal, and so are the filter states.
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> noise(-amplitude, amplitude);
  std::vector<double> in[4], out[2];
  for (auto& channel : in)
  {
    channel.resize(kBlock);
    for (double& sample : channel)
      sample = noise(rng);
  }
  for (auto& channel : out)
    channel.resize(kBlock);
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};

  for (int done = 0; done < static_cast<int>(kRate); done += kBlock)
    plug->ProcessBlock(inputs, outputs, kBlock);

  for (auto _ : state)
  {
    plug->ProcessBlock(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK_CAPTURE(InputKindBench, normal, 0.5);
BENCHMARK_CAPTURE(InputKindBench, subnormal, 1e-39);
} // namespace
