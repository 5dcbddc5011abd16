// Drives one effect instance's render callback as a host does: the instance fills its private data once,
// then each block passes a render record through the registered callback.
#pragma once

#include <vector>

#include "AAX_HostInterfaces.h"

namespace aaxtest
{

class RenderDriver
{
public:
  RenderDriver(AAX_IEffectParameters& effect, AAX_CProcessProc proc) : mProc(proc)
  {
    mAttached =
        effect.ResetFieldData(kAAX_FieldPrivateData, &mPrivateData, sizeof mPrivateData) == AAX_SUCCESS;
  }

  bool Attached() const { return mAttached && mPrivateData; }

  /** One block: stereo in, stereo out of the same length. */
  void Render(const float* inL, const float* inR, float* outL, float* outR, int nFrames)
  {
    float* inputs[2] = {const_cast<float*>(inL), const_cast<float*>(inR)};
    float* outputs[2] = {outL, outR};
    int32_t numSamples = nFrames;
    AAX_SIPlugRenderInfo info{inputs,  outputs, &numSamples, nullptr,      nullptr,
                              nullptr, nullptr, nullptr,     &mPrivateData};
    AAX_SIPlugRenderInfo* const instances[1] = {&info};
    mProc(instances, instances + 1);
  }

  /** A whole signal in blocks of blockSize. */
  void RenderInBlocks(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
                      std::vector<float>& outR, int blockSize)
  {
    const int total = static_cast<int>(inL.size());
    outL.assign(inL.size(), 0.f);
    outR.assign(inR.size(), 0.f);
    for (int start = 0; start < total; start += blockSize)
    {
      const int n = total - start < blockSize ? total - start : blockSize;
      Render(&inL[start], &inR[start], &outL[start], &outR[start], n);
    }
  }

private:
  AAX_CProcessProc mProc;
  AAX_IRenderTarget* mPrivateData = nullptr;
  bool mAttached = false;
};

} // namespace aaxtest
