// The render callback while a host thread updates parameters, toggles Master Bypass and restores chunks and
// another reads the parameters' texts; a host whose controller takes a lock that another host thread holds
// while it calls the plug-in; a host that uninitialises and initialises again while the plug-in calls it.
// Run under ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FinishesWithin.h"
#include "HostLockScenario.h"
#include "IPlugAAX.h"
#include "Quorvale.h"
#include "RecordingHost.h"
#include "RenderDriver.h"

namespace
{
using iplug::AAX_CIPlugParameters;

// The render callback runs on its own thread with block sizes that keep changing. A display thread
// asks for every parameter's text and reads it back. Meanwhile this thread writes parameters,
// flips Master Bypass and restores the chunk. Failures are only recorded in atomics and checked
// after every thread has joined, so a race shows up under ThreadSanitizer, as a non-finite sample
// or as a refused text query.
TEST(AAXWrapperThreads, RenderWhileTheHostChangesEverything)
{
  aaxtest::RecordingController controller(48000.f);
  AAX_IEffectParameters* effect = AAX_CIPlugParameters::Create();
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS);

  // The chunk is sized for kNumParams values of 8 bytes each. It is taken once, before any thread
  // starts, so every later restore reapplies the state the instance had after Initialize.
  std::vector<unsigned char> chunk(AAX_ChunkAllocationSize(kNumParams * 8));
  auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
  ASSERT_EQ(effect->GetChunk(AAX_FourCC("qvle"), header), AAX_SUCCESS);

  std::atomic<bool> done{false};
  std::atomic<bool> finite{true};
  std::atomic<int> rendered{0};
  std::thread audio(
      [&]
      {
        aaxtest::RenderDriver driver(*effect, &AAX_CIPlugParameters::StaticRenderAudio);
        std::vector<float> in(4096), outL(4096), outR(4096);
        for (size_t s = 0; s < in.size(); ++s)
          in[s] = static_cast<float>(std::sin(0.01 * static_cast<double>(s)));
        int blockSize = 32;
        while (!done.load())
        {
          // Only the first blockSize samples of outL and outR are written by this pass, so the
          // scan below stops there; anything beyond that is left over from an earlier, longer
          // block.
          driver.Render(in.data(), in.data(), outL.data(), outR.data(), blockSize);
          for (int s = 0; s < blockSize; ++s)
            if (!std::isfinite(outL[static_cast<size_t>(s)]) || !std::isfinite(outR[static_cast<size_t>(s)]))
              finite.store(false);
          rendered.fetch_add(1);
          // The sizes go 32, 129, 226, ... up to 4009, the largest 32 + 97k that fits, since 4009
          // + 97 = 4106 passes 4096 and wraps back to 32. No block exceeds the 4096-sample
          // buffers.
          blockSize = blockSize + 97 > 4096 ? 32 : blockSize + 97; // now and then longer than any before
        }
      });

  std::atomic<bool> textsRead{true};
  std::thread display(
      [&]
      {
        while (!done.load())
          for (int i = 0; i <= kNumParams; ++i)
          {
            // Index 0 stands for Master Bypass and 1..kNumParams for the decimal host IDs. Each
            // text rendered at 0.5 with a length of 16 must also convert back, and a failure of
            // either call clears textsRead for good.
            const std::string id = i == 0 ? iplug::IPlugAAX::kMasterBypassID : std::to_string(i);
            char text[32];
            double normalized = 0.0;
            if (effect->GetParameterValueString(id.c_str(), 0.5, 16, text, sizeof text) != AAX_SUCCESS ||
                effect->GetParameterValueFromString(id.c_str(), text, &normalized) != AAX_SUCCESS)
              textsRead.store(false);
          }
      });

  // At least 200 rounds run, and more follow until the audio thread has rendered 300 blocks, so
  // the render callback overlaps many changes however the threads are scheduled.
  for (int round = 0; round < 200 || rendered.load() < 300; ++round)
  {
    // The value cycles through 0, 1/9, ..., 1 every ten rounds; for example, round 14 gives 4/9.
    const double value = (round % 10) / 9.0;
    // Only every third parameter is written, with host IDs "1", "4", "7", ... (index plus one).
    for (int i = 0; i < kNumParams; i += 3)
      effect->SetParameterNormalizedValue(std::to_string(i + 1).c_str(), value);
    // round % 2 is 0 or 1, so bypass toggles on every round.
    effect->SetParameterNormalizedValue(iplug::IPlugAAX::kMasterBypassID, round % 2);
    // A restore runs every twentieth round, on rounds 0, 20, 40, ..., racing with the renders and
    // text queries.
    if (round % 20 == 0) effect->SetChunk(AAX_FourCC("qvle"), header);
  }
  // Both workers poll done, so they stop only after the last change. The joins come before the
  // checks and before Release, because both threads use the raw effect pointer.
  done.store(true);
  audio.join();
  display.join();
  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(textsRead.load());
  effect->Release();
}

/** A controller that only counts the calls it gets, from any thread. */
class CountingController final : public AAX_IController
{
public:
  // The sample rate is answered without counting, so only the four calls the plug-in makes toward
  // the host add to calls.
  AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) const override
  {
    *sampleRate = 48000.f;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t) override { return Count(); }
  AAX_Result PostSetValueRequest(const char*, double) override { return Count(); }
  AAX_Result PostTouchRequest(const char*) override { return Count(); }
  AAX_Result PostReleaseRequest(const char*) override { return Count(); }

  // Atomic, because the plug-in thread and the re-initialising thread can both reach the
  // controller at once.
  std::atomic<int> calls{0};

private:
  AAX_Result Count()
  {
    calls.fetch_add(1);
    return AAX_SUCCESS;
  }
};

// A plug-in thread drives editor gestures, a parameter write and periodic restores through two
// views of one object. At the same time, this thread uninitialises and initialises that object
// over and over. The test passes when nothing hangs or races and at least one controller call got
// through.
TEST(AAXWrapperThreads, HostCallsWhileTheHostUninitialisesAndInitialisesAgain)
{
  CountingController controller;
  std::unique_ptr<AAX_IEffectParameters, void (*)(AAX_IEffectParameters*)> effect(
      AAX_CIPlugParameters::Create(), [](AAX_IEffectParameters* e) { e->Release(); });
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  // The editor-side methods live on IPlugAAX, not on the AAX interface, so the instance is cast. A
  // null result means the created object is not an IPlugAAX.
  auto* plug = dynamic_cast<iplug::IPlugAAX*>(effect.get());
  ASSERT_NE(plug, nullptr);
  std::vector<unsigned char> chunk(AAX_ChunkAllocationSize(kNumParams * 8));
  auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
  ASSERT_EQ(effect->GetChunk(AAX_FourCC("qvle"), header), AAX_SUCCESS);

  std::atomic<bool> done{false};
  // The editor's gestures and edits, a restore and host updates: calls made at once and calls that wait
  // for the gate, each with its controller looked up while the other thread takes it away.
  std::thread plugInCalls(
      [&]
      {
        for (int round = 0; round < 300; ++round)
        {
          // Begin, send and end form one gesture on kIOTrim, with values stepping through
          // sevenths: 0, 1/6, ..., 1, then back to 0.
          plug->BeginInformHostOfParamChangeFromUI(kIOTrim);
          plug->SendParameterValueFromUI(kIOTrim, (round % 7) / 6.0);
          plug->EndInformHostOfParamChangeFromUI(kIOTrim);
          // The host ID is kBandMode + 1, and the values cycle 0, 0.5, 1.
          effect->SetParameterNormalizedValue(std::to_string(kBandMode + 1).c_str(), (round % 3) / 2.0);
          // Thirty restores in all, one every tenth round.
          if (round % 10 == 0) effect->SetChunk(AAX_FourCC("qvle"), header);
        }
        done.store(true);
      });
  // Bounded: the gate's mutex is not fair, so the other thread may wait out a long run of these cycles.
  for (int cycles = 0; cycles < 400 && (cycles < 50 || !done.load()); ++cycles)
  {
    // The loop runs at least 50 cycles even when the plug-in thread finishes early, and at most
    // 400 even when it has not. Initialize's result is not checked here.
    effect->Uninitialize();
    effect->Initialize(&controller);
  }
  plugInCalls.join();
  // Only a nonzero count is required, since the exact number depends on how the cycles interleave
  // with the calls.
  EXPECT_GT(controller.calls.load(), 0);
}

/** Something a host does with an effect instance. True when it succeeded. */
struct HostAction
{
  const char* name;
  // Used to build the failure message.
  std::function<bool(AAX_IEffectParameters&, AAX_IController&)> run;
};

// An empty vector marks a failed GetChunk, which SetChunkFrom then reports as failure instead of
// passing on a header that was never filled.
std::vector<unsigned char> ChunkBufferOf(AAX_IEffectParameters& effect)
{
  std::vector<unsigned char> chunk(AAX_ChunkAllocationSize(kNumParams * 8));
  if (effect.GetChunk(AAX_FourCC("qvle"), reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())) != AAX_SUCCESS)
    chunk.clear();
  return chunk;
}

// Returns false without calling SetChunk when the buffer is empty.
bool SetChunkFrom(AAX_IEffectParameters& effect, std::vector<unsigned char>& chunk)
{
  return !chunk.empty() && effect.SetChunk(AAX_FourCC("qvle"),
                                           reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())) == AAX_SUCCESS;
}

// Each case builds a fresh instance at 44100 Hz. It hands HostThreadsTakeTurns three things: a
// function that installs the controller's onCall hook, the trigger action and the second host
// call. FinishesWithin bounds each case to 10 seconds, so a deadlock between the plug-in's
// serialisation and a host-held lock fails the case instead of hanging the run.
TEST(AAXWrapperThreads, TheControllerIsCalledOnlyOutsideThePlugInsOwnSerialisation)
{
  const HostAction initialisation = {"initialisation (latency report)",
                                     [](AAX_IEffectParameters& effect, AAX_IController& controller)
                                     { return effect.Initialize(&controller) == AAX_SUCCESS; }};
  const HostAction repairingRestore = {
      "restore of 3 bands at 2000 / 3000 Hz (repairing edit)",
      [](AAX_IEffectParameters& effect, AAX_IController&)
      {
        auto chunk = ChunkBufferOf(effect);
        // 2000.0 overwrites the 8-byte value at byte offset kLMXover * 8 of the current state
        // before the restore. When the chunk could not be read, the write is skipped and
        // SetChunkFrom fails.
        const double lmXover = 2000.0;
        if (!chunk.empty())
          std::memcpy(reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())->fData + kLMXover * 8, &lmXover, 8);
        return SetChunkFrom(effect, chunk);
      }};
  const HostAction getChunk = {"GetChunk", [](AAX_IEffectParameters& effect, AAX_IController&)
                               { return !ChunkBufferOf(effect).empty(); }};
  const HostAction setChunk = {"SetChunk", [](AAX_IEffectParameters& effect, AAX_IController&)
                               {
                                 auto chunk = ChunkBufferOf(effect);
                                 return SetChunkFrom(effect, chunk);
                               }};
  // The host ID is kIOTrim + 1, set to 0.75.
  const HostAction setParameter = {"a parameter update", [](AAX_IEffectParameters& effect, AAX_IController&) {
                                     return effect.SetParameterNormalizedValue(
                                                std::to_string(kIOTrim + 1).c_str(), 0.75) == AAX_SUCCESS;
                                   }};
  const struct
  {
    // False only for the initialisation trigger, because there Initialize itself is the call under
    // test.
    bool initialiseFirst;
    HostAction trigger;
    HostAction call;
  } cases[] = {
      // The host changes no parameter before the initialisation, which creates them, has returned.
      {false, initialisation, getChunk},      {false, initialisation, setChunk},
      {true, repairingRestore, getChunk},     {true, repairingRestore, setChunk},
      {true, repairingRestore, setParameter},
  };
  for (const auto& c : cases)
  {
    const std::string what = std::string(c.trigger.name) + " against " + c.call.name;
    auto scenario = [&]
    {
      aaxtest::RecordingController controller(44100.f);
      std::unique_ptr<AAX_IEffectParameters, void (*)(AAX_IEffectParameters*)> effect(
          AAX_CIPlugParameters::Create(), [](AAX_IEffectParameters* e) { e->Release(); });
      if (!effect) return false;
      // When initialisation is the trigger, Initialize runs inside the scenario instead, on the
      // trigger's thread.
      if (c.initialiseFirst && effect->Initialize(&controller) != AAX_SUCCESS) return false;
      return testsupport::HostThreadsTakeTurns([&](std::function<void()> hook)
                                               { controller.onCall = std::move(hook); },
                                               [&] { return c.trigger.run(*effect, controller); },
                                               [&] { return c.call.run(*effect, controller); });
    };
    // The case name goes to FinishesWithin and is also streamed after the expectation, so a
    // timeout or a failed action names its case.
    EXPECT_TRUE(testsupport::FinishesWithin(std::chrono::seconds(10), what, scenario)) << what;
  }
}

} // namespace
