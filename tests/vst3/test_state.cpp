// Persisted state through the bundle: the state stream, its restore and the host bypass in it.
#include <gtest/gtest.h>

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

TEST_F(Vst3State, RestoreRunsEveryReactionInIndexOrder)
{
  // One band with "H-Solo" on "Solo" and "BandLink" on "Ganged": the "#Bands" reaction (index 0) puts
  // "H-Solo" then "BandLink" back; the "ExtSC" reaction (index 33) later switches "Advanced" on.
  auto state = plug.GetState();
  WriteDouble(state, 0, 2.0);
  WriteDouble(state, 8, 2.0);
  WriteDouble(state, 24 * 8, 1.0);
  WriteDouble(state, 33 * 8, 1.0);
  plug.handler.Take();
  ASSERT_EQ(plug.SetState(state), kResultOk);
  std::vector<ParamID> performed;
  for (const auto& e : plug.handler.Take())
    if (e.kind == ComponentHandler::Event::kPerform) performed.push_back(e.id);
  EXPECT_EQ(performed, (std::vector<ParamID>{24, 1, 32}));
  const auto back = plug.GetState();
  EXPECT_EQ(ReadDouble(back, 8), 0.0);
  EXPECT_EQ(ReadDouble(back, 24 * 8), 0.0);
  EXPECT_EQ(ReadDouble(back, 32 * 8), 1.0);
  EXPECT_EQ(plug.controller->getParamNormalized(24), 0.0);
  EXPECT_EQ(plug.controller->getParamNormalized(32), 1.0);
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

TEST_F(Vst3State, ShortChunkRestoresUpToTheCutAndReportsFalse)
{
  auto base = plug.GetState();
  WriteDouble(base, 36 * 8, 2.0); // IO Trim
  WriteDouble(base, 12 * 8, 1.0); // H-Limiter "Out"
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
  // No host-facing update.
  EXPECT_EQ(plug.controller->getParamNormalized(4), 0.5);
  EXPECT_EQ(plug.controller->getParamNormalized(36), ioTrimNorm);
}

TEST_F(Vst3State, StreamWithoutTheFlagIsRestoredButReportsFalse)
{
  auto state = plug.GetState();
  WriteDouble(state, 32, 40.0); // L-Width
  state.resize(296);
  EXPECT_EQ(plug.SetState(state), kResultFalse);
  EXPECT_EQ(ReadDouble(plug.GetState(), 32), 40.0);
  EXPECT_EQ(plug.controller->getParamNormalized(4), 0.5); // no host-facing update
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
