// The audio thread allocates nothing: every allocation function is counted while blocks are processed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "AllocationHooks.h"
#include "test_engine_harness.h"

namespace
{
using namespace engine_test;

using allocation_hooks::CountingScope;

// One configuration under test: the settings Host is built with, whether the side chain is
// connected, and a name streamed into failure messages.
struct Mode
{
  const char* name;
  std::vector<Setting> settings;
  bool sideChainConnected;
};

// A function-local static, so the list is built on the first call, before any counting scope
// opens, and the returned reference stays valid for the program.
const std::vector<Mode>& Modes()
{
  static const std::vector<Mode> modes = {
      {"3 bands basic", {}, false},
      {"2 bands basic", {{kBandMode, 1}}, false},
      {"1 band basic", {{kBandMode, 2}}, false},
      {"3 bands advanced", {{kAdvanced, 1}, {kLRatio, 2}}, false},
      {"2 bands advanced", {{kBandMode, 1}, {kAdvanced, 1}}, false},
      {"1 band advanced", {{kBandMode, 2}, {kAdvanced, 1}}, false},
      {"side chain connected", {{kExtSC, 1}}, true},
      {"side chain unconnected", {{kExtSC, 1}, {kBandMode, 1}}, false},
      {"outputs", {{kBypass, 1}, {kMonoOut, 1}, {kNormDelta, 1}, {kCorrMeterSource, 1}}, false},
      {"everything out and soloed",
       {{kLLimiter, 1}, {kMWidthOut, 1}, {kBassMono, 1}, {kLSolo, 1}, {kHSolo, 1}},
       false},
  };
  return modes;
}

constexpr int kBlock = 512;
constexpr int kBlocks = 200;

// Processes blocks of noise, and after each a block of longBlock frames when given; between blocks (not
// counted) calls between(block).
template <typename Between> long AllocationsWhileProcessing(Host& host, Between between, int longBlock = 0)
{
  // Buffers hold the longer of the two block sizes: with longBlock 3000 every channel has 3000
  // frames, and the 512-frame calls read only their first part.
  const size_t length = static_cast<size_t>(std::max(kBlock, longBlock));
  const Stereo noise = Noise(length, 1, 0.9f);
  std::vector<double> in[4], out[2];
  // All four inputs start as the left noise channel; only input 1 is then replaced by the right,
  // so inputs 2 and 3 repeat the left.
  for (auto& b : in)
    b.assign(noise.l.begin(), noise.l.end());
  in[1].assign(noise.r.begin(), noise.r.end());
  for (auto& b : out)
    b.resize(length);
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};

  // The warm-up block runs before the tally is reset, so whatever the first call to Process sets
  // up is not counted.
  host.plug().Process(inputs, outputs, kBlock); // warm-up
  allocation_hooks::ResetCounted();
  for (int block = 0; block < kBlocks; ++block)
  {
    // between runs before the scope opens, so allocations made while settings change are left out
    // of the tally.
    between(block);
    CountingScope counting;
    host.plug().Process(inputs, outputs, kBlock);
    // Zero- and one-frame blocks follow each full block, so the smallest sizes are checked every
    // round too.
    host.plug().Process(inputs, outputs, 0);
    host.plug().Process(inputs, outputs, 1);
    if (longBlock > 0) host.plug().Process(inputs, outputs, longBlock);
  }
  return allocation_hooks::Counted();
}

TEST(EngineAllocations, HooksSeeBothKindsOfAllocation)
{
  allocation_hooks::ResetCounted();
  {
    CountingScope counting;
    // Three counted calls are expected: operator new for the vector object, again for its ten-int
    // buffer, and malloc; the free adds none.
    const auto vector = std::make_unique<std::vector<int>>(10);
    // volatile keeps the compiler from folding away the malloc and free pair.
    void* volatile block = std::malloc(16);
    std::free(block);
  }
  EXPECT_EQ(allocation_hooks::Counted(), 3);
}

TEST(EngineAllocations, NoneInAnyMode)
{
  for (const Mode& mode : Modes())
  {
    // A fresh host per mode, made before counting starts, so construction is outside the tally.
    Host host(mode.settings);
    host.ConnectSideChain(mode.sideChainConnected);
    EXPECT_EQ(AllocationsWhileProcessing(host, [](int) {}), 0) << mode.name;
  }
}

TEST(EngineAllocations, NoneWhileParametersChangeBetweenBlocks)
{
  // The side-chain switch leaves a clear for the engine to carry out; the crossovers re-design the filters.
  Host host;
  const long allocations = AllocationsWhileProcessing(host,
                                                      [&](int block)
                                                      {
                                                        // Each block changes all three: the side-chain
                                                        // switch flips every block, kLMXover climbs by one
                                                        // from 100 to 299, and the band mode cycles 0, 1, 2.
                                                        host.Set(kExtSC, block % 2);
                                                        host.Set(kLMXover, 100 + block);
                                                        host.Set(kBandMode, block % 3);
                                                      });
  EXPECT_EQ(allocations, 0);
}

TEST(EngineAllocations, NoneWhileTheHostBypassIsOn)
{
  // The engine runs on under the host bypass into buffers made with the instance, a long block in parts.
  Host host({{kAdvanced, 1}, {kLWidth, 180}});
  const long allocations = AllocationsWhileProcessing(
      host, [&](int block) { host.plug().SetHostBypass(block % 4 != 3); }, 3000);
  EXPECT_EQ(allocations, 0);
}

TEST(EngineAllocations, NoneWhileTheParameterGateIsHeldElsewhere)
{
  Host host;
  iplug::ParamGate& gate = host.plug().GetParamGate();
  // entered tells this thread the gate is held; release lets the holder leave it once counting is
  // done.
  std::atomic<bool> entered{false}, release{false};
  std::thread holder(
      [&]
      {
        gate.Enter();
        entered = true;
        while (!release)
          std::this_thread::yield();
        gate.Leave();
      });
  // Counting starts only after the holder is inside the gate, so every counted block runs while it
  // is held.
  while (!entered)
    std::this_thread::yield();
  EXPECT_EQ(AllocationsWhileProcessing(host, [](int) {}), 0);
  release = true;
  holder.join();
}

TEST(EngineAllocations, NoneWhenAutomationReachesAnOpenEditor)
{
  // The editor belongs to its own thread: automation on this one only notes what the next idle tick updates.
  Host host;
  Quorvale& plug = host.plug();
  // stage 0: starting; 1: the window is open; 2: the counted blocks are finished and the editor
  // thread may tick and close.
  std::atomic<int> stage{0};
  std::thread editor(
      [&]
      {
        plug.OpenWindow(nullptr);
        stage = 1;
        while (stage != 2)
          std::this_thread::yield();
        // The idle tick and the close run only after stage 2, which is set after the tally has
        // been read.
        plug.OnTimer();
        plug.CloseWindow();
      });
  while (stage != 1)
    std::this_thread::yield();

  const Stereo noise = Noise(kBlock, 1, 0.9f);
  std::vector<double> in[4], out[2];
  for (auto& b : in)
    b.assign(noise.l.begin(), noise.l.end());
  for (auto& b : out)
    b.resize(kBlock);
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  plug.Process(inputs, outputs, kBlock);
  allocation_hooks::ResetCounted();
  {
    CountingScope counting;
    for (int block = 0; block < 50; ++block)
    {
      // Band mode cycles through 0, 0.5 and 1, bass mono toggles, and the width rises by 0.01 a
      // block up to 0.49.
      plug.SetParameterFromHost(kBandMode, (block % 3) * 0.5);
      plug.SetParameterFromHost(kBassMono, block % 2);
      plug.SetParameterFromHost(kLWidth, 0.01 * block);
      plug.Process(inputs, outputs, kBlock);
    }
  }
  // Read before stage 2 releases the editor thread, so its tick and close cannot reach the result.
  const long allocations = allocation_hooks::Counted();
  stage = 2;
  editor.join();
  EXPECT_EQ(allocations, 0);
}

} // namespace
