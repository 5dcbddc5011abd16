// The audio thread processes blocks while a control thread moves parameters (the side-chain switch and
// both crossovers among them) and an idle thread reads the meters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "test_engine_harness.h"

namespace
{
using namespace engine_test;

// The render loop runs 3000 blocks of 128 samples. The control and idle threads run until it
// finishes, so how often they iterate depends on timing.
constexpr int kBlock = 128;
constexpr int kBlocks = 3000;

TEST(EngineStress, ParametersChangeWhileBlocksRun)
{
  Host host({{kLWidth, 180}});
  host.ConnectSideChain(true);
  Quorvale& plug = host.plug();

  std::atomic<bool> done{false};
  std::atomic<long> changes{0};

  std::thread control(
      [&]
      {
        // The fixed seed makes the value sequence repeat on every run, though how many values are
        // sent before the loop ends varies.
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int moved[] = {kExtSC,  kLMXover,  kMHXover,      kBandMode, kLWidth,  kMWidth,
                             kHWidth, kAdvanced, kLRelease,     kLRatio,   kMOffset, kLLimiter,
                             kHSolo,  kBypass,   kBassMonoFreq, kIOTrim,   kLTrim,   kNormDelta};
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i)
        {
          // Cycles through the 18 listed parameters in order, so i = 18 moves the first entry
          // again.
          const int idx = moved[static_cast<size_t>(i) % std::size(moved)];
          const double value = unit(rng);
          // Odd i takes the UI route and even i the host route, so both paths into the plug-in
          // race with rendering.
          if (i % 2)
            plug.SendParameterValueFromUI(idx, value);
          else
            plug.SetParameterFromHost(idx, value);
          // At i = 0, 64, 128 and so on, TakeHostEvents also runs concurrently with rendering and
          // the parameter changes.
          if (i % 64 == 0) plug.TakeHostEvents();
          changes.fetch_add(1, std::memory_order_relaxed);
        }
      });

  std::thread idle(
      [&]
      {
        while (!done.load(std::memory_order_relaxed))
        {
          // The acquire load pairs with the audio side's publication. Clearing mReady afterwards
          // means each published set of meters is checked once, and the sum is finite only if
          // every term is.
          if (plug.mMeters.mReady.load(std::memory_order_acquire))
          {
            float sum = plug.mMeters.mCorrelation.load(std::memory_order_relaxed);
            for (const auto& gain : plug.mMeters.mBandMinGain)
              sum += gain.load(std::memory_order_relaxed);
            EXPECT_TRUE(std::isfinite(sum));
            plug.mMeters.mReady.store(false, std::memory_order_relaxed);
          }
          std::this_thread::yield();
        }
      });

  // The same input and side-chain blocks feed every render; seeds 7 and 8 make the two differ.
  const Stereo in = Noise(kBlock, 7, 0.9f);
  const Stereo sc = Noise(kBlock, 8, 0.9f);
  bool finite = true;
  for (int block = 0; block < kBlocks; ++block)
  {
    const Stereo out = host.Render(in, kBlock, &sc);
    for (size_t i = 0; i < out.size(); ++i)
      finite = finite && std::isfinite(out.l[i]) && std::isfinite(out.r[i]);
  }
  // Setting done ends both loops, and the joins ensure the final checks and the extra render run
  // with no concurrent callers.
  done = true;
  control.join();
  idle.join();

  EXPECT_TRUE(finite);
  // More than 100 changes shows the control thread actually overlapped the rendering rather than
  // finishing before it.
  EXPECT_GT(changes.load(), 100);

  // Once the changes stop, the engine runs on the last values: a further block starts from a consistent
  // state.
  host.Set(kBypass, 0);
  const Stereo after = host.Render(in, kBlock, &sc);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_TRUE(std::isfinite(after.l[i]) && std::isfinite(after.r[i]));
}

} // namespace
