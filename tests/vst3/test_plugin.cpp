// The VST 3 wrapper through the bundle: buses, parameters, units and programs, set-up and latency,
// processing with automation, host bypass, program changes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <thread>

#include "Noise.h"
#include "TestHost.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace testhost;

namespace
{
constexpr int kNumParams = 37;
constexpr ParamID kBypassId = 65536;
constexpr ParamID kPresetId = 65537;

double ExpNorm(double v, double lo, double hi)
{
  return std::log(v / lo) / std::log(hi / lo);
}

std::vector<double> Slice(const std::vector<double>& v, size_t from, size_t n)
{
  return std::vector<double>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

struct Fixture : ::testing::Test
{
  Plugin plug;
  void SetUp() override { plug.Initialize(); }
};
} // namespace

using Vst3Plugin = Fixture;

TEST_F(Vst3Plugin, BusesAreStereoInWithInactiveSideChainAndStereoOut)
{
  IComponent* c = plug.component;
  ASSERT_EQ(c->getBusCount(kAudio, kInput), 2);
  ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
  BusInfo info;
  ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kMain);
  EXPECT_EQ(info.flags & BusInfo::kDefaultActive, static_cast<uint32>(BusInfo::kDefaultActive));
  ASSERT_EQ(c->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kAux);
  EXPECT_EQ(info.flags & BusInfo::kDefaultActive, 0u);
  ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.busType, kMain);

  SpeakerArrangement arr = 0;
  ASSERT_EQ(plug.processor->getBusArrangement(kInput, 1, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
  SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  SpeakerArrangement mono[2] = {SpeakerArr::kMono, SpeakerArr::kMono};
  EXPECT_EQ(plug.processor->setBusArrangements(stereo, 2, stereo, 1), kResultTrue);
  EXPECT_EQ(plug.processor->setBusArrangements(mono, 1, mono, 1), kResultFalse);
  EXPECT_EQ(c->activateBus(kAudio, kInput, 1, true), kResultTrue);
  EXPECT_EQ(c->activateBus(kAudio, kInput, 1, false), kResultTrue);
}

TEST_F(Vst3Plugin, ParametersInHostOrderWithTheirFlags)
{
  IEditController* ec = plug.controller;
  ASSERT_EQ(ec->getParameterCount(), kNumParams + 2);
  ParameterInfo info;

  ASSERT_EQ(ec->getParameterInfo(0, info), kResultOk);
  EXPECT_EQ(info.id, kPresetId);
  EXPECT_EQ(ToUtf8(info.title), "Preset");
  EXPECT_EQ(ToUtf8(info.units), "");
  EXPECT_EQ(info.stepCount, 8);
  EXPECT_EQ(info.flags, 0x8000);
  EXPECT_EQ(info.defaultNormalizedValue, 0.0);
  EXPECT_EQ(info.unitId, kRootUnitId);

  ASSERT_EQ(ec->getParameterInfo(1, info), kResultOk);
  EXPECT_EQ(info.id, kBypassId);
  EXPECT_EQ(ToUtf8(info.title), "Bypass");
  EXPECT_EQ(info.stepCount, 1);
  EXPECT_EQ(info.flags, 0x10009);
  EXPECT_EQ(info.defaultNormalizedValue, 0.0);
  String128 text;
  ASSERT_EQ(ec->getParamStringByValue(kBypassId, 0.0, text), kResultOk);
  EXPECT_EQ(ToUtf8(text), "off");
  ASSERT_EQ(ec->getParamStringByValue(kBypassId, 1.0, text), kResultOk);
  EXPECT_EQ(ToUtf8(text), "on");

  const std::set<int> notAutomatable = {0, 1, 32, 33};
  const std::set<int> enumerated = {0, 1, 7, 8, 9, 10, 11, 12, 22, 23, 24, 28, 30, 31, 32, 33, 34, 35};
  for (int i = 0; i < kNumParams; ++i)
  {
    ASSERT_EQ(ec->getParameterInfo(2 + i, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(info.unitId, kRootUnitId);
    const bool automatable = !notAutomatable.count(i);
    EXPECT_EQ((info.flags & ParameterInfo::kCanAutomate) != 0, automatable) << "parameter " << i;
    EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, enumerated.count(i) == 1) << "parameter " << i;
    if (!enumerated.count(i))
    {
      EXPECT_EQ(info.stepCount, 0) << "parameter " << i;
    }
    EXPECT_EQ(ec->getParamNormalized(static_cast<ParamID>(i)), info.defaultNormalizedValue)
        << "parameter " << i;
  }

  ASSERT_EQ(ec->getParameterInfo(2 + 0, info), kResultOk);
  EXPECT_EQ(ToUtf8(info.title), "#Bands");
  EXPECT_EQ(info.stepCount, 2);
  ASSERT_EQ(ec->getParameterInfo(2 + 2, info), kResultOk);
  EXPECT_EQ(ToUtf8(info.title), "LMXovr");
  EXPECT_EQ(ToUtf8(info.units), "Hz");
  EXPECT_NEAR(info.defaultNormalizedValue, ExpNorm(300, 80, 4000), 1e-12);
  ASSERT_EQ(ec->getParameterInfo(2 + 3, info), kResultOk);
  EXPECT_NEAR(info.defaultNormalizedValue, ExpNorm(3000, 160, 8000), 1e-12);
  ASSERT_EQ(ec->getParameterInfo(2 + 29, info), kResultOk);
  EXPECT_EQ(ToUtf8(info.title), "B-Mono");
  EXPECT_NEAR(info.defaultNormalizedValue, ExpNorm(90, 20, 325), 1e-12);
  ASSERT_EQ(ec->getParameterInfo(2 + 16, info), kResultOk);
  EXPECT_EQ(ToUtf8(info.units), ": 1");
  EXPECT_EQ(info.defaultNormalizedValue, 1.0);
  for (int i : {4, 5, 6, 13, 14, 15, 25, 26, 27, 36})
  {
    ASSERT_EQ(ec->getParameterInfo(2 + i, info), kResultOk);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5) << "parameter " << i;
  }
  for (int i : {19, 20, 21})
  {
    ASSERT_EQ(ec->getParameterInfo(2 + i, info), kResultOk);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.4) << "parameter " << i;
  }

  ASSERT_EQ(ec->getParamStringByValue(0, 1.0, text), kResultOk);
  EXPECT_EQ(ToUtf8(text), "1-Band");
  ASSERT_EQ(ec->getParamStringByValue(28, 1.0, text), kResultOk);
  EXPECT_EQ(ToUtf8(text), "Bypass");
}

TEST_F(Vst3Plugin, RootUnitAndFactoryPresetsProgramList)
{
  IUnitInfo* ui = plug.unitInfo;
  ASSERT_EQ(ui->getUnitCount(), 1);
  UnitInfo unit;
  ASSERT_EQ(ui->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_EQ(unit.programListId, 65537);
  EXPECT_EQ(ToUtf8(unit.name), "Root");

  // The list the unit names is there under that ID: hosts find the program names through it.
  ASSERT_EQ(ui->getProgramListCount(), 1);
  ProgramListInfo list;
  ASSERT_EQ(ui->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.id, 65537);
  EXPECT_EQ(ToUtf8(list.name), "Factory Presets");
  ASSERT_EQ(list.programCount, 9);
  const char* names[9] = {"Default",    "Safe Track", "2-Band Safe", "3-Band Safe", "Vinyl Prep",
                          "WideNSolid", "Max Wide",   "Soft3Boost",  "ExtSC Mod"};
  for (int i = 0; i < 9; ++i)
  {
    String128 name;
    ASSERT_EQ(ui->getProgramName(unit.programListId, i, name), kResultOk);
    EXPECT_EQ(ToUtf8(name), names[i]);
    EXPECT_EQ(ui->hasProgramPitchNames(unit.programListId, i), kResultFalse);
  }
  String128 name;
  EXPECT_NE(ui->getProgramName(0, 0, name), kResultOk);
}

TEST_F(Vst3Plugin, SetupReportsLatencyThroughTheComponentHandler)
{
  EXPECT_EQ(plug.processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plug.processor->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_EQ(plug.processor->canProcessSampleSize(2), kResultFalse);
  ProcessSetup bad{kRealtime, 2, 512, 44100.0};
  EXPECT_EQ(plug.processor->setupProcessing(bad), kResultFalse);
  EXPECT_EQ(plug.processor->getLatencySamples(), 0u);
  plug.handler.Take();

  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  EXPECT_EQ(plug.processor->getLatencySamples(), 500u);
  auto events = plug.handler.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ComponentHandler::Event::kRestart);
  EXPECT_EQ(static_cast<int>(events[0].value), kLatencyChanged);

  // Same latency: no report. New latency: one.
  plug.Shutdown();
  plug.Initialize();
  plug.handler.Take();
  ProcessSetup s48{kRealtime, kSample64, 512, 48000.0};
  ASSERT_EQ(plug.processor->setupProcessing(s48), kResultOk);
  EXPECT_EQ(plug.processor->getLatencySamples(), 500u);
  EXPECT_TRUE(plug.handler.Take().empty());
  ProcessSetup s96{kRealtime, kSample64, 512, 96000.0};
  ASSERT_EQ(plug.processor->setupProcessing(s96), kResultOk);
  EXPECT_EQ(plug.processor->getLatencySamples(), 1000u);
  EXPECT_EQ(plug.handler.Take().size(), 1u);
  ProcessSetup s192{kRealtime, kSample32, 512, 192000.0};
  ASSERT_EQ(plug.processor->setupProcessing(s192), kResultOk);
  EXPECT_EQ(plug.processor->getLatencySamples(), 2000u);
}

TEST_F(Vst3Plugin, EditorViewIsX11OnlyAndProcessContextRequirements)
{
  EXPECT_EQ(plug.controller->createView("preview"), nullptr);
  IPlugView* view = plug.controller->createView(ViewType::kEditor);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), kPlatformTypeHWND), kResultFalse);
  // Without a plug frame there is no run loop to drive the editor: the view refuses to open.
  EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), kPlatformTypeX11EmbedWindowID), kResultFalse);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 1010);
  EXPECT_EQ(size.getHeight(), 440);
  ViewRect wanted(0, 0, 3000, 440); // too wide for its height: the aspect ratio is kept
  ASSERT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
  EXPECT_EQ(wanted.getWidth(), 1010);
  EXPECT_EQ(wanted.getHeight(), 440);
  view->release();

  IProcessContextRequirements* req = nullptr;
  ASSERT_EQ(plug.component->queryInterface(IProcessContextRequirements::iid, reinterpret_cast<void**>(&req)),
            kResultOk);
  EXPECT_EQ(req->getProcessContextRequirements(), 0u);
  req->release();
  IConnectionPoint* cp = nullptr;
  EXPECT_EQ(plug.component->queryInterface(IConnectionPoint::iid, reinterpret_cast<void**>(&cp)),
            kNoInterface);
}

TEST_F(Vst3Plugin, ProcessesAudioWithTheReportedLatency)
{
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  const auto in = Noise(4096, 1);
  std::vector<double> outL, outR, allL;
  for (size_t b = 0; b < 8; ++b)
  {
    plug.Process(Slice(in, b * 512, 512), Slice(in, b * 512, 512), outL, outR);
    allL.insert(allL.end(), outL.begin(), outL.end());
  }
  // Silent for the latency, then a signal.
  for (size_t s = 0; s < 500; ++s)
    ASSERT_EQ(allL[s], 0.0) << s;
  double energy = 0;
  for (size_t s = 500; s < allL.size(); ++s)
    energy += allL[s] * allL[s];
  EXPECT_GT(energy, 1.0);
}

TEST_F(Vst3Plugin, AutomationStoresTheLastPointAndIgnoresPresetPoints)
{
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  const auto in = Noise(256, 2);
  std::vector<double> outL, outR;
  ParameterChanges changes;
  changes.Add(4, 0.25, 0);        // L-Width 50 %
  changes.Add(4, 0.75, 100);      // last point: 150 %
  changes.Add(kPresetId, 1.0, 0); // ignored in processing
  plug.Process(in, in, outL, outR, &changes);
  const auto state = plug.GetState();
  EXPECT_DOUBLE_EQ(ReadDouble(state, 4 * 8), 150.0);
  EXPECT_DOUBLE_EQ(ReadDouble(state, 0), 0.0); // no preset recalled ("ExtSC Mod" would be 1-Band)
  // Host automation runs no host edit.
  for (const auto& e : plug.handler.Take())
    EXPECT_EQ(e.kind, ComponentHandler::Event::kRestart);
}

TEST_F(Vst3Plugin, SendsOnTheAudioThreadGoToOutputChangesNotToTheHostEditCalls)
{
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  plug.handler.Take();
  const auto in = Noise(256, 3);
  std::vector<double> outL, outR;
  // Three bands: "LMXovr" automated to 2000 Hz pushes "MHXovr" to 4000 Hz through a send.
  ParameterChanges changes, outChanges;
  changes.Add(2, ExpNorm(2000, 80, 4000), 17);
  plug.Process(in, in, outL, outR, &changes, &outChanges);
  double sent = -1;
  ASSERT_TRUE(outChanges.LastValue(3, sent));
  EXPECT_NEAR(sent, ExpNorm(4000, 160, 8000), 1e-12);
  EXPECT_TRUE(plug.handler.Take().empty()); // no begin/perform/end from the audio thread
  // The controller side has the value once it is asked.
  EXPECT_NEAR(plug.controller->getParamNormalized(3), ExpNorm(4000, 160, 8000), 1e-12);
  EXPECT_DOUBLE_EQ(ReadDouble(plug.GetState(), 3 * 8), 4000.0);

  // Without output parameter changes from the host the value still reaches the controller side.
  ParameterChanges changes2;
  changes2.Add(2, ExpNorm(3000, 80, 4000), 0);
  plug.Process(in, in, outL, outR, &changes2, nullptr);
  EXPECT_NEAR(plug.controller->getParamNormalized(3), ExpNorm(6000, 160, 8000), 1e-12);
}

TEST_F(Vst3Plugin, SendsFromTheHostThreadAreBeginPerformEnd)
{
  // A restored state of three bands whose "MHXovr" is below twice "LMXovr" is repaired on this thread: the
  // "LMXovr" reaction sends "MHXovr" 4000 Hz.
  auto state = plug.GetState();
  WriteDouble(state, 2 * 8, 2000.0);
  plug.handler.Take();
  ASSERT_EQ(plug.SetState(state), kResultOk);
  auto events = plug.handler.Take();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, ComponentHandler::Event::kBegin);
  EXPECT_EQ(events[0].id, 3u);
  EXPECT_EQ(events[1].kind, ComponentHandler::Event::kPerform);
  EXPECT_EQ(events[1].id, 3u);
  EXPECT_NEAR(events[1].value, ExpNorm(4000, 160, 8000), 1e-12);
  EXPECT_EQ(events[2].kind, ComponentHandler::Event::kEnd);
  EXPECT_EQ(events[2].id, 3u);
  EXPECT_NEAR(plug.controller->getParamNormalized(3), ExpNorm(4000, 160, 8000), 1e-12);
}

TEST_F(Vst3Plugin, AutomationOfSeveralParametersInOneBlockIsTakenInTheOrderItArrives)
{
  // Three bands at 300 / 3000 Hz. Each change is stored and reacted to before the next: a reaction that moves
  // a parameter which the host changes later in the block is overruled by the host, and the host is told only
  // what the plug-in itself set last.
  const struct
  {
    const char* name;
    ParamID first, second;
    double firstHz, secondHz;
    double lmHz, mhHz; // at the end
    bool mhTold;       // the host is told "MHXovr"
  } cases[] = {
      {"LMXovr 2000 then MHXovr 8000", 2, 3, 2000, 8000, 2000, 8000, false},
      {"MHXovr 1000 then LMXovr 2000", 3, 2, 1000, 2000, 2000, 4000, true},
  };
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  const auto in = Noise(256, 6);
  std::vector<double> outL, outR;
  const auto defaults = plug.GetState();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(plug.SetState(defaults), kResultOk);
    ParameterChanges restored; // the restored values, told the host with the next block
    plug.Process(in, in, outL, outR, nullptr, &restored);
    plug.handler.Take();
    auto norm = [](ParamID id, double hz)
    { return id == 2 ? ExpNorm(hz, 80, 4000) : ExpNorm(hz, 160, 8000); };
    ParameterChanges changes, outChanges;
    changes.Add(c.first, norm(c.first, c.firstHz), 10);
    changes.Add(c.second, norm(c.second, c.secondHz), 20);
    plug.Process(in, in, outL, outR, &changes, &outChanges);
    const auto state = plug.GetState();
    EXPECT_NEAR(ReadDouble(state, 2 * 8), c.lmHz, 1e-9);
    EXPECT_NEAR(ReadDouble(state, 3 * 8), c.mhHz, 1e-9);
    double told = -1;
    EXPECT_EQ(outChanges.LastValue(3, told), c.mhTold);
    if (c.mhTold)
    {
      EXPECT_NEAR(told, norm(3, c.mhHz), 1e-12);
    }
    EXPECT_EQ(outChanges.getParameterCount(), c.mhTold ? 1 : 0);
    EXPECT_NEAR(plug.controller->getParamNormalized(3), norm(3, c.mhHz), 1e-12); // the processor's value
    EXPECT_TRUE(plug.handler.Take().empty());
  }
}

TEST_F(Vst3Plugin, ControllerSideChangeStoresTheValueWithoutTheProcessorReaction)
{
  // "LMXovr" to 2000 Hz on the controller side: stored, but the three-band rule (a processor reaction) does
  // not run, so "MHXovr" stays at 3000 Hz.
  ASSERT_EQ(plug.controller->setParamNormalized(2, ExpNorm(2000, 80, 4000)), kResultOk);
  EXPECT_NEAR(plug.controller->getParamNormalized(2), ExpNorm(2000, 80, 4000), 1e-12);
  const auto state = plug.GetState();
  EXPECT_NEAR(ReadDouble(state, 16), 2000.0, 1e-9);
  EXPECT_DOUBLE_EQ(ReadDouble(state, 24), 3000.0);
  EXPECT_TRUE(plug.handler.Take().empty());
}

TEST_F(Vst3Plugin, ProgramChangeRecallsPresets)
{
  IEditController* ec = plug.controller;
  // 1.0: preset 8 "ExtSC Mod".
  ASSERT_EQ(ec->setParamNormalized(kPresetId, 1.0), kResultOk);
  auto state = plug.GetState();
  EXPECT_EQ(ReadDouble(state, 0), 2.0);                           // 1-Band
  EXPECT_EQ(ReadDouble(state, 16 * 8), 1.7000000476837158203125); // L-Ratio
  EXPECT_EQ(ReadDouble(state, 19 * 8), 4.69999980926513671875);   // L-Offset
  EXPECT_EQ(ReadDouble(state, 25 * 8), -2.0);                     // L-Trim
  EXPECT_EQ(ReadDouble(state, 33 * 8), 1.0);                      // ExtSC
  EXPECT_EQ(ec->getParamNormalized(0), 1.0);
  EXPECT_EQ(ec->getParamNormalized(33), 1.0);
  EXPECT_DOUBLE_EQ(ec->getParamNormalized(25), 1.0 / 6.0);
  String128 text;
  ASSERT_EQ(ec->getParamStringByValue(16, ec->getParamNormalized(16), text), kResultOk);
  EXPECT_EQ(ToUtf8(text), "1.70");

  // 0.5: preset 4 "Vinyl Prep".
  ASSERT_EQ(ec->setParamNormalized(kPresetId, 0.5), kResultOk);
  state = plug.GetState();
  EXPECT_EQ(ReadDouble(state, 0), 0.0);
  EXPECT_EQ(ReadDouble(state, 8), 1.0); // Relative
  EXPECT_EQ(ReadDouble(state, 16), 130.0);
  EXPECT_EQ(ReadDouble(state, 24), 3200.0);
  EXPECT_EQ(ReadDouble(state, 32), 50.0);
  EXPECT_EQ(ReadDouble(state, 40), 150.0);
  EXPECT_EQ(ReadDouble(state, 29 * 8), 300.0);

  // 0: "Default" restores every default.
  ASSERT_EQ(ec->setParamNormalized(kPresetId, 0.0), kResultOk);
  for (int i = 0; i < kNumParams; ++i)
  {
    ParameterInfo info;
    ASSERT_EQ(ec->getParameterInfo(2 + i, info), kResultOk);
    EXPECT_EQ(ec->getParamNormalized(static_cast<ParamID>(i)), info.defaultNormalizedValue)
        << "parameter " << i;
  }
  state = plug.GetState();
  EXPECT_EQ(ReadDouble(state, 16), 300.0);
  EXPECT_EQ(ReadDouble(state, 24), 3000.0);
  EXPECT_EQ(ec->getParamNormalized(kPresetId), 0.0);
}

TEST_F(Vst3Plugin, ProgramChangeShowsThePresetNameAndReadsItBack)
{
  IEditController* ec = plug.controller;
  const char* names[] = {"Default",    "Safe Track", "2-Band Safe", "3-Band Safe", "Vinyl Prep",
                         "WideNSolid", "Max Wide",   "Soft3Boost",  "ExtSC Mod"};
  const auto toTChar = [](const std::string& text)
  {
    std::vector<TChar> wide(text.begin(), text.end());
    wide.push_back(0);
    return wide;
  };
  for (int i = 0; i < 9; ++i)
  {
    String128 text;
    ASSERT_EQ(ec->getParamStringByValue(kPresetId, i / 8.0, text), kResultTrue);
    EXPECT_EQ(ToUtf8(text), names[i]);
    ParamValue value = -1.0;
    ASSERT_EQ(ec->getParamValueByString(kPresetId, toTChar(names[i]).data(), value), kResultTrue) << names[i];
    EXPECT_EQ(value, i / 8.0);
  }
  // A number is a normalised value, limited to 0..1; any other text is refused.
  const struct
  {
    const char* text;
    double value; // -1: refused
  } typed[] = {{"0.625", 0.625}, {"2", 1.0},  {"-1", 0.0}, {"150%", -1}, {"1e309", -1},
               {"nan", -1},      {"inf", -1}, {"", -1},    {"Max", -1}};
  for (const auto& t : typed)
  {
    ParamValue value = -1.0;
    EXPECT_EQ(ec->getParamValueByString(kPresetId, toTChar(t.text).data(), value),
              t.value < 0 ? kResultFalse : kResultTrue)
        << t.text;
    EXPECT_EQ(value, t.value) << t.text;
  }
}

TEST_F(Vst3Plugin, ParameterTextWithoutANumberIsRefused)
{
  IEditController* ec = plug.controller;
  const auto toTChar = [](const std::string& text)
  {
    std::vector<TChar> wide(text.begin(), text.end());
    wide.push_back(0);
    return wide;
  };
  const struct
  {
    ParamID id;
    const char* text;
    double value; // -1: refused
  } typed[] = {{13, "abc", -1},
               {13, "", -1},
               {13, "0,25", 0.25},
               {13, "0.75", 0.75},
               {2, "2 kHz", ExpNorm(2000, 80, 4000)},
               {2, "300 Hz", ExpNorm(300, 80, 4000)},
               // "#Bands": a number names the item that begins with it.
               {0, "1", 1.0},
               {0, "3", 0.0},
               {0, "4", -1},
               {0, "2-Bands", 0.5}};
  for (const auto& t : typed)
  {
    ParamValue value = -1.0;
    EXPECT_EQ(ec->getParamValueByString(t.id, toTChar(t.text).data(), value),
              t.value < 0 ? kResultFalse : kResultTrue)
        << t.text;
    EXPECT_NEAR(value, t.value, 1e-12) << t.text;
  }
}

TEST_F(Vst3Plugin, ProgramChangeCallsNoHostInterfaceAndTheNextBlockReportsTheValues)
{
  // Hosts set the program change holding a lock that their restart handler takes again (Ardour): the recall
  // must not call the host back. The host learns the new values from the next block's output parameter
  // changes, once.
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  plug.handler.Take();
  const auto in = Noise(256, 5);
  std::vector<double> outL, outR;
  for (int preset : {4, 8, 6, 1, 7, 0, 2, 3, 5})
  {
    SCOPED_TRACE(preset);
    ASSERT_EQ(plug.controller->setParamNormalized(kPresetId, preset / 8.0), kResultOk);
    EXPECT_TRUE(plug.handler.Take().empty());

    ParameterChanges reported, after;
    plug.Process(in, in, outL, outR, nullptr, &reported);
    EXPECT_EQ(reported.getParameterCount(), kNumParams);
    for (int i = 0; i < kNumParams; ++i)
    {
      double value = -1;
      ASSERT_TRUE(reported.LastValue(static_cast<ParamID>(i), value)) << "parameter " << i;
      EXPECT_EQ(value, plug.controller->getParamNormalized(static_cast<ParamID>(i))) << "parameter " << i;
    }
    plug.Process(in, in, outL, outR, nullptr, &after);
    EXPECT_EQ(after.getParameterCount(), 0);
    EXPECT_TRUE(plug.handler.Take().empty());
  }
  // "Vinyl Prep" as reported: L-Width 50 %, M-Width 150 %.
  ASSERT_EQ(plug.controller->setParamNormalized(kPresetId, 0.5), kResultOk);
  ParameterChanges reported;
  plug.Process(in, in, outL, outR, nullptr, &reported);
  double lWidth = -1, mWidth = -1;
  ASSERT_TRUE(reported.LastValue(4, lWidth));
  ASSERT_TRUE(reported.LastValue(5, mWidth));
  EXPECT_EQ(lWidth, 0.25);
  EXPECT_EQ(mWidth, 0.75);

  // A block without output parameter changes keeps the report for the next block that has them.
  ASSERT_EQ(plug.controller->setParamNormalized(kPresetId, 0.75), kResultOk);
  plug.Process(in, in, outL, outR, nullptr, nullptr);
  ParameterChanges later;
  plug.Process(in, in, outL, outR, nullptr, &later);
  ASSERT_TRUE(later.LastValue(5, mWidth));
  EXPECT_EQ(mWidth, plug.controller->getParamNormalized(5));
}

namespace
{
// The host bypass against a run that is never bypassed: on for blocks 3 and 4 and for block 8, each time from
// the block's first sample; blocks of 384 frames (one bypassed block is shorter than the latency) and of 2500
// (longer than the platform's buffers for the dropped output). While it is on, the output is the input
// delayed by the latency from the first sample; once it is off again, the output is bit for bit that of the
// run never bypassed, since the engine ran on.
void CheckHostBypassSwitching(int32 sampleSize, size_t blockSize)
{
  constexpr size_t blockSizes = 12, kLatency = 500;
  struct Switch
  {
    size_t block;
    bool on;
  };
  constexpr Switch kSwitches[] = {{3, true}, {5, false}, {8, true}, {9, false}};
  auto inL = Noise(blockSize * blockSizes, 8), inR = Noise(blockSize * blockSizes, 9);
  if (sampleSize == kSample32)
    for (auto* channel : {&inL, &inR})
      for (auto& x : *channel)
        x = static_cast<float>(x);

  Plugin plain, switched;
  for (Plugin* plug : {&plain, &switched})
  {
    plug->Initialize();
    ASSERT_EQ(plug->Setup(44100.0, static_cast<int>(blockSize), sampleSize), kResultOk);
  }
  std::vector<double> plainL, plainR, outL, outR;
  bool bypassed = false;
  for (size_t b = 0; b < blockSizes; ++b)
  {
    // Settings that keep the limiters working, so that any state the switches lost would show.
    ParameterChanges settings, changes;
    for (ParameterChanges* first : {&settings, &changes})
      if (b == 0)
      {
        first->Add(4, 0.9);  // L-Width 180 %
        first->Add(32, 1.0); // Advanced
        first->Add(20, 0.8); // M-Offset
      }
    for (const Switch& change : kSwitches)
      if (change.block == b)
      {
        bypassed = change.on;
        changes.Add(kBypassId, bypassed ? 1.0 : 0.0);
      }
    const auto l = Slice(inL, b * blockSize, blockSize), r = Slice(inR, b * blockSize, blockSize);
    plain.Process(l, r, plainL, plainR, &settings);
    switched.Process(l, r, outL, outR, &changes);
    for (size_t s = 0; s < blockSize; ++s)
    {
      const size_t at = b * blockSize + s;
      if (bypassed)
      {
        ASSERT_EQ(outL[s], inL[at - kLatency]) << blockSize << "-frame block " << b << ", sample " << s;
        ASSERT_EQ(outR[s], inR[at - kLatency]) << blockSize << "-frame block " << b << ", sample " << s;
      }
      else
      {
        ASSERT_EQ(std::bit_cast<uint64_t>(outL[s]), std::bit_cast<uint64_t>(plainL[s]))
            << blockSize << "-frame block " << b << ", sample " << s;
        ASSERT_EQ(std::bit_cast<uint64_t>(outR[s]), std::bit_cast<uint64_t>(plainR[s]))
            << blockSize << "-frame block " << b << ", sample " << s;
      }
    }
    EXPECT_EQ(switched.GetState().at(296), bypassed ? 1 : 0) << "block " << b;
  }
}
} // namespace

TEST(Vst3HostBypass, SwitchesAgainstARunNeverBypassedIn64Bit)
{
  for (const size_t block : {size_t{384}, size_t{2500}})
    CheckHostBypassSwitching(kSample64, block);
}

TEST(Vst3HostBypass, SwitchesAgainstARunNeverBypassedIn32Bit)
{
  for (const size_t block : {size_t{384}, size_t{2500}})
    CheckHostBypassSwitching(kSample32, block);
}

TEST(Vst3SideChain, ExternalSideChainReadsTheAuxBusOnlyWhileItIsActive)
{
  // "ExtSC Mod" with the side-chain bus inactive and active, a loud side chain: the outputs differ only when
  // the bus is active (the inactive bus counts as not connected).
  auto run = [](bool activate, bool feedSideChain)
  {
    Plugin plug;
    plug.Initialize();
    if (activate) plug.component->activateBus(kAudio, kInput, 1, true);
    plug.controller->setParamNormalized(kPresetId, 1.0);
    plug.Setup(44100.0);
    auto in = Noise(4096, 11, 0.3);
    auto sc = Noise(4096, 12, 0.9);
    std::vector<double> outL, outR, all;
    for (size_t b = 0; b < 8; ++b)
    {
      auto scL = Slice(sc, b * 512, 512);
      auto scR = Slice(sc, b * 512, 512);
      for (auto& x : scR)
        x = -x; // all side, no mid
      plug.Process(Slice(in, b * 512, 512), Slice(in, b * 512, 512), outL, outR, nullptr, nullptr,
                   feedSideChain ? &scL : nullptr, feedSideChain ? &scR : nullptr);
      all.insert(all.end(), outL.begin(), outL.end());
    }
    return all;
  };
  const auto inactiveFed = run(false, true);
  const auto inactiveSilent = run(false, false);
  EXPECT_EQ(inactiveFed, inactiveSilent);
  const auto activeFed = run(true, true);
  const auto activeSilent = run(true, false);
  EXPECT_NE(activeFed, activeSilent);
  EXPECT_NE(activeFed, inactiveFed);
}
