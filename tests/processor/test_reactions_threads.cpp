#include "test_reactions_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace reactions_test;

namespace
{

// Reactions on an editor thread while the audio thread processes: run under ThreadSanitizer this finds any
// value the two share outside the engine's block-start copy, the side-chain switch's clear above all.
TEST(ReactionsThreads, GesturesDuringProcessingShareNothingUnguarded)
{
  auto plug = MakeInitialised();
  plug->RecordDelegateSends(false);
  plug->SetupProcessing(48000., 64);
  plug->SetActive(true);
  plug->SetSideChainConnected(true);
  Move(*plug, kBandLink, 2.);
  LayOutEditor(*plug);

  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread audio(
      [&]
      {
        std::vector<double> in(64, 0.25), out[2] = {std::vector<double>(64), std::vector<double>(64)};
        double* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
        double* outputs[2] = {out[0].data(), out[1].data()};
        while (!done.load(std::memory_order_acquire))
        {
          for (int i = 0; i < 64; ++i)
            in[static_cast<size_t>(i)] = std::sin(0.01 * i);
          plug->Process(inputs, outputs, 64);
          blocks.fetch_add(1, std::memory_order_release);
        }
      });
  while (blocks.load(std::memory_order_acquire) == 0)
    std::this_thread::yield(); // processing is under way

  for (int round = 0; round < 200; ++round)
  {
    Move(*plug, kExtSC, round % 2);
    Move(*plug, kLMXover, 200. + 10. * (round % 50));
    Move(*plug, kMHXover, 8000. - 20. * (round % 50));
    Move(*plug, kMWidth, round % 201);
    Move(*plug, kBandMode, round % 3);
    Move(*plug, kHRelease, (round % 10) / 10.);
  }
  done.store(true, std::memory_order_release);
  audio.join();

  // The last side-chain change's clear reaches the audio state with the next block.
  double silence[64] = {};
  double out[2][64];
  double* inputs[4] = {silence, silence, silence, silence};
  double* outputs[2] = {out[0], out[1]};
  Move(*plug, kExtSC, 1.);
  plug->Process(inputs, outputs, 64);
  EXPECT_FALSE(plug->mClearRequested.load());
  EXPECT_EQ(plug->mLowpass->mY1L, 0.f);
}

} // namespace
