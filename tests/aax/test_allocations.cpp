// Allocation in the AAX module: the render callback allocates nothing (neither the reset before a longer
// block nor the engine nor the host bypass), creation procedure 0 answers a failed allocation with no
// instance and nothing left behind, and the host's calls answer one with an error code, never an exception.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

/** A controller that allocates nothing, so that only the plug-in's allocations fail. */
class QuietController final : public AAX_IController
{
public:
  AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) const override
  {
    *sampleRate = 44100.f;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }
  AAX_Result PostSetValueRequest(const char*, double) override { return AAX_SUCCESS; }
  AAX_Result PostTouchRequest(const char*) override { return AAX_SUCCESS; }
  AAX_Result PostReleaseRequest(const char*) override { return AAX_SUCCESS; }
};

struct EffectDeleter
{
  void operator()(AAX_IEffectParameters* effect) const { effect->Release(); }
};
using EffectPtr = std::unique_ptr<AAX_IEffectParameters, EffectDeleter>;

/** call with its first, second, ... allocation failing, until it gets through: each time it answers
 * AAX_ERROR_UNKNOWN_EXCEPTION and throws nothing. The number of failed calls. */
int FailEachAllocationOf(const char* name, const std::function<AAX_Result()>& call)
{
  for (long failAt = 0; failAt < 10000; ++failAt)
  {
    AAX_Result result = AAX_SUCCESS;
    bool threw = false;
    allocation_hooks::FailAfter(failAt);
    try
    {
      result = call();
    }
    catch (...)
    {
      threw = true;
    }
    allocation_hooks::FailAfter(-1);
    EXPECT_FALSE(threw) << name << ": an exception at failing allocation " << failAt;
    if (!threw && result == AAX_SUCCESS) return static_cast<int>(failAt);
    EXPECT_EQ(result, AAX_ERROR_UNKNOWN_EXCEPTION) << name << ": failing allocation " << failAt;
  }
  ADD_FAILURE() << name << " never got through";
  return -1;
}

TEST(AAXAllocations, HostCallsAnswerAFailedAllocationWithAnErrorCode)
{
  QuietController controller;
  // Initialisation makes the host parameters: a failed one leaves none, and the next one makes them all.
  for (long failAt = 0;; ++failAt)
  {
    EffectPtr effect(AAX_CIPlugParameters::Create());
    ASSERT_NE(effect, nullptr);
    AAX_Result result = AAX_SUCCESS;
    allocation_hooks::FailAfter(failAt);
    EXPECT_NO_THROW(result = effect->Initialize(&controller)) << "failing allocation " << failAt;
    allocation_hooks::FailAfter(-1);
    if (result == AAX_SUCCESS) break;
    EXPECT_EQ(result, AAX_ERROR_UNKNOWN_EXCEPTION);
    ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS) << "failing allocation " << failAt;
    int32_t count = 0;
    ASSERT_EQ(effect->GetNumberOfParameters(&count), AAX_SUCCESS);
    ASSERT_EQ(count, 1 + kNumParams) << "failing allocation " << failAt;
  }

  EffectPtr effect(AAX_CIPlugParameters::Create());
  ASSERT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  std::vector<unsigned char> chunk(AAX_ChunkAllocationSize(kNumParams * 8));
  auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
  char text[64];
  double value = 0.0;
  const struct
  {
    const char* name;
    std::function<AAX_Result()> call;
  } calls[] = {
      {"GetParameterName", [&] { return effect->GetParameterName("3", text, sizeof text); }},
      {"GetParameterValueString",
       [&] { return effect->GetParameterValueString("3", 1.0, 32, text, sizeof text); }},
      {"GetParameterValueString, shortened",
       [&] { return effect->GetParameterValueString("20", 0.0, 3, text, sizeof text); }},
      {"GetParameterValueFromString",
       [&] { return effect->GetParameterValueFromString("3", "1000 Hz", &value); }},
      {"GetParameterNameOfLength",
       [&] { return effect->GetParameterNameOfLength("3", 3, text, sizeof text); }},
      {"SetParameterNormalizedValue", [&] { return effect->SetParameterNormalizedValue("1", 1.0); }},
      {"GetChunk", [&] { return effect->GetChunk(AAX_FourCC("qvle"), header); }},
      {"SetChunk", [&] { return effect->SetChunk(AAX_FourCC("qvle"), header); }},
  };
  int failedCalls = 0;
  for (const auto& c : calls)
    failedCalls += FailEachAllocationOf(c.name, c.call);
  EXPECT_GT(failedCalls, 5);

  // Memory back, the instance answers as before.
  ASSERT_EQ(effect->GetParameterValueString("3", 1.0, 32, text, sizeof text), AAX_SUCCESS);
  EXPECT_STREQ(text, "4000 Hz");
}

} // namespace
