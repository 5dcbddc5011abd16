// Allocation in the AAX module: the render callback allocates nothing (neither the reset before a longer
// block nor the engine nor the host bypass), and creation procedure 0 answers a failed allocation with no
// instance and nothing left behind.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationHooks.h"
#include "IPlugAAX.h"
#include "Quorvale.h"
#include "RecordingHost.h"
#include "RenderDriver.h"

namespace
{
using iplug::AAX_CIPlugParameters;

TEST(AAXAllocations, NoneInTheRenderCallback)
{
  aaxtest::RecordingController controller(96000.f);
  AAX_IEffectParameters* effect = AAX_CIPlugParameters::Create();
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  aaxtest::RenderDriver driver(*effect, &AAX_CIPlugParameters::StaticRenderAudio);
  std::vector<float> in(5000, 0.25f), outL(5000), outR(5000);

  allocation_hooks::ResetCounted();
  for (const double bypass : {0.0, 1.0})
  {
    effect->SetParameterNormalizedValue(iplug::IPlugAAX::kMasterBypassID, bypass);
    // Growing blocks: every one of them resets first; the longest runs in parts.
    for (const int n : {16, 256, 1024, 5000, 64})
    {
      allocation_hooks::CountingScope counting;
      driver.Render(in.data(), in.data(), outL.data(), outR.data(), n);
    }
  }
  EXPECT_EQ(allocation_hooks::Counted(), 0);
  effect->Release();
}

// Fails the first, second, ... allocation of a creation in turn, until a creation gets through.
TEST(AAXAllocations, FailedCreationGivesNoInstanceAndLeavesNothing)
{
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    const long before = allocation_hooks::LiveObjects();
    allocation_hooks::FailAfter(failAt);
    AAX_IEffectParameters* effect = AAX_CIPlugParameters::Create();
    allocation_hooks::FailAfter(-1);
    if (effect)
    {
      effect->Release();
      break;
    }
    ++failures;
    EXPECT_EQ(allocation_hooks::LiveObjects(), before) << "failing allocation " << failAt;
  }
  EXPECT_GT(failures, 40); // the base, every parameter, both filters, the presets
}

} // namespace
