// What hosts do that the SDK's validator does not try: buffers shared between input and output, bus calls
// with arrangements and indices the plug-in does not have, calls in the wrong state, and processing calls
// with missing buffers or no channels. Each gets the right answer and no crash.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "Noise.h"
#include "TestHost.h"

using namespace testhost;

namespace
{
constexpr ParamID kBypassId = 65536;
constexpr ParamID kPresetId = 65537;
constexpr int32 kBlock = 512;
constexpr double kNoiseAmplitude = 0.6;

/** A processing call built by hand: main input and output of two channels each, the side chain optional;
 * every buffer of the given sample size. */
template <typename Sample> struct Call
{
  std::vector<std::vector<Sample>> channels; // in L, in R, sc L, sc R, out L, out R
  Sample* in[2] = {};
  Sample* sc[2] = {};
  Sample* out[2] = {};
  AudioBusBuffers inputs[2] = {};
  AudioBusBuffers outputs[1] = {};
  ProcessData data;

  Call(const std::vector<double>& l, const std::vector<double>& r, size_t from, bool inPlace)
      : channels(6, std::vector<Sample>(kBlock))
  {
    for (size_t s = 0; s < static_cast<size_t>(kBlock); ++s)
    {
      channels[0][s] = static_cast<Sample>(l[from + s]);
      channels[1][s] = static_cast<Sample>(r[from + s]);
      channels[2][s] = static_cast<Sample>(0.9 * r[from + s]);
      channels[3][s] = static_cast<Sample>(-0.9 * l[from + s]);
    }
    in[0] = channels[0].data();
    in[1] = channels[1].data();
    sc[0] = channels[2].data();
    sc[1] = channels[3].data();
    out[0] = inPlace ? in[0] : channels[4].data();
    out[1] = inPlace ? in[1] : channels[5].data();
    Bind(inputs[0], in);
    Bind(inputs[1], sc);
    Bind(outputs[0], out);
    data.processMode = kRealtime;
    data.symbolicSampleSize = std::is_same_v<Sample, double> ? kSample64 : kSample32;
    data.numSamples = kBlock;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
  }

  static void Bind(AudioBusBuffers& bus, Sample** buffers)
  {
    bus.numChannels = 2;
    if constexpr (std::is_same_v<Sample, double>)
      bus.channelBuffers64 = buffers;
    else
      bus.channelBuffers32 = buffers;
  }
};

/** Bits of every output sample over consecutive blocks. */
template <typename Sample>
std::vector<uint64_t> Render(Plugin& plug, const std::vector<double>& l, const std::vector<double>& r,
                             bool inPlace, ParameterChanges* firstChanges = nullptr)
{
  std::vector<uint64_t> bits;
  for (size_t from = 0; from + kBlock <= l.size(); from += kBlock)
  {
    Call<Sample> call(l, r, from, inPlace);
    call.data.inputParameterChanges = from == 0 ? firstChanges : nullptr;
    EXPECT_EQ(plug.processor->process(call.data), kResultOk);
    for (int c = 0; c < 2; ++c)
      for (int32 s = 0; s < kBlock; ++s)
        bits.push_back(
            std::bit_cast<std::conditional_t<sizeof(Sample) == 8, uint64_t, uint32_t>>(call.out[c][s]));
  }
  return bits;
}

struct Fixture : ::testing::Test
{
  Plugin plug;
  void SetUp() override { plug.Initialize(); }
};
} // namespace

TEST(Vst3InPlace, BuffersSharedByInputAndOutputGiveWhatSeparateOnesGive)
{
  const auto l = Noise(6 * kBlock, 1, kNoiseAmplitude), r = Noise(6 * kBlock, 2, kNoiseAmplitude);
  for (const int32 sampleSize : {kSample64, kSample32})
    for (const bool hostBypass : {false, true})
    {
      std::vector<uint64_t> results[2];
      for (const bool inPlace : {false, true})
      {
        Plugin plug;
        plug.Initialize();
        plug.component->activateBus(kAudio, kInput, 1, true);
        plug.controller->setParamNormalized(kPresetId, 1.0); // the external side chain drives the limiters
        ASSERT_EQ(plug.Setup(44100.0, kBlock, sampleSize), kResultOk);
        ParameterChanges bypass;
        bypass.Add(kBypassId, hostBypass ? 1.0 : 0.0);
        results[inPlace] = sampleSize == kSample64 ? Render<double>(plug, l, r, inPlace, &bypass)
                                                   : Render<float>(plug, l, r, inPlace, &bypass);
      }
      EXPECT_TRUE(results[0] == results[1]) << "sample size " << sampleSize << ", bypass " << hostBypass;
    }
}

using Vst3Misuse = Fixture;

TEST_F(Vst3Misuse, BusCallsOutsideTheLayoutAreRefused)
{
  SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
  SpeakerArrangement empty[2] = {SpeakerArr::kEmpty, SpeakerArr::kEmpty};
  SpeakerArrangement surround[3] = {SpeakerArr::k51, SpeakerArr::kStereo, SpeakerArr::kStereo};
  struct Arrangements
  {
    SpeakerArrangement* ins;
    int32 numIns;
    SpeakerArrangement* outs;
    int32 numOuts;
    tresult expected;
  };
  const Arrangements arrangements[] = {
      {stereo, 2, stereo, 1, kResultTrue},
      {stereo, 1, stereo, 1, kResultTrue},    // the side chain keeps its arrangement
      {nullptr, 0, nullptr, 0, kResultFalse}, // no buses at all
      {stereo, 2, nullptr, 0, kResultFalse},  // no output
      {empty, 2, stereo, 1, kResultFalse},
      {stereo, 2, empty, 1, kResultFalse},
      {surround, 1, stereo, 1, kResultFalse},
      {stereo, 2, surround + 1, 2, kResultFalse}, // an output bus the plug-in does not have
      {nullptr, 2, stereo, 1, kInvalidArgument},
      {stereo, -1, stereo, 1, kInvalidArgument},
  };
  for (const Arrangements& a : arrangements)
  {
    EXPECT_EQ(plug.processor->setBusArrangements(a.ins, a.numIns, a.outs, a.numOuts), a.expected)
        << a.numIns << " in, " << a.numOuts << " out";
    SpeakerArrangement now = 0;
    ASSERT_EQ(plug.processor->getBusArrangement(kInput, 0, now), kResultTrue);
    EXPECT_EQ(now, SpeakerArr::kStereo); // a refused arrangement changes nothing
  }

  struct Bus
  {
    MediaType type;
    BusDirection dir;
    int32 index;
  };
  const Bus invalid[] = {{kAudio, kInput, -1},  {kAudio, kInput, 2},      {kAudio, kOutput, 1},
                         {kAudio, kOutput, -7}, {kEvent, kInput, 0},      {kAudio, kInput, 1 << 30},
                         {kEvent, kOutput, 0},  {MediaType(9), kInput, 0}};
  for (const Bus& b : invalid)
  {
    BusInfo info{};
    EXPECT_EQ(plug.component->getBusInfo(b.type, b.dir, b.index, info), kInvalidArgument) << b.index;
    EXPECT_EQ(plug.component->activateBus(b.type, b.dir, b.index, true), kInvalidArgument) << b.index;
  }
  SpeakerArrangement arr = 0;
  EXPECT_EQ(plug.processor->getBusArrangement(kOutput, 1, arr), kInvalidArgument);
  EXPECT_EQ(plug.processor->getBusArrangement(kInput, -1, arr), kInvalidArgument);
}

TEST_F(Vst3Misuse, CallsInTheWrongStateAreAnsweredAndLeaveNoTrace)
{
  const auto l = Noise(4 * kBlock, 3, kNoiseAmplitude), r = Noise(4 * kBlock, 4, kNoiseAmplitude);

  // Processing before any set-up: nothing to process with, silence out.
  {
    Call<double> call(l, r, 0, false);
    std::fill(call.channels[4].begin(), call.channels[4].end(), 7.0);
    EXPECT_EQ(plug.processor->process(call.data), kNotInitialized);
    EXPECT_EQ(call.channels[4], std::vector<double>(kBlock, 0.0));
  }
  EXPECT_EQ(plug.component->setActive(false), kResultOk);
  EXPECT_EQ(plug.component->setActive(false), kResultOk);
  EXPECT_EQ(plug.processor->setProcessing(true), kResultOk); // never activated
  EXPECT_EQ(plug.processor->setProcessing(false), kResultOk);

  // Set up for 64 bit, then a call in 32 bit: refused, silence out.
  ASSERT_EQ(plug.Setup(48000.0, kBlock, kSample64), kResultOk);
  {
    Call<float> call(l, r, 0, false);
    std::fill(call.channels[4].begin(), call.channels[4].end(), 7.f);
    EXPECT_EQ(plug.processor->process(call.data), kInvalidArgument);
    EXPECT_EQ(call.channels[4], std::vector<float>(kBlock, 0.f));
  }

  // A sample rate that is no positive number is refused and leaves the set-up as it was.
  for (const double rate :
       {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(plug.Setup(rate, kBlock, kSample64), kInvalidArgument) << rate;

  // From here the plug-in behaves exactly as one that saw none of this.
  Plugin clean;
  clean.Initialize();
  ASSERT_EQ(clean.Setup(48000.0, kBlock, kSample64), kResultOk);
  EXPECT_TRUE(Render<double>(plug, l, r, false) == Render<double>(clean, l, r, false));
}

TEST_F(Vst3Misuse, MissingBuffersAndNoChannelsAreHarmless)
{
  ASSERT_EQ(plug.Setup(44100.0, kBlock, kSample64), kResultOk);
  const auto l = Noise(kBlock, 5, kNoiseAmplitude), r = Noise(kBlock, 6, kNoiseAmplitude);
  double* none[2] = {nullptr, nullptr};
  struct Case
  {
    const char* name;
    void (*spoil)(Call<double>&, double** none);
  };
  const Case cases[] = {
      {"no input buses", [](Call<double>& c, double**) { c.data.inputs = nullptr; }},
      {"no output buses", [](Call<double>& c, double**) { c.data.outputs = nullptr; }},
      {"no buses at all",
       [](Call<double>& c, double**)
       {
         c.data.inputs = c.data.outputs = nullptr;
         c.data.numInputs = c.data.numOutputs = 0;
       }},
      {"no channel arrays",
       [](Call<double>& c, double**)
       {
         c.inputs[0].channelBuffers64 = nullptr;
         c.outputs[0].channelBuffers64 = nullptr;
       }},
      {"null channel buffers",
       [](Call<double>& c, double** none)
       {
         c.inputs[0].channelBuffers64 = none;
         c.outputs[0].channelBuffers64 = none;
       }},
      {"zero channels",
       [](Call<double>& c, double**)
       {
         c.inputs[0].numChannels = 0;
         c.inputs[1].numChannels = 0;
         c.outputs[0].numChannels = 0;
       }},
      {"negative counts",
       [](Call<double>& c, double**)
       {
         c.data.numInputs = -1;
         c.outputs[0].numChannels = -2;
       }},
      {"no samples, nothing else",
       [](Call<double>& c, double**)
       {
         c.data.numSamples = 0;
         c.data.inputs = c.data.outputs = nullptr;
         c.data.numInputs = c.data.numOutputs = 0;
       }},
  };
  for (const Case& c : cases)
  {
    Call<double> call(l, r, 0, false);
    c.spoil(call, none);
    // The parameter changes of such a call still count: hosts flush them with calls like these.
    ParameterChanges changes;
    const double width = 0.25 + 0.05 * static_cast<double>(&c - cases);
    changes.Add(4, width); // L-Width
    call.data.inputParameterChanges = &changes;
    EXPECT_EQ(plug.processor->process(call.data), kResultOk) << c.name;
    EXPECT_DOUBLE_EQ(ReadDouble(plug.GetState(), 4 * 8), 200.0 * width) << c.name; // 0 to 200 %
  }
  // And the plug-in still processes.
  Call<double> call(l, r, 0, false);
  EXPECT_EQ(plug.processor->process(call.data), kResultOk);
  for (const double x : call.channels[4])
    ASSERT_TRUE(std::isfinite(x));
}

// Values a host passes that are no number, or outside 0..1, for every parameter the host sees.
TEST_F(Vst3Misuse, ValuesThatAreNoNumberAreRefusedAndOthersLimitedToTheRange)
{
  IEditController* ec = plug.controller;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  ec->setParamNormalized(kPresetId, 0.75); // off the defaults: "Max Wide"
  const auto stateBefore = plug.GetState();
  for (int32 i = 0; i < ec->getParameterCount(); ++i)
  {
    ParameterInfo info;
    ASSERT_EQ(ec->getParameterInfo(i, info), kResultOk);
    const ParamID id = info.id;
    const double before = ec->getParamNormalized(id);
    for (const double bad : {kNaN, kInf, -kInf})
    {
      EXPECT_EQ(ec->setParamNormalized(id, bad), kInvalidArgument) << id << " " << bad;
      EXPECT_EQ(ec->getParamNormalized(id), before) << id << " " << bad;
      String128 text = {'x', 0};
      EXPECT_EQ(ec->getParamStringByValue(id, bad, text), kInvalidArgument) << id << " " << bad;
      EXPECT_EQ(text[0], 0) << id << " " << bad;
    }
    // Outside the range: the text of the nearest end.
    for (const double outside : {-0.5, -1.0, -1e300, 1.5, 1e300})
    {
      String128 text, atEnd;
      ASSERT_EQ(ec->getParamStringByValue(id, outside, text), kResultTrue) << id << " " << outside;
      ASSERT_EQ(ec->getParamStringByValue(id, outside < 0.0 ? 0.0 : 1.0, atEnd), kResultTrue) << id;
      EXPECT_EQ(ToUtf8(text), ToUtf8(atEnd)) << id << " " << outside;
    }
  }
  EXPECT_TRUE(plug.GetState() == stateBefore);

  // Stored values are limited to 0..1, the program change included.
  ASSERT_EQ(ec->setParamNormalized(4, 1.7), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(4), 1.0);
  EXPECT_EQ(ReadDouble(plug.GetState(), 4 * 8), 200.0);
  ASSERT_EQ(ec->setParamNormalized(4, -3.0), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(4), 0.0);
  ASSERT_EQ(ec->setParamNormalized(kPresetId, 1e300), kResultOk);
  EXPECT_EQ(ec->getParamNormalized(kPresetId), 1.0);
  EXPECT_EQ(ReadDouble(plug.GetState(), 33 * 8), 1.0); // "ExtSC Mod" recalled
}
