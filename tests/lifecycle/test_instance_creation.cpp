// Creating instances: serialised across threads, and a failing construction leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "AllocationHooks.h"
#include "IGraphics.h"
#include "Quorvale.h"

namespace
{
using allocation_hooks::LiveObjects;

std::unique_ptr<iplug::Plugin> Create()
{
  return std::unique_ptr<iplug::Plugin>(iplug::MakePlug({}));
}
} // namespace

TEST(InstanceCreation, DestroyingAFreshInstanceLeavesNothingBehind)
{
  const long before = LiveObjects();
  Create().reset();
  EXPECT_EQ(LiveObjects(), before);
}

// Fails the first, second, ... allocation of a construction in turn, until a construction gets through.
TEST(InstanceCreation, AFailedConstructionFreesItsMemoryAndReleasesTheLock)
{
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    const long before = LiveObjects();
    allocation_hooks::FailAfter(failAt);
    std::unique_ptr<iplug::Plugin> plugin;
    try
    {
      plugin = Create();
    }
    catch (const std::bad_alloc&)
    {
      ++failures;
      EXPECT_EQ(LiveObjects(), before) << "failing allocation " << failAt;
      // The lock is free again: another thread creates an instance without waiting for us.
      auto other = std::async(std::launch::async, [] { return Create() != nullptr; });
      ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
      EXPECT_TRUE(other.get());
      continue;
    }
    allocation_hooks::FailAfter(-1);
    ASSERT_NE(plugin, nullptr);
    break;
  }
  EXPECT_GT(failures, 40); // the base, every parameter, both filters, the presets
}

// Repeated a few times: without the lock, the two constructions interleave most of the time.
TEST(InstanceCreation, ConstructionsOnTwoThreadsDoNotInterleave)
{
  for (int round = 0; round < 10; ++round)
  {
    std::barrier start(3);
    std::unique_ptr<iplug::Plugin> a, b;
    std::thread ta(
        [&]
        {
          start.arrive_and_wait();
          a = Create();
        });
    std::thread tb(
        [&]
        {
          start.arrive_and_wait();
          b = Create();
        });
    allocation_hooks::StartRecording();
    start.arrive_and_wait();
    ta.join();
    tb.join();
    allocation_hooks::StopRecording();

    const std::vector<std::thread::id> threads = allocation_hooks::RecordedThreads();
    ASSERT_FALSE(threads.empty());
    int switches = 0;
    for (size_t i = 1; i < threads.size(); ++i)
      if (threads[i] != threads[i - 1]) ++switches;
    ASSERT_LE(switches, 1) << "the two constructions' allocations interleaved in round " << round;
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
  }
}

// Every allocation of an editor's opening in turn fails: nothing of the half-built editor stays, and the
// opening after that builds the whole editor.
TEST(EditorCreation, FailedOpeningLeavesNoEditorAndTheNextOneWorks)
{
  const auto plugin = Create();
  auto& plug = static_cast<Quorvale&>(*plugin);
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    const long before = LiveObjects();
    allocation_hooks::FailAfter(failAt);
    try
    {
      plug.OpenWindow(nullptr);
    }
    catch (const std::bad_alloc&)
    {
      allocation_hooks::FailAfter(-1);
      ++failures;
      EXPECT_EQ(plug.GetUI(), nullptr);
      EXPECT_EQ(LiveObjects(), before) << "failing allocation " << failAt;
      continue;
    }
    allocation_hooks::FailAfter(-1);
    break;
  }
  ASSERT_NE(plug.GetUI(), nullptr);
  EXPECT_EQ(plug.GetUI()->NControls(), 44);
  EXPECT_TRUE(plug.mEditorLaidOut);
  EXPECT_GT(failures, 44);
  plug.CloseWindow();
}
