// The engine takes the control-side values only when the parameter gate is free, and never waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "test_engine_harness.h"

namespace
{
using namespace engine_test;

/** Holds the plug-in's parameter gate on another thread, running work inside it, until destroyed. */
class GateHolder
{
public:
  template <typename Work> GateHolder(Quorvale& plug, Work work) : mGate(plug.GetParamGate())
  {
    mThread = std::thread(
        [this, work]
        {
          mGate.Enter();
          work();
          mEntered = true;
          while (!mRelease)
            std::this_thread::yield();
          mGate.Leave();
        });
    while (!mEntered)
      std::this_thread::yield();
  }
  ~GateHolder()
  {
    mRelease = true;
    mThread.join();
  }

private:
  iplug::ParamGate& mGate;
  std::thread mThread;
  std::atomic<bool> mEntered{false}, mRelease{false};
};

TEST(EngineGate, ABusyGateKeepsThePreviousSettingsAndDefersTheClear)
{
  const Stereo in = Noise(1000, 21);
  Host host;
  Quorvale& plug = host.plug();
  host.Render(in, 500);
  Stereo busyOut;
  {
    // A reaction half-way through on another thread: bypass on and a clear requested.
    GateHolder holder(plug,
                      [&]
                      {
                        plug.mBypass = true;
                        plug.mClearRequested = true;
                      });
    busyOut = host.Render(in, 500);
    EXPECT_TRUE(plug.mClearRequested.load());
    EXPECT_NE(plug.mWindowIndex, 0); // not cleared
  }
  // The same block without bypass for comparison: processed, not the dry signal.
  EXPECT_NE(busyOut.l[0], in.l[500]);

  const Stereo freeOut = host.Render(in, 500);
  EXPECT_FALSE(plug.mClearRequested.load());
  // Cleared at the block start, then bypassed: the first latency samples are the zeroed ring.
  EXPECT_EQ(freeOut.l[499], 0.f);
  EXPECT_EQ(freeOut.l[500], in.l[0]);
}

TEST(EngineGate, NothingIsProcessedBeforeTheFirstCopy)
{
  {
    auto fresh = std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug({})));
    fresh->Initialize("test host");
    fresh->SetupProcessing(44100, 512);
    GateHolder holder(*fresh, [] {});
    std::vector<double> buffer(64, 0.5);
    double* inputs[4] = {buffer.data(), buffer.data(), buffer.data(), buffer.data()};
    double* outputs[2] = {buffer.data(), buffer.data()};
    fresh->Process(inputs, outputs, 64);
    for (const double sample : buffer)
      ASSERT_EQ(sample, 0.0);
    EXPECT_EQ(fresh->mDryIndex, 0);
    EXPECT_TRUE(fresh->mMeters.mReady.load());
  }
}

} // namespace
