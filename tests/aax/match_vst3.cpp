// Compares the AAX build's rendering of the scenario (written by the Windows test host under Wine) with the
// VST 3 build's rendering of the same input and settings, made here through the VST 3 bundle. The two C
// libraries differ in their last bits, so the outputs agree within a small tolerance, not exactly.
// Compares too what the AAX host read of the parameters (aax-parameters.txt) with what a VST 3 host reads of
// the same 37: names, steps, automation, defaults, display texts with units, and the values of those texts.
//
//   quorvale_aax_match <folder with aax-<rate>.f32 and aax-parameters.txt>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RenderScenario.h"
#include "TestHost.h"
#include "pluginterfaces/base/ustring.h"

namespace
{
// Largest difference allowed between the two builds' output samples (about -100 dBFS).
constexpr double kTolerance = 1e-5;
// The plug-in's own parameters, VST 3 identifiers 0 to 36, AAX identifiers "1" to "37".
constexpr int kPluginParams = 37;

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
std::vector<std::string> SplitTabs(const std::string& line)
{
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t'))
    fields.push_back(field);
  return fields;
}

/** Every line of the AAX table agrees with the VST 3 controller; false, with the differences printed, when
 * one does not or the table is not complete. */
bool ParametersMatchVST3(const std::string& tablePath)
{
  using namespace Steinberg::Vst;
  std::ifstream table(tablePath);
  if (!table)
  {
    std::printf("no AAX parameter table found\n");
    return false;
  }
  testhost::Plugin plugin;
  plugin.Initialize();
  IEditController& controller = *plugin.controller;
  std::map<ParamID, ParameterInfo> infos;
  for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
  {
    ParameterInfo info{};
    if (controller.getParameterInfo(i, info) == Steinberg::kResultOk) infos[info.id] = info;
  }

  bool ok = true;
  const auto fail = [&ok](const std::string& what)
  {
    ok = false;
    std::printf("parameters differ: %s\n", what.c_str());
  };
  int params = 0, texts = 0;
  bool masterBypass = false;
  for (std::string line; std::getline(table, line);)
  {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 5) continue;
    if (f[1] == "MasterBypassID")
    {
      masterBypass = masterBypass || f[0] == "param";
      continue; // the AAX wrapper's own; the Windows host checks it
    }
    const ParamID id = static_cast<ParamID>(std::stoi(f[1]) - 1);
    const auto found = infos.find(id);
    if (found == infos.end() || id >= static_cast<ParamID>(kPluginParams))
    {
      fail("AAX parameter " + f[1] + " has no VST 3 parameter " + std::to_string(id));
      continue;
    }
    const ParameterInfo& info = found->second;
    const std::string units = testhost::ToUtf8(info.units);
    if (f[0] == "param" && f.size() == 6)
    {
      ++params;
      const int steps = info.stepCount > 0 ? info.stepCount + 1 : 0;
      const bool automatable = (info.flags & ParameterInfo::kCanAutomate) != 0;
      if (f[2] != testhost::ToUtf8(info.title)) fail(f[1] + " name " + f[2]);
      if (std::stoi(f[3]) != steps) fail(f[1] + " steps " + f[3] + ", VST 3 " + std::to_string(steps));
      if ((std::stoi(f[4]) == 1) != automatable) fail(f[1] + " automatable " + f[4]);
      if (std::fabs(std::stod(f[5]) - info.defaultNormalizedValue) > 1e-12) fail(f[1] + " default " + f[5]);
    }
    else if (f[0] == "text")
    {
      ++texts;
      const double normalized = std::stod(f[2]);
      String128 vstText{};
      controller.getParamStringByValue(id, normalized, vstText);
      const std::string expected = testhost::ToUtf8(vstText) + (units.empty() ? "" : " " + units);
      if (f[3] != expected) fail(f[1] + " at " + f[2] + ": AAX '" + f[3] + "', VST 3 '" + expected + "'");
      String128 typed{};
      Steinberg::UString(typed, 128).fromAscii(f[3].c_str());
      ParamValue vstValue = -1.0;
      controller.getParamValueByString(id, typed, vstValue);
      if (std::fabs(std::stod(f[4]) - vstValue) > 1e-12)
        fail(f[1] + " '" + f[3] + "' reads as " + f[4] + ", VST 3 " + std::to_string(vstValue));
    }
  }
  std::printf("parameters: %d, and %d value texts, compared with the VST 3 host's\n", params, texts);
  if (params != kPluginParams || !masterBypass)
    fail("the table lists " + std::to_string(params) + " of 37 and " + (masterBypass ? "" : "no ") +
         "Master Bypass");
  return ok;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::printf("usage: %s <folder with aax-<rate>.f32 and aax-parameters.txt>\n", argv[0]);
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
  ok = ParametersMatchVST3(std::string(argv[1]) + "/aax-parameters.txt") && ok;
  return ok ? 0 : 1;
}
