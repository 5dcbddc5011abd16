// Host automation on the audio thread while the editor is open: the pushes never touch the controls on
// that thread; the next idle tick on the editor's thread brings them to the same state. Run under
// ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EditorTestSupport.h"

namespace
{
using namespace editor_test;

// The pushes run on a separate thread and are joined before any check, so the first checks see
// controls that no tick has touched yet.
TEST(EditorThreads, AudioThreadPushesWaitForTheIdleTick)
{
  Editor editor;
  editor.Open();
  Quorvale& plug = *editor.plug;

  std::thread audio(
      [&plug]
      {
        plug.SetParameterFromHost(kBandMode, 1.0);
        plug.SetParameterFromHost(kLWidth, 0.25);
      });
  audio.join();
  // The controls still show the state from before the pushes: an enabled mid width and a low width
  // of 0.5.
  EXPECT_FALSE(editor.Control(kMWidth).IsDisabled());
  EXPECT_DOUBLE_EQ(editor.Control(kLWidth).GetValue(), 0.5);

  // Calling OnTimer on the test thread plays the idle tick that applies the queued pushes.
  plug.OnTimer();
  EXPECT_TRUE(editor.Control(kMWidth).IsDisabled());
  EXPECT_DOUBLE_EQ(editor.Control(kLWidth).GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagXoverOverlay), 0.0);
}

TEST(EditorThreads, AutomationWhileDrawingEndsInTheSameState)
{
  Editor editor;
  IGraphics& ui = editor.Open();
  Quorvale& plug = *editor.plug;
  plug.SetupProcessing(48000.0, 64);
  plug.SetActive(true);

  std::atomic<bool> done{false};
  std::thread audio(
      [&]
      {
        // Six 64-sample buffers of 0.1: four feed the inputs and two take the outputs.
        std::vector<double> buffers[6];
        for (auto& b : buffers)
          b.assign(64, 0.1);
        double* inputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
        double* outputs[2] = {buffers[4].data(), buffers[5].data()};
        for (int block = 0; block < 400; ++block)
        {
          // Band mode cycles through 0, 0.5 and 1, Advanced toggles every block, and high width
          // steps from 0 to 0.9.
          plug.SetParameterFromHost(kBandMode, (block % 3) * 0.5);
          plug.SetParameterFromHost(kAdvanced, block % 2);
          plug.SetParameterFromHost(kHWidth, (block % 10) * 0.1);
          plug.Process(inputs, outputs, 64);
        }
        // These final pushes fix the state that the checks after the loop expect.
        plug.SetParameterFromHost(kBandMode, 0.5);
        plug.SetParameterFromHost(kAdvanced, 1.0);
        done = true;
      });
  // The editor ticks, draws and takes hover events for as long as the audio thread runs, so
  // ThreadSanitizer sees both threads at work together.
  while (!done)
  {
    plug.OnTimer();
    ui.Draw();
    ui.OnMouseOver(400.f, 100.f, {});
  }
  audio.join();
  // A last tick after the join applies whatever the loop's final pushes left queued.
  plug.OnTimer();

  EXPECT_TRUE(editor.Control(kHWidth).IsDisabled());
  EXPECT_TRUE(editor.Control(kHRatio).IsDisabled());
  EXPECT_FALSE(editor.Control(kMRatio).IsDisabled());
  EXPECT_DOUBLE_EQ(editor.Tagged(kCtrlTagMeterMask), 0.5);
  EXPECT_DOUBLE_EQ(editor.Control(kBandMode).GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(editor.Control(kHWidth).GetValue(), plug.GetParam(kHWidth)->GetNormalized());
}

} // namespace
