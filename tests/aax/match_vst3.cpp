// Compares the AAX build's rendering of the scenario (written by the Windows test host under Wine) with the
// VST 3 build's rendering of the same input and settings, made here through the VST 3 bundle. The two C
// libraries differ in their last bits, so the outputs agree within a small tolerance, not exactly.
//
//   quorvale_aax_match <folder with aax-<rate>.f32>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "RenderScenario.h"
#include "TestHost.h"

namespace
{
// Largest difference allowed between the two builds' output samples (about -100 dBFS).
constexpr double kTolerance = 1e-5;

bool ReadRaw(const std::string& path, std::vector<float>& left, std::vector<float>& right)
{
  std::ifstream file(path, std::ios::binary);
  left.resize(aaxtest::kScenarioFrames);
  right.resize(aaxtest::kScenarioFrames);
  const auto bytes = static_cast<std::streamsize>(left.size() * sizeof(float));
  file.read(reinterpret_cast<char*>(left.data()), bytes);
  file.read(reinterpret_cast<char*>(right.data()), bytes);
  return file.gcount() == bytes;
}

/** The VST 3 build at a rate: the settings as host automation with the first block. */
void RenderVST3(float rate, const std::vector<float>& inL, const std::vector<float>& inR,
                std::vector<double>& outL, std::vector<double>& outR)
{
  testhost::Plugin plugin;
  plugin.Initialize();
  plugin.Setup(rate, aaxtest::kScenarioBlock, Steinberg::Vst::kSample64);
  outL.clear();
  outR.clear();
  for (int start = 0; start < aaxtest::kScenarioFrames; start += aaxtest::kScenarioBlock)
  {
    const int n = std::min(aaxtest::kScenarioBlock, aaxtest::kScenarioFrames - start);
    std::vector<double> blockL(inL.begin() + start, inL.begin() + start + n);
    std::vector<double> blockR(inR.begin() + start, inR.begin() + start + n);
    std::vector<double> resultL, resultR;
    testhost::ParameterChanges changes;
    if (start == 0)
      for (const aaxtest::ParamSetting& s : aaxtest::ScenarioSettings())
        changes.Add(static_cast<Steinberg::Vst::ParamID>(s.paramIdx), s.normalized);
    plugin.Process(blockL, blockR, resultL, resultR, &changes);
    outL.insert(outL.end(), resultL.begin(), resultL.end());
    outR.insert(outR.end(), resultR.begin(), resultR.end());
  }
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::printf("usage: %s <folder with aax-<rate>.f32>\n", argv[0]);
    return 2;
  }
  std::vector<float> inL, inR;
  aaxtest::ScenarioInput(inL, inR);
  bool ok = true;
  for (const float rate : aaxtest::kScenarioRates)
  {
    const std::string tag = std::to_string(static_cast<int>(rate));
    std::vector<float> aaxL, aaxR;
    if (!ReadRaw(std::string(argv[1]) + "/aax-" + tag + ".f32", aaxL, aaxR))
    {
      std::printf("%s Hz: no AAX rendering found\n", tag.c_str());
      ok = false;
      continue;
    }
    std::vector<double> vstL, vstR;
    RenderVST3(rate, inL, inR, vstL, vstR);
    // The AAX output is single precision: compare with the VST 3 output as is and rounded the same way.
    double largest = 0.0, largestRounded = 0.0, peak = 0.0;
    for (size_t s = 0; s < aaxL.size(); ++s)
    {
      largest = std::max({largest, std::fabs(aaxL[s] - vstL[s]), std::fabs(aaxR[s] - vstR[s])});
      largestRounded =
          std::max({largestRounded, static_cast<double>(std::fabs(aaxL[s] - static_cast<float>(vstL[s]))),
                    static_cast<double>(std::fabs(aaxR[s] - static_cast<float>(vstR[s])))});
      peak = std::max({peak, std::fabs(vstL[s]), std::fabs(vstR[s])});
    }
    std::printf(
        "%s Hz: largest difference %.3g, %.3g with the VST 3 output rounded to float (output peak %.3g)\n",
        tag.c_str(), largest, largestRounded, peak);
    ok = ok && largest <= kTolerance && peak > 0.1;
  }
  return ok ? 0 : 1;
}
