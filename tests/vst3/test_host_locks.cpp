// A host whose component handler takes a lock of the host's own, while another host thread holds that lock
// and calls into the plug-in: the plug-in calls the handler only once it is out of its own serialisation,
// so the two threads never wait for each other. Each scenario is bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "FinishesWithin.h"
#include "HostLockScenario.h"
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
