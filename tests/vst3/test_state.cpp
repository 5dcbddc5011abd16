// Persisted state through the bundle: the state stream, its restore and the host bypass in it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Noise.h"
#include "TestHost.h"

using namespace testhost;

namespace
{
constexpr ParamID kBypassId = 65536;

struct Fixture : ::testing::Test
{
  Plugin plug;
  void SetUp() override { plug.Initialize(); }
};

const double kDefaults[37] = {0, 0, 300, 3000, 100, 100, 100, 0, 0, 0, 0,  0, 0, 0.5, 0.5, 0.5, 10, 10, 10,
                              0, 0, 0,   0,    0,   0,   0,   0, 0, 0, 90, 0, 0, 0,   0,   0,   0,  0};
} // namespace

using Vst3State = Fixture;

TEST_F(Vst3State, DefaultStateIs296BytesOfValuesAndTheFlag)
{
  const auto state = plug.GetState();
  ASSERT_EQ(state.size(), 300u);
  const std::vector<uint8_t> lm(state.begin() + 16, state.begin() + 24);
  const std::vector<uint8_t> mh(state.begin() + 24, state.begin() + 32);
  EXPECT_EQ(lm, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x72, 0x40}));
  EXPECT_EQ(mh, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0xA7, 0x40}));
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + 296, state.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
  for (int i = 0; i < 37; ++i)
    EXPECT_EQ(ReadDouble(state, static_cast<size_t>(i) * 8), kDefaults[i]) << i;
}

TEST_F(Vst3State, TheFlagIsOneWhileTheHostBypassIsOn)
{
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  std::vector<double> in(64, 0.0), outL, outR;
  ParameterChanges on;
  on.Add(kBypassId, 1.0);
  plug.Process(in, in, outL, outR, &on);
  auto state = plug.GetState();
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + 296, state.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
  ParameterChanges off;
  off.Add(kBypassId, 0.4);
  plug.Process(in, in, outL, outR, &off);
  state = plug.GetState();
  EXPECT_EQ(std::vector<uint8_t>(state.begin() + 296, state.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(Vst3State, StepsAreRoundedAndValuesClamped)
{
  auto state = plug.GetState();
  WriteDouble(state, 0, 1.6);       // "#Bands" -> item 2
  WriteDouble(state, 16, 10.0);     // "LMXovr" -> 80
  WriteDouble(state, 36 * 8, 99.0); // "IO Trim" -> 5
  ASSERT_EQ(plug.SetState(state), kResultOk);
  const auto back = plug.GetState();
  EXPECT_EQ(ReadDouble(back, 0), 2.0);
  EXPECT_EQ(ReadDouble(back, 16), 80.0);
  EXPECT_EQ(ReadDouble(back, 36 * 8), 5.0);
  EXPECT_EQ(plug.controller->getParamNormalized(0), 1.0);
  String128 text;
  ASSERT_EQ(plug.controller->getParamStringByValue(0, plug.controller->getParamNormalized(0), text),
            kResultOk);
  EXPECT_EQ(ToUtf8(text), "1-Band");
  EXPECT_EQ(plug.controller->getParamNormalized(2), 0.0);
  EXPECT_EQ(plug.controller->getParamNormalized(36), 1.0);
}

namespace
{
using Values = std::vector<std::pair<int, double>>; // parameter index, plain value

std::vector<uint8_t> StateWith(std::vector<uint8_t> state, const Values& values)
{
  for (const auto& [index, value] : values)
    WriteDouble(state, static_cast<size_t>(index) * 8, value);
  return state;
}

/** What a restore or recall left: the state, the edits the host was told, and the output that follows. */
struct Outcome
{
  std::vector<uint8_t> state;
  std::vector<std::pair<ParamID, double>> edits;
  std::vector<double> out;
};

/** An instance set up at 44.1 kHz; unless fresh, first restored to a state of its own (two bands at 4000 /
 * 160 Hz, "Relative", "Advanced" and "H-Solo" on, other widths) and run for a while. */
std::unique_ptr<Plugin> Start(bool fresh)
{
  auto plug = std::make_unique<Plugin>();
  plug->Initialize();
  if (plug->Setup(44100.0) != kResultOk) throw std::runtime_error("set-up failed");
  if (fresh) return plug;
  const auto other =
      StateWith(plug->GetState(),
                {{0, 1}, {1, 1}, {2, 4000}, {3, 160}, {4, 30}, {6, 170}, {24, 1}, {32, 1}, {13, 0.9}});
  if (plug->SetState(other) != kResultOk) throw std::runtime_error("restore failed");
  const auto in = Noise(2048, 8);
  std::vector<double> outL, outR;
  plug->Process(in, in, outL, outR);
  return plug;
}

Outcome Finish(Plugin& plug)
{
  Outcome outcome;
  outcome.state = plug.GetState();
  for (const auto& e : plug.handler.Take())
    if (e.kind == ComponentHandler::Event::kPerform) outcome.edits.emplace_back(e.id, e.value);
  const auto in = Noise(2048, 9);
  std::vector<double> outL, outR;
  for (size_t b = 0; b < 4; ++b)
  {
    std::vector<double> block(in.begin() + static_cast<long>(b * 512),
                              in.begin() + static_cast<long>((b + 1) * 512));
    plug.Process(block, block, outL, outR);
    outcome.out.insert(outcome.out.end(), outL.begin(), outL.end());
    outcome.out.insert(outcome.out.end(), outR.begin(), outR.end());
  }
  return outcome;
}
} // namespace

TEST(Vst3StateRestore, EveryStoredSetThePlugInCanHoldComesBackAsStored)
{
  // Whatever the instance held before: a fresh one, or one in another state. Only three bands with "MHXovr"
  // below twice "LMXovr", a set no reaction leaves behind, is repaired, and the host is told.
  const struct
  {
    const char* name;
    Values stored;
    Values repaired;
  } cases[] = {
      {"3 bands at 2000 / 8000 Hz", {{2, 2000}, {3, 8000}}, {}},
      {"1 band, Ganged, H-Solo on", {{0, 2}, {1, 2}, {24, 1}}, {}},
      {"1 band, Relative", {{0, 2}, {1, 1}}, {}},
      {"ExtSC on, Advanced off", {{33, 1}, {32, 0}}, {}},
      {"2 bands at 4000 / 160 Hz", {{0, 1}, {2, 4000}, {3, 160}}, {}},
      {"3 bands at 2000 / 3000 Hz", {{2, 2000}, {3, 3000}}, {{3, 4000}}},
  };
  const auto defaults = Start(true)->GetState();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto stored = StateWith(defaults, c.stored);
    const auto expected = StateWith(stored, c.repaired);
    Outcome first;
    for (const bool fresh : {true, false})
    {
      SCOPED_TRACE(fresh ? "fresh instance" : "instance in another state");
      auto plug = Start(fresh);
      plug->handler.Take();
      ASSERT_EQ(plug->SetState(stored), kResultOk);
      const Outcome outcome = Finish(*plug);
      EXPECT_EQ(outcome.state, expected);
      std::vector<std::pair<ParamID, double>> told;
      for (const auto& [index, value] : c.repaired)
        told.emplace_back(index,
                          plug->controller->plainParamToNormalized(static_cast<ParamID>(index), value));
      EXPECT_EQ(outcome.edits, told);
      for (int i = 0; i < 37; ++i)
        EXPECT_EQ(
            plug->controller->getParamNormalized(static_cast<ParamID>(i)),
            plug->controller->plainParamToNormalized(static_cast<ParamID>(i), ReadDouble(expected, i * 8u)))
            << i;
      // The same derived values, filter designs and cleared audio state: the same output, bit for bit.
      if (fresh)
        first = outcome;
      else
        EXPECT_EQ(outcome.out, first.out);
    }
  }
}

TEST(Vst3StateRestore, EveryFactoryPresetComesBackAsStoredWhateverCameBefore)
{
  constexpr ParamID kPresetId = 65537;
  for (int preset = 0; preset < 9; ++preset)
  {
    SCOPED_TRACE(preset);
    Outcome first;
    for (const bool fresh : {true, false})
    {
      auto plug = Start(fresh);
      plug->handler.Take();
      ASSERT_EQ(plug->controller->setParamNormalized(kPresetId, preset / 8.0), kResultOk);
      const Outcome outcome = Finish(*plug);
      EXPECT_TRUE(outcome.edits.empty());
      if (fresh)
      {
        first = outcome;
        continue;
      }
      EXPECT_EQ(outcome.state, first.state);
      EXPECT_EQ(outcome.out, first.out);
      if (preset == 3) // "3-Band Safe", recalled from two bands at 4000 / 160 Hz
      {
        EXPECT_EQ(ReadDouble(outcome.state, 16), 330.0);
        EXPECT_EQ(ReadDouble(outcome.state, 24), 2500.0);
      }
    }
  }
}

TEST_F(Vst3State, RestoredValuesReachTheHostWithTheNextBlockAndAreNotRestoredTwice)
{
  // The host is told the values it did not set itself once the restore has returned, with the next block's
  // output parameter changes: a host may hold a lock during setState that its handler would take again.
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  const std::vector<double> in(64, 0.0);
  std::vector<double> outL, outR;
  auto state = plug.GetState();
  WriteDouble(state, 4 * 8, 150.0); // L-Width
  WriteDouble(state, 36 * 8, -2.5); // IO Trim
  plug.handler.Take();
  ASSERT_EQ(plug.SetState(state), kResultOk);
  EXPECT_TRUE(plug.handler.Take().empty());
  ParameterChanges told, after;
  plug.Process(in, in, outL, outR, nullptr, &told);
  EXPECT_EQ(told.getParameterCount(), 37);
  for (int i = 0; i < 37; ++i)
  {
    double value = -1;
    ASSERT_TRUE(told.LastValue(static_cast<ParamID>(i), value)) << i;
    EXPECT_EQ(value,
              plug.controller->plainParamToNormalized(static_cast<ParamID>(i), ReadDouble(state, i * 8u)))
        << i;
  }
  plug.Process(in, in, outL, outR, nullptr, &after);
  EXPECT_EQ(after.getParameterCount(), 0); // once

  // The controller's half of a restore (a host that loads a preset file calls it after setState): answered,
  // and not applied once more, so its stream is not read.
  Stream stream(StateWith(state, {{4, 40.0}}));
  EXPECT_EQ(plug.controller->setComponentState(&stream), kResultOk);
  int64 position = -1;
  stream.tell(&position);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(ReadDouble(plug.GetState(), 4 * 8), 150.0);

  // A restore cut short reports failure, and the host is told what it applied all the same: the values up
  // to the cut and the reactions' consequences.
  auto cut = StateWith(state, {{4, 60.0}});
  cut.resize(40);
  EXPECT_EQ(plug.SetState(cut), kResultFalse);
  ParameterChanges applied;
  plug.Process(in, in, outL, outR, nullptr, &applied);
  EXPECT_EQ(applied.getParameterCount(), 37);
  double lWidth = -1;
  EXPECT_TRUE(applied.LastValue(4, lWidth));
  EXPECT_EQ(lWidth, plug.controller->plainParamToNormalized(4, 60.0));
  EXPECT_TRUE(plug.handler.Take().empty());
}

TEST_F(Vst3State, RestoringAnUnchangedStateStillRunsTheReactions)
{
  // The "ExtSC" reaction clears all audio state at every restore, even of the same values: the output is
  // silent again for the 500-sample latency.
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  const auto in = Noise(4096, 5);
  std::vector<double> outL, outR;
  for (size_t b = 0; b < 4; ++b)
    plug.Process(std::vector<double>(in.begin() + b * 512, in.begin() + (b + 1) * 512),
                 std::vector<double>(in.begin() + b * 512, in.begin() + (b + 1) * 512), outL, outR);
  ASSERT_NE(outL[0], 0.0); // running
  const auto state = plug.GetState();
  ASSERT_EQ(plug.SetState(state), kResultOk);
  std::vector<double> block(in.begin() + 2048, in.begin() + 2560);
  plug.Process(block, block, outL, outR);
  for (size_t s = 0; s < 500; ++s)
    ASSERT_EQ(outL[s], 0.0) << s;
  EXPECT_NE(outL[511], 0.0);
  EXPECT_EQ(plug.GetState(), state);
}

TEST_F(Vst3State, ShortChunkRestoresUpToTheCutReportsFalseAndTellsTheHostWhatItApplied)
{
  auto base = plug.GetState();
  WriteDouble(base, 36 * 8, 2.0); // IO Trim
  WriteDouble(base, 12 * 8, 1.0); // H-Limiter "Out"
  base[296] = 1;                  // host bypass on
  ASSERT_EQ(plug.SetState(base), kResultOk);
  const double ioTrimNorm = plug.controller->getParamNormalized(36);

  auto cut = base;
  WriteDouble(cut, 32, 150.0); // L-Width
  cut.resize(100);             // 12 values and 4 bytes of the 13th ("H-Limiter")
  EXPECT_EQ(plug.SetState(cut), kResultFalse);
  const auto back = plug.GetState();
  EXPECT_EQ(ReadDouble(back, 32), 150.0);   // before the cut: stored value
  EXPECT_EQ(ReadDouble(back, 12 * 8), 0.0); // at the cut: 0 clamped into range
  EXPECT_EQ(ReadDouble(back, 36 * 8), 2.0); // after the cut: kept
  EXPECT_EQ(back.at(296), 1);               // the host bypass, whose flag never came: kept
  // The host-facing side has what was applied.
  EXPECT_EQ(plug.controller->getParamNormalized(4), 0.75);
  EXPECT_EQ(plug.controller->getParamNormalized(12), 0.0);
  EXPECT_EQ(plug.controller->getParamNormalized(36), ioTrimNorm);
  EXPECT_EQ(plug.controller->getParamNormalized(kBypassId), 1.0);
}

TEST_F(Vst3State, ValuesWithoutTheFlagAreACompleteStateWithTheHostBypassOff)
{
  // A preset file may hold the 296 bytes of values alone: restored in full, reported, the host bypass off.
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  auto state = plug.GetState();
  state[296] = 1;
  ASSERT_EQ(plug.SetState(state), kResultOk);
  WriteDouble(state, 32, 40.0); // L-Width
  state.resize(296);
  EXPECT_EQ(plug.SetState(state), kResultOk);
  const auto back = plug.GetState();
  EXPECT_EQ(ReadDouble(back, 32), 40.0);
  EXPECT_EQ(back.at(296), 0);
  EXPECT_EQ(plug.controller->getParamNormalized(4), 0.2);
  EXPECT_EQ(plug.controller->getParamNormalized(kBypassId), 0.0);
  const std::vector<double> in(64, 0.0);
  std::vector<double> outL, outR;
  ParameterChanges told;
  plug.Process(in, in, outL, outR, nullptr, &told);
  EXPECT_EQ(told.getParameterCount(), 37);
  double lWidth = -1;
  EXPECT_TRUE(told.LastValue(4, lWidth));
  EXPECT_EQ(lWidth, 0.2);
}

TEST_F(Vst3State, RestoredHostBypassReachesBothSides)
{
  ASSERT_EQ(plug.Setup(44100.0), kResultOk);
  auto state = plug.GetState();
  state[296] = 1;
  ASSERT_EQ(plug.SetState(state), kResultOk);
  EXPECT_EQ(plug.controller->getParamNormalized(kBypassId), 1.0);
  EXPECT_EQ(plug.GetState().at(296), 1);
  // The processing side passes through: the input delayed by 500.
  const auto in = Noise(1024, 6);
  std::vector<double> outL, outR, got;
  for (size_t b = 0; b < 2; ++b)
  {
    std::vector<double> block(in.begin() + b * 512, in.begin() + (b + 1) * 512);
    plug.Process(block, block, outL, outR);
    got.insert(got.end(), outL.begin(), outL.end());
  }
  for (size_t s = 500; s < got.size(); ++s)
    ASSERT_EQ(got[s], in[s - 500]) << s;

  state[296] = 0;
  ASSERT_EQ(plug.SetState(state), kResultOk);
  EXPECT_EQ(plug.controller->getParamNormalized(kBypassId), 0.0);
  EXPECT_EQ(plug.GetState().at(296), 0);
}

TEST(Vst3StateHosts, FailingReadsAreKeptForWaveLabOnly)
{
  // A stream whose short reads report failure: 128 + 128 bytes, then 44 bytes with failure.
  for (const std::string host : {"WaveLab 11", "Some Other Host"})
  {
    Plugin plug;
    plug.Initialize(host);
    auto state = plug.GetState();
    WriteDouble(state, 36 * 8, 3.0); // IO Trim, in the last block
    const tresult result = plug.SetState(state, true);
    if (host == "WaveLab 11")
    {
      EXPECT_EQ(result, kResultOk);
      EXPECT_EQ(ReadDouble(plug.GetState(), 36 * 8), 3.0);
    }
    else
    {
      EXPECT_EQ(result, kResultFalse); // the last block was dropped: a short chunk
      EXPECT_EQ(ReadDouble(plug.GetState(), 36 * 8), 0.0);
    }
  }
}

TEST_F(Vst3State, StreamGivingAFewBytesPerReadRestoresInFull)
{
  auto state = plug.GetState();
  WriteDouble(state, 36 * 8, -4.0); // IO Trim
  state[296] = 1;
  for (const int32 perRead : {1, 3, 7})
  {
    Stream stream(state);
    stream.SetMaxBytesPerRead(perRead);
    EXPECT_EQ(plug.component->setState(&stream), kResultOk) << perRead;
    EXPECT_EQ(ReadDouble(plug.GetState(), 36 * 8), -4.0) << perRead;
    EXPECT_EQ(plug.controller->getParamNormalized(kBypassId), 1.0) << perRead;
  }
}
