// The engine's math functions over arrays of the lengths it uses (a chunk of 16 frames of six detector
// levels, eight values, three values), for the library and each vector set this processor offers.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "VectorMath.h"

namespace
{
// Selects which member of the set MathBench calls on each iteration.
enum class EFunction
{
  kLog,
  kExp,
  kPow,
  kSideMidPowers,
  kLog10
};

// Fills all 96 inputs whatever count is, so any count up to 96 reads initialised data; items are
// counted as count per call, so items per second is values per second.
void MathBench(benchmark::State& state, const vector_math::MathFunctions* f, EFunction function, int count)
{
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> gains(0.1f, 1.f);
  // 96 is the largest count registered below; a larger count would run past these arrays.
  float x[96], y[96], out[96], out2[96];
  for (int i = 0; i < 96; ++i)
  {
    x[i] = gains(rng);
    // exp gets arguments between -5 and -0.5; every other function reads x and, for pow, y, both
    // in [0.1, 1), so logs stay finite and pow's base stays positive.
    y[i] = function == EFunction::kExp ? -5.f * gains(rng) : gains(rng);
  }
  for (auto _ : state)
  {
    switch (function)
    {
    case EFunction::kLog:
      f->mLogs(x, out, count);
      break;
    case EFunction::kExp:
      f->mExps(y, out, count);
      break;
    case EFunction::kPow:
      f->mPows(x, y, out, count);
      break;
    case EFunction::kSideMidPowers:
      f->mSideMidPowers(x, out, out2, count);
      break;
    case EFunction::kLog10:
      f->mLog10s(x, out, count);
      break;
    }
    // Both outputs are marked as used even for functions that write only out, so no call's result
    // can be dropped.
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(out2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

const bool kRegistered = []
{
  // The library set comes as a reference whose address is taken; the vector sets come as pointers.
  const std::pair<const char*, const vector_math::MathFunctions*> sets[] = {
      {"library", &vector_math::LibraryFunctions()},
      {"avx2", vector_math::Avx2Functions()},
      {"avx512", vector_math::Avx512Functions()}};
  const std::pair<const char*, EFunction> functions[] = {{"log", EFunction::kLog},
                                                         {"exp", EFunction::kExp},
                                                         {"pow", EFunction::kPow},
                                                         {"sideMidPowers", EFunction::kSideMidPowers},
                                                         {"log10", EFunction::kLog10}};
  for (const auto& setEntry : sets)
  {
    const vector_math::MathFunctions* set = setEntry.second;
    // A null set is skipped, so a processor without that vector set gets no cases for it.
    if (!set) continue;
    for (const auto& functionEntry : functions)
    {
      const EFunction function = functionEntry.second;
      // Each set, function and count becomes its own case, named e.g. Math/avx2/pow/count:8; the
      // lambda captures by value because it runs long after this initializer returns.
      for (const int count : {96, 8, 3})
        benchmark::RegisterBenchmark(("Math/" + std::string(setEntry.first) + "/" + functionEntry.first +
                                      "/count:" + std::to_string(count))
                                         .c_str(),
                                     [set, function, count](benchmark::State& state)
                                     { MathBench(state, set, function, count); });
    }
  }
  return true;
}();
} // namespace
