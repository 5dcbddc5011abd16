// The audio thread inside the bundle's process call allocates nothing, takes no lock and makes no system
// call (so it never waits), in 32 and 64 bit, with the host bypass switching on and off, with and without
// the side chain, while a user-interface thread moves parameters through the controller and a host thread
// saves and restores the state and selects programs. Prints the longest process call under that load.
#include <gtest/gtest.h>

#include <x86intrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

#include "AllocationHooks.h"
#include "RealtimeProbe.h"
#include "TestHost.h"

using namespace testhost;

namespace
{
constexpr ParamID kBypassId = 65536;
constexpr ParamID kPresetId = 65537;
constexpr int32 kBlock = 256;
constexpr int kBlocks = 3000;

/** One point per parameter, its value read when the plug-in asks: written by other threads. */
class LiveQueue : public HostObject<IParamValueQueue>
{
public:
  ParamID id = 0;
  std::atomic<double> value{0.0};
  ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return 1; }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& v) override
  {
    if (index != 0) return kResultFalse;
    sampleOffset = 0;
    v = value.load(std::memory_order_relaxed);
    return kResultTrue;
  }
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }
};

class LiveChanges : public HostObject<IParameterChanges>
{
public:
  std::array<LiveQueue, 8> queues;
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
};

/** What the plug-in reports back in a block, in fixed storage. */
class FixedOutputChanges : public HostObject<IParameterChanges>
{
public:
  class Queue : public HostObject<IParamValueQueue>
  {
  public:
    ParamID id = 0;
    int32 points = 0;
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return points; }
    tresult PLUGIN_API getPoint(int32, int32&, ParamValue&) override { return kResultFalse; }
    tresult PLUGIN_API addPoint(int32, ParamValue, int32& index) override
    {
      index = points++;
      return kResultTrue;
    }
  };
  std::array<Queue, 64> queues;
  int32 used = 0;

  void Clear() { used = 0; }
  int32 PLUGIN_API getParameterCount() override { return used; }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    return index >= 0 && index < used ? &queues[static_cast<size_t>(index)] : nullptr;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
  {
    for (int32 q = 0; q < used; ++q)
      if (queues[static_cast<size_t>(q)].id == id) return &queues[static_cast<size_t>(index = q)];
    if (used == static_cast<int32>(queues.size())) return nullptr;
    Queue& queue = queues[static_cast<size_t>(index = used++)];
    queue.id = id;
    queue.points = 0;
    return &queue;
  }
};

/** Buffers of one sample size for the main and side-chain inputs and the output. */
template <typename Sample> struct Buffers
{
  std::vector<std::vector<Sample>> channels =
      std::vector<std::vector<Sample>>(6, std::vector<Sample>(kBlock));
  Sample* in[2];
  Sample* sc[2];
  Sample* out[2];
  AudioBusBuffers inputs[2] = {};
  AudioBusBuffers outputs[1] = {};

  Buffers()
  {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-0.7, 0.7);
    for (int c = 0; c < 4; ++c)
      for (Sample& x : channels[static_cast<size_t>(c)])
        x = static_cast<Sample>(noise(rng));
    for (int c = 0; c < 2; ++c)
    {
      in[c] = channels[static_cast<size_t>(c)].data();
      sc[c] = channels[static_cast<size_t>(2 + c)].data();
      out[c] = channels[static_cast<size_t>(4 + c)].data();
    }
    Bind(inputs[0], in);
    Bind(inputs[1], sc);
    Bind(outputs[0], out);
  }
  static void Bind(AudioBusBuffers& bus, Sample** buffers)
  {
    bus.numChannels = 2;
    if constexpr (sizeof(Sample) == 8)
      bus.channelBuffers64 = buffers;
    else
      bus.channelBuffers32 = buffers;
  }
};

struct Findings
{
  long allocations = 0;
  long locks = 0;
  long systemCalls = 0;
  long lastSystemCall = -1;
  bool systemCallsForbidden = false;
  std::vector<uint64_t> ticks = std::vector<uint64_t>(kBlocks); // of every call
  bool outputFinite = true;
};

template <typename Sample> Findings RunUnderLoad(int32 sampleSize, bool sideChain)
{
  Plugin plug;
  plug.Initialize();
  if (sideChain) plug.component->activateBus(kAudio, kInput, 1, true);
  EXPECT_EQ(plug.Setup(44100.0, kBlock, sampleSize), kResultOk);

  // Automated from the host: widths, crossovers, band count, modes, the side-chain switch, the host bypass.
  LiveChanges automation;
  const ParamID automated[] = {4, 5, 2, 3, 0, 32, 33, kBypassId};
  for (size_t q = 0; q < automation.queues.size(); ++q)
    automation.queues[q].id = automated[q];
  FixedOutputChanges reported;

  Buffers<Sample> buffers;
  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = kBlock;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = buffers.inputs;
  data.outputs = buffers.outputs;
  data.inputParameterChanges = &automation;
  data.outputParameterChanges = &reported;

  allocation_hooks::ResetCounted();
  realtime_probe::ResetCounts();
  std::atomic<bool> done{false};
  Findings findings;
  // Hosts make the controller-side calls one at a time (on their message thread): so do these two threads.
  std::mutex controllerSide;

  std::thread audio(
      [&]
      {
        findings.systemCallsForbidden = realtime_probe::ForbidSystemCallsOnThisThread();
        for (int block = 0; block < kBlocks; ++block)
        {
          // The host bypass goes on and off every 100 blocks.
          automation.queues[7].value.store((block / 100) % 2 ? 1.0 : 0.0, std::memory_order_relaxed);
          reported.Clear();
          const uint64_t start = __rdtsc();
          {
            const allocation_hooks::CountingScope allocations;
            const realtime_probe::WatchedScope watched;
            plug.processor->process(data);
          }
          findings.ticks[static_cast<size_t>(block)] = __rdtsc() - start;
          for (int c = 0; c < 2; ++c)
            for (int32 s = 0; s < kBlock; ++s)
              findings.outputFinite = findings.outputFinite && std::isfinite(buffers.out[c][s]);
        }
        done.store(true, std::memory_order_release);
      });

  std::thread ui(
      [&]
      {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; !done.load(std::memory_order_acquire); ++i)
        {
          // A move through the controller, which the host then automates into the next blocks.
          const size_t q = static_cast<size_t>(i) % 7;
          const double value = unit(rng);
          {
            const std::lock_guard lock(controllerSide);
            plug.controller->setParamNormalized(automation.queues[q].id, value);
            plug.controller->getParamNormalized(automation.queues[q].id);
          }
          automation.queues[q].value.store(value, std::memory_order_relaxed);
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
      });

  std::thread host(
      [&]
      {
        for (int i = 0; !done.load(std::memory_order_acquire); ++i)
        {
          {
            const std::lock_guard lock(controllerSide);
            auto state = plug.GetState();
            plug.SetState(state);
          }
          {
            const std::lock_guard lock(controllerSide);
            plug.controller->setParamNormalized(kPresetId, static_cast<double>(i % 9) / 8.0);
          }
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });

  const auto wallStart = std::chrono::steady_clock::now();
  const uint64_t tscStart = __rdtsc();
  audio.join();
  const uint64_t tscEnd = __rdtsc();
  const auto wall = std::chrono::steady_clock::now() - wallStart;
  ui.join();
  host.join();

  findings.allocations = allocation_hooks::Counted();
  findings.locks = realtime_probe::LocksTaken();
  findings.systemCalls = realtime_probe::SystemCalls();
  findings.lastSystemCall = realtime_probe::LastSystemCall();
  // Wall time: a call that the system's scheduler interrupted counts with the interruption.
  const double usPerTick =
      std::chrono::duration<double, std::micro>(wall).count() / static_cast<double>(tscEnd - tscStart);
  std::vector<uint64_t> sorted = findings.ticks;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "process, %d bit, side chain %s, %d samples (%.0f us of audio): median %.1f us, 99.9 %% %.1f us, "
      "longest %.1f us\n",
      sampleSize == kSample64 ? 64 : 32, sideChain ? "on" : "off", kBlock, 1e6 * kBlock / 44100.0,
      static_cast<double>(sorted[sorted.size() / 2]) * usPerTick,
      static_cast<double>(sorted[sorted.size() * 999 / 1000]) * usPerTick,
      static_cast<double>(sorted.back()) * usPerTick);
  return findings;
}
} // namespace

TEST(Vst3Realtime, TheProbeSeesLocksAndSystemCallsInTheBundle)
{
  // Without this the proof below could pass for want of looking: a host call that does allocate and take a
  // lock inside the bundle is seen, and so is a system call on a thread that forbade them.
  Plugin plug;
  plug.Initialize();
  Stream stream(std::vector<uint8_t>(300)); // room enough: writing to it allocates nothing
  realtime_probe::ResetCounts();
  allocation_hooks::ResetCounted();
  {
    const allocation_hooks::CountingScope allocations;
    const realtime_probe::WatchedScope watched;
    plug.component->getState(&stream);
  }
  EXPECT_GT(allocation_hooks::Counted(), 0);
  EXPECT_GT(realtime_probe::LocksTaken(), 0);

  bool forbidden = false;
  std::thread thread(
      [&]
      {
        forbidden = realtime_probe::ForbidSystemCallsOnThisThread();
        const realtime_probe::WatchedScope watched;
        ::getppid();
      });
  thread.join();
  if (!forbidden) GTEST_SKIP() << "this system refuses the system-call filter";
  EXPECT_EQ(realtime_probe::SystemCalls(), 1);
}

TEST(Vst3Realtime, ProcessAllocatesLocksAndCallsTheSystemNeverUnderLoad)
{
  for (const int32 sampleSize : {kSample64, kSample32})
    for (const bool sideChain : {false, true})
    {
      const Findings f = sampleSize == kSample64 ? RunUnderLoad<double>(sampleSize, sideChain)
                                                 : RunUnderLoad<float>(sampleSize, sideChain);
      const std::string run = std::string(sampleSize == kSample64 ? "64" : "32") + " bit, side chain " +
                              (sideChain ? "on" : "off");
      EXPECT_EQ(f.allocations, 0) << run;
      EXPECT_EQ(f.locks, 0) << run;
      EXPECT_EQ(f.systemCalls, 0) << run << ", the last one number " << f.lastSystemCall;
      EXPECT_TRUE(f.outputFinite) << run;
      if (!f.systemCallsForbidden) std::printf("(system calls not watched: the filter was refused)\n");
    }
}

TEST(Vst3Realtime, SetProcessingNeverTakesALockOrAllocates)
{
  // A host may switch processing off on its processing thread: the call must not wait for another thread
  // (the parameter gate is only tried), nor allocate, whether processing was on or not.
  Plugin plug;
  plug.Initialize();
  ASSERT_EQ(plug.Setup(44100.0, kBlock), kResultOk);
  for (const TBool state : {TBool{0}, TBool{1}, TBool{0}, TBool{0}})
  {
    realtime_probe::ResetCounts();
    allocation_hooks::ResetCounted();
    {
      const allocation_hooks::CountingScope allocations;
      const realtime_probe::WatchedScope watched;
      EXPECT_EQ(plug.processor->setProcessing(state), kResultOk);
    }
    EXPECT_EQ(realtime_probe::LocksTaken(), 0) << "setProcessing(" << int(state) << ")";
    EXPECT_EQ(allocation_hooks::Counted(), 0) << "setProcessing(" << int(state) << ")";
  }
}
