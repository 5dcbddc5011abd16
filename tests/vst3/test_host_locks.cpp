// A host whose component handler takes a lock of the host's own, while another host thread holds that lock
// and calls into the plug-in: the plug-in calls the handler only once it is out of its own serialisation,
// so the two threads never wait for each other. Each scenario is bounded in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FinishesWithin.h"
#include "HostLockScenario.h"
#include "Noise.h"
#include "TestHost.h"

using namespace testhost;

namespace
{
/** Something a host does with the plug-in, given its default state. True when it succeeded. */
struct HostAction
{
  const char* name;
  std::function<bool(Plugin&, const std::vector<uint8_t>&)> run;
};
} // namespace

TEST(Vst3HostLocks, TheHandlerIsCalledOnlyOutsideThePlugInsOwnSerialisation)
{
  const HostAction triggers[] = {
      {"set-up (latency report)",
       [](Plugin& plug, const std::vector<uint8_t>&) { return plug.Setup(44100.0) == kResultOk; }},
      {"restore of 3 bands at 2000 / 3000 Hz (repairing edit)",
       [](Plugin& plug, const std::vector<uint8_t>& defaults)
       {
         auto state = defaults;
         WriteDouble(state, 2 * 8, 2000.0);
         return plug.SetState(state) == kResultOk;
       }},
  };
  const HostAction calls[] = {
      {"getState",
       [](Plugin& plug, const std::vector<uint8_t>&)
       {
         Stream stream;
         return plug.component->getState(&stream) == kResultOk;
       }},
      {"setState", [](Plugin& plug, const std::vector<uint8_t>& defaults)
       { return plug.SetState(defaults) == kResultOk; }},
      {"setParamNormalized", [](Plugin& plug, const std::vector<uint8_t>&)
       { return plug.controller->setParamNormalized(36, 0.75) == kResultOk; }},
  };
  for (const HostAction& trigger : triggers)
    for (const HostAction& call : calls)
    {
      const std::string what = std::string(trigger.name) + " against " + call.name;
      auto scenario = [&]
      {
        Plugin plug;
        plug.Initialize();
        const auto defaults = plug.GetState();
        return testsupport::HostThreadsTakeTurns(
            [&](std::function<void()> hook)
            {
              plug.handler.onEvent = hook ? std::function<void(const ComponentHandler::Event&)>(
                                                [hook](const ComponentHandler::Event&) { hook(); })
                                          : nullptr;
            },
            [&] { return trigger.run(plug, defaults); }, [&] { return call.run(plug, defaults); });
      };
      EXPECT_TRUE(testsupport::FinishesWithin(std::chrono::seconds(10), what, scenario)) << what;
    }
}

namespace
{
constexpr ParamID kLMXover = 2, kMHXover = 3, kIOTrim = 36;

/** A host whose handler takes a lock of the host's own, which the host also holds around its own calls into
 * the plug-in from its user-interface and saving threads (not from its audio thread). */
struct LockingHost
{
  explicit LockingHost(Plugin& plugin) : plug(plugin)
  {
    plug.handler.beforeEvent = [this](const ComponentHandler::Event&)
    { std::lock_guard<std::recursive_mutex> l(lock); };
  }
  ~LockingHost() { plug.handler.beforeEvent = nullptr; }
  template <typename Call> auto Locked(Call&& call)
  {
    std::lock_guard<std::recursive_mutex> l(lock);
    return call();
  }

  Plugin& plug;
  std::recursive_mutex lock;
};

/** A stream that runs `onFirstRead` before it gives its first bytes, as a slow disk lets other threads run.
 */
class SlowStream : public Stream
{
public:
  SlowStream(std::vector<uint8_t> bytes, std::function<void()> onFirstRead)
      : Stream(std::move(bytes)), mOnFirstRead(std::move(onFirstRead))
  {
  }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    if (mOnFirstRead) std::exchange(mOnFirstRead, nullptr)();
    return Stream::read(buffer, numBytes, numBytesRead);
  }

private:
  std::function<void()> mOnFirstRead;
};

/** Runs `body` on a thread of its own while `hammer` runs again and again on another, then stops that one. */
template <typename Hammer, typename Body> void WhileRepeating(Hammer&& hammer, Body&& body)
{
  std::atomic<bool> stop{false};
  std::thread other(
      [&]
      {
        while (!stop.load())
          hammer();
      });
  body();
  stop = true;
  other.join();
}

struct Block
{
  explicit Block(Plugin& plugin) : plug(plugin) {}
  /** One block on a thread of its own, the host's audio thread. */
  void Run(ParameterChanges* in, ParameterChanges* out)
  {
    std::thread audio([&] { plug.Process(input, input, outL, outR, in, out); });
    audio.join();
  }
  Plugin& plug;
  std::vector<double> input = std::vector<double>(256, 0.0), outL, outR;
};
} // namespace

TEST(Vst3HandOver, AValueSentByTheAudioThreadDuringARestoreNeverReplacesTheRestoredOne)
{
  // While setState reads a slow stream, a block at "LMXovr" 2000 Hz sends "MHXovr" 4000 Hz from the audio
  // thread. The restore (1000 / 3000 Hz) comes after it: processor, state, the host's report and the
  // controller all end at 3000 Hz.
  Plugin plug;
  plug.Initialize();
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  LockingHost host(plug);
  Block block(plug);
  auto state = plug.GetState();
  WriteDouble(state, kLMXover * 8, 1000.0);
  SlowStream stream(state,
                    [&]
                    {
                      ParameterChanges changes, told;
                      changes.Add(kLMXover, plug.controller->plainParamToNormalized(kLMXover, 2000.0));
                      block.Run(&changes, &told);
                      double sent = -1;
                      EXPECT_TRUE(told.LastValue(kMHXover, sent));
                    });
  const bool restored = testsupport::FinishesWithin(
      std::chrono::seconds(10), "restore",
      [&] { return host.Locked([&] { return plug.component->setState(&stream); }) == kResultOk; });
  ASSERT_TRUE(restored);
  ParameterChanges report;
  block.Run(nullptr, &report);

  const double expected = plug.controller->plainParamToNormalized(kMHXover, 3000.0);
  EXPECT_EQ(ReadDouble(plug.GetState(), kMHXover * 8), 3000.0);
  double told = -1;
  EXPECT_TRUE(report.LastValue(kMHXover, told));
  EXPECT_EQ(told, expected);
  EXPECT_EQ(plug.controller->getParamNormalized(kMHXover), expected);
}

TEST(Vst3HandOver, TheRestoreReportNeverOverrulesHostAutomationThatWaited)
{
  // A restore of "IO Trim" +2 dB while another host thread keeps entering the plug-in; the next block
  // automates "IO Trim" to +4 dB, which waits when that thread is inside. Whatever the timing, the host (its
  // automation, then what the plug-in tells it, in order), the controller and the processor agree at the end.
  Plugin plug;
  plug.Initialize();
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  LockingHost host(plug);
  Block block(plug);
  const auto defaults = plug.GetState();
  auto restored = defaults;
  WriteDouble(restored, kIOTrim * 8, 2.0);
  const double plus4 = plug.controller->plainParamToNormalized(kIOTrim, 4.0);
  const bool agreed = testsupport::FinishesWithin(
      std::chrono::seconds(60), "restores against automation",
      [&]
      {
        for (int round = 0; round < 200; ++round)
        {
          ParameterChanges automation, first, second;
          automation.Add(kIOTrim, plus4);
          WhileRepeating([&] { host.Locked([&] { return plug.controller->setParamNormalized(20, 0.0); }); },
                         [&]
                         {
                           host.Locked([&] { return plug.SetState(restored); });
                           block.Run(&automation, &first);
                         });
          block.Run(nullptr, &second);
          double hostValue = plus4, told = -1;
          if (first.LastValue(kIOTrim, told)) hostValue = told;
          if (second.LastValue(kIOTrim, told)) hostValue = told;
          const double controller = plug.controller->getParamNormalized(kIOTrim);
          const double processor =
              plug.controller->plainParamToNormalized(kIOTrim, ReadDouble(plug.GetState(), kIOTrim * 8));
          if (hostValue != plus4 || controller != plus4 || processor != plus4)
          {
            ADD_FAILURE() << "round " << round << ": host " << hostValue << ", controller " << controller
                          << ", processor " << processor << ", automation " << plus4;
            return false;
          }
          plug.SetState(defaults);
          block.Run(nullptr, nullptr);
        }
        return true;
      });
  EXPECT_TRUE(agreed);
}

TEST(Vst3HandOver, AResetThatCannotEnterWaitsForTheNextBlock)
{
  // setProcessing(false) on the processing thread while another host thread keeps entering the plug-in: it
  // never waits for that thread, and the reset is made before the next block's audio all the same (the
  // output is silent again for the 500-sample latency).
  Plugin plug;
  plug.Initialize();
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  LockingHost host(plug);
  const auto in = Noise(512, 8);
  std::vector<double> outL, outR;
  const bool finished = testsupport::FinishesWithin(
      std::chrono::seconds(30), "setProcessing against controller calls",
      [&]
      {
        for (int round = 0; round < 50; ++round)
        {
          plug.Process(in, in, outL, outR);
          plug.Process(in, in, outL, outR);
          if (outL[511] == 0.0) return false; // running
          WhileRepeating([&] { host.Locked([&] { return plug.controller->setParamNormalized(20, 0.0); }); },
                         [&] { plug.processor->setProcessing(false); });
          plug.processor->setProcessing(true);
          plug.Process(in, in, outL, outR);
          for (size_t s = 0; s < 500; ++s)
            if (outL[s] != 0.0)
            {
              ADD_FAILURE() << "round " << round << ": not reset, sample " << s;
              return false;
            }
        }
        return true;
      });
  EXPECT_TRUE(finished);
}
