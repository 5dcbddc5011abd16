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

#include "Quorvale.h"

namespace
{
std::atomic<long> gLiveAllocations{0};
thread_local long tAllocationsBeforeFailure = -1; // -1: never fail

// Which thread made each allocation while recording, in order.
constexpr int kLogSize = 1 << 16;
std::atomic<bool> gRecording{false};
std::atomic<int> gLogLength{0};
std::thread::id gLog[kLogSize];

void* Allocate(std::size_t size)
{
  if (tAllocationsBeforeFailure == 0)
  {
    tAllocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (tAllocationsBeforeFailure > 0) --tAllocationsBeforeFailure;
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gLiveAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gRecording.load(std::memory_order_relaxed))
  {
    const int slot = gLogLength.fetch_add(1, std::memory_order_relaxed);
    if (slot < kLogSize) gLog[slot] = std::this_thread::get_id();
  }
  return p;
}

void Free(void* p) noexcept
{
  if (!p) return;
  gLiveAllocations.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

std::unique_ptr<iplug::Plugin> Create()
{
  return std::unique_ptr<iplug::Plugin>(iplug::MakePlug({}));
}
} // namespace

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void operator delete(void* p) noexcept
{
  Free(p);
}
void operator delete[](void* p) noexcept
{
  Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  Free(p);
}

TEST(InstanceCreation, DestroyingAFreshInstanceLeavesNothingBehind)
{
  const long before = gLiveAllocations.load();
  Create().reset();
  EXPECT_EQ(gLiveAllocations.load(), before);
}

// Fails the first, second, ... allocation of a construction in turn, until a construction gets through.
TEST(InstanceCreation, AFailedConstructionFreesItsMemoryAndReleasesTheLock)
{
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    const long before = gLiveAllocations.load();
    tAllocationsBeforeFailure = failAt;
    std::unique_ptr<iplug::Plugin> plugin;
    try
    {
      plugin = Create();
    }
    catch (const std::bad_alloc&)
    {
      ++failures;
      EXPECT_EQ(gLiveAllocations.load(), before) << "failing allocation " << failAt;
      // The lock is free again: another thread creates an instance without waiting for us.
      auto other = std::async(std::launch::async, [] { return Create() != nullptr; });
      ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
      EXPECT_TRUE(other.get());
      continue;
    }
    tAllocationsBeforeFailure = -1;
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
    gLogLength = 0;
    gRecording = true;
    start.arrive_and_wait();
    ta.join();
    tb.join();
    gRecording = false;

    const int length = std::min(gLogLength.load(), kLogSize);
    ASSERT_GT(length, 0);
    int switches = 0;
    for (int i = 1; i < length; ++i)
      if (gLog[i] != gLog[i - 1]) ++switches;
    ASSERT_LE(switches, 1) << "the two constructions' allocations interleaved in round " << round;
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
  }
}
