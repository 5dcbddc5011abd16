// The parameter gate: exclusive across threads, re-entrant on one, and never blocking the audio side.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ParamGate.h"

TEST(ParamGate, ReentrantOnTheOwningThread)
{
  // Enter, TryEnter and the second Enter each add one hold on this thread, so the gate is free
  // only after three Leave calls.
  iplug::ParamGate gate;
  gate.Enter();
  EXPECT_TRUE(gate.TryEnter());
  gate.Enter();
  gate.Leave();
  gate.Leave();
  EXPECT_TRUE(gate.IsHeldByThisThread());
  gate.Leave();
  EXPECT_FALSE(gate.IsHeldByThisThread());
}

TEST(ParamGate, TryEnterFailsWhileAnotherThreadIsInside)
{
  iplug::ParamGate gate;
  gate.Enter();
  bool entered = true;
  // From another thread, TryEnter returns false at once instead of waiting for the owner.
  std::thread audio([&] { entered = gate.TryEnter(); });
  audio.join();
  EXPECT_FALSE(entered);
  gate.Leave();
  // Once the owner has left, the same call succeeds and must be balanced by Leave.
  std::thread again(
      [&]
      {
        entered = gate.TryEnter();
        if (entered) gate.Leave();
      });
  again.join();
  EXPECT_TRUE(entered);
}

TEST(ParamGate, ThreadsThatMayWaitTakeTurns)
{
  iplug::ParamGate gate;
  // counter is a plain int, so any overlap between holders would lose increments and break the
  // final count.
  int counter = 0; // guarded by the gate alone
  std::atomic<int> audioEntries{0};
  auto worker = [&]
  {
    for (int i = 0; i < 20000; ++i)
    {
      iplug::ParamGateScope scope(gate);
      ++counter;
    }
  };
  std::thread a(worker), b(worker);
  std::thread audio(
      [&]
      {
        for (int i = 0; i < 20000; ++i)
          if (gate.TryEnter())
          {
            ++counter;
            ++audioEntries;
            gate.Leave();
          }
      });
  a.join();
  b.join();
  audio.join();
  // Each worker adds 20000 through a waiting scope; the audio thread adds one only for each
  // TryEnter that succeeded.
  EXPECT_EQ(counter, 40000 + audioEntries.load());
}

TEST(ParamGate, WorkForAfterLeavingRunsInOrderOnceTheGateIsFree)
{
  iplug::ParamGate gate;
  std::vector<int> order;
  gate.Enter();
  gate.Enter();
  gate.RunAfterLeaving([&] { order.push_back(1); });
  gate.Leave();
  gate.RunAfterLeaving(
      [&]
      {
        bool entered = false;
        std::thread other(
            [&]
            {
              entered = gate.TryEnter();
              if (entered) gate.Leave();
            });
        other.join();
        order.push_back(entered ? 2 : -2); // another thread may enter while it runs
      });
  // Both tasks wait for the outermost Leave; the inner Leave does not run them.
  EXPECT_TRUE(order.empty()); // not before the outermost Leave()
  gate.Leave();
  // The second task saw another thread enter, so the gate was released before the queued work ran.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(gate.IsHeldByThisThread());
  gate.Enter();
  gate.Leave();
  // Entering and leaving again does not rerun the drained tasks.
  EXPECT_EQ(order.size(), 2u); // run once
}
