// The render callback while a host thread updates parameters, toggles Master Bypass and restores chunks and
// another reads the parameters' texts; run under ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "IPlugAAX.h"
#include "Quorvale.h"
#include "RecordingHost.h"
#include "RenderDriver.h"

namespace
{
using iplug::AAX_CIPlugParameters;

TEST(AAXWrapperThreads, RenderWhileTheHostChangesEverything)
{
  aaxtest::RecordingController controller(48000.f);
  AAX_IEffectParameters* effect = AAX_CIPlugParameters::Create();
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS);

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
          driver.Render(in.data(), in.data(), outL.data(), outR.data(), blockSize);
          for (int s = 0; s < blockSize; ++s)
            if (!std::isfinite(outL[static_cast<size_t>(s)]) || !std::isfinite(outR[static_cast<size_t>(s)]))
              finite.store(false);
          rendered.fetch_add(1);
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
            const std::string id = i == 0 ? iplug::IPlugAAX::kMasterBypassID : std::to_string(i);
            char text[32];
            double normalized = 0.0;
            if (effect->GetParameterValueString(id.c_str(), 0.5, 16, text, sizeof text) != AAX_SUCCESS ||
                effect->GetParameterValueFromString(id.c_str(), text, &normalized) != AAX_SUCCESS)
              textsRead.store(false);
          }
      });

  for (int round = 0; round < 200 || rendered.load() < 300; ++round)
  {
    const double value = (round % 10) / 9.0;
    for (int i = 0; i < kNumParams; i += 3)
      effect->SetParameterNormalizedValue(std::to_string(i + 1).c_str(), value);
    effect->SetParameterNormalizedValue(iplug::IPlugAAX::kMasterBypassID, round % 2);
    if (round % 20 == 0) effect->SetChunk(AAX_FourCC("qvle"), header);
  }
  done.store(true);
  audio.join();
  display.join();
  EXPECT_TRUE(finite.load());
  EXPECT_TRUE(textsRead.load());
  effect->Release();
}

} // namespace
