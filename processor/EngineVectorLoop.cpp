// The engine's per-sample loop compiled for AVX2 and FMA, with the vector math functions inlined. Only the
// loop itself is compiled for those processors: every header is included before the target changes, so the
// functions they define stay built for any x86-64 processor.
#include <atomic>
#include <cmath>
#include <cstdint>

#include "EngineSettings.h"
#include "Limiter.h"
#include "Quorvale.h"
#include "SampleLoops.h"

#if defined(__x86_64__)
#include "VectorMathLanes.h"

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#include "EngineLoop.h"

namespace
{
struct VectorLanes
{
  [[gnu::always_inline]] static void Log4(const float* in, float* out) { vector_math_lanes::Log4(in, out); }
  [[gnu::always_inline]] static void Log8(const float* in, float* out) { vector_math_lanes::Log8(in, out); }
  [[gnu::always_inline]] static void Exp4(const float* in, float* out) { vector_math_lanes::Exp4(in, out); }
  [[gnu::always_inline]] static void Pow4(const float* x, const float* y, float* out)
  {
    vector_math_lanes::Pow4(x, y, out);
  }
  [[gnu::always_inline]] static void PowSideMid4(const float* x, float* side, float* mid)
  {
    vector_math_lanes::PowSideMid4(x, side, mid);
  }
  [[gnu::always_inline]] static void Log10x4(const float* in, float* out)
  {
    vector_math_lanes::Log10x4(in, out);
  }
};
} // namespace
#pragma GCC pop_options

SampleLoop VectorSampleLoop(int numBands, bool advanced, bool extSC)
{
  using engine_loop::RunSampleLoop;
  static constexpr SampleLoop kLoops[3][2][2] = {
      {{&RunSampleLoop<1, false, false, VectorLanes>, &RunSampleLoop<1, false, true, VectorLanes>},
       {&RunSampleLoop<1, true, false, VectorLanes>, &RunSampleLoop<1, true, true, VectorLanes>}},
      {{&RunSampleLoop<2, false, false, VectorLanes>, &RunSampleLoop<2, false, true, VectorLanes>},
       {&RunSampleLoop<2, true, false, VectorLanes>, &RunSampleLoop<2, true, true, VectorLanes>}},
      {{&RunSampleLoop<3, false, false, VectorLanes>, &RunSampleLoop<3, false, true, VectorLanes>},
       {&RunSampleLoop<3, true, false, VectorLanes>, &RunSampleLoop<3, true, true, VectorLanes>}},
  };
  const int bandIdx = numBands >= 3 ? 2 : (numBands == 2 ? 1 : 0);
  return kLoops[bandIdx][advanced ? 1 : 0][extSC ? 1 : 0];
}
#else
SampleLoop VectorSampleLoop(int numBands, bool advanced, bool extSC)
{
  return LibrarySampleLoop(numBands, advanced, extSC);
}
#endif
