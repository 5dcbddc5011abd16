// The AAX wrapper through the interfaces a host calls: parameters, sends, chunks, resets and the host bypass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "IPlugAAX.h"
#include "Quorvale.h"
#include "RecordingHost.h"
#include "RenderDriver.h"

namespace
{
using aaxtest::RecordingController;
using aaxtest::RenderDriver;
using iplug::AAX_CIPlugParameters;

// The single chunk identifier the wrapper answers to.
constexpr AAX_CTypeID kChunkID = AAX_FourCC("qvle");
// One double of eight bytes per plug-in parameter; the host bypass is not stored in the chunk.
constexpr int kChunkSize = kNumParams * 8;

// Host identifiers are the parameter index plus one, written in decimal: parameter 0 is "1".
std::string ID(int paramIdx)
{
  return std::to_string(paramIdx + 1);
}

struct EffectDeleter
{
  void operator()(AAX_IEffectParameters* effect) const { effect->Release(); }
};
using EffectPtr = std::unique_ptr<AAX_IEffectParameters, EffectDeleter>;

/** A chunk buffer as a host allocates it. */
struct ChunkBuffer
{
  // Sized by the AAX allocation helper for the data size and zero-filled, so the header and data
  // both fit as a host would provide them.
  explicit ChunkBuffer(size_t dataSize) : bytes(AAX_ChunkAllocationSize(static_cast<uint32_t>(dataSize)), 0)
  {
  }
  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data()); }
  std::vector<unsigned char> bytes;
};

/** One Quorvale instance made by creation procedure 0 and initialised at a sample rate. */
struct Instance
{
  // The cast happens before Initialize so `plug` is set even if initialisation fails; it is null
  // when Create made another type.
  explicit Instance(float sampleRate = 44100.f)
      : controller(sampleRate), effect(AAX_CIPlugParameters::Create())
  {
    plug = dynamic_cast<Quorvale*>(effect.get());
    EXPECT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  }

  void Set(int paramIdx, double normalized)
  {
    EXPECT_EQ(effect->SetParameterNormalizedValue(ID(paramIdx).c_str(), normalized), AAX_SUCCESS);
  }

  // Copies out only the data bytes and checks that the size written is exactly one double per
  // parameter.
  std::vector<uint8_t> GetChunk()
  {
    ChunkBuffer buffer(kChunkSize);
    EXPECT_EQ(effect->GetChunk(kChunkID, buffer.Get()), AAX_SUCCESS);
    EXPECT_EQ(buffer.Get()->fSize, kChunkSize);
    return {buffer.Get()->fData, buffer.Get()->fData + kChunkSize};
  }

  // The claimed size is passed separately from the data actually copied, so a test can report more
  // or less than it supplies.
  AAX_Result SetChunk(const std::vector<uint8_t>& data, int32_t size)
  {
    ChunkBuffer buffer(data.size());
    buffer.Get()->fSize = size;
    std::memcpy(buffer.Get()->fData, data.data(), data.size());
    return effect->SetChunk(kChunkID, buffer.Get());
  }

  RecordingController controller;
  EffectPtr effect;
  Quorvale* plug = nullptr;
};

std::vector<uint8_t> ChunkOf(const std::vector<double>& values)
{
  // Each value's raw eight bytes, in parameter order.
  std::vector<uint8_t> bytes(values.size() * 8);
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(&bytes[i * 8], &values[i], 8); // the test machine is little-endian, as the chunk
  return bytes;
}

TEST(AAXWrapper, HostSeesMasterBypassThenEveryParameter)
{
  Instance instance;
  int32_t count = 0;
  ASSERT_EQ(instance.effect->GetNumberOfParameters(&count), AAX_SUCCESS);
  // One host parameter per plug-in parameter, plus the bypass at index 0.
  ASSERT_EQ(count, 1 + kNumParams);
  char id[32], name[64];
  ASSERT_EQ(instance.effect->GetParameterIDFromIndex(0, id, sizeof id), AAX_SUCCESS);
  ASSERT_EQ(instance.effect->GetParameterName(id, name, sizeof name), AAX_SUCCESS);
  EXPECT_STREQ(name, "Master Bypass");
  for (int i = 0; i < kNumParams; ++i)
  {
    ASSERT_EQ(instance.effect->GetParameterIDFromIndex(i + 1, id, sizeof id), AAX_SUCCESS);
    EXPECT_EQ(std::string(id), ID(i));
    ASSERT_EQ(instance.effect->GetParameterName(id, name, sizeof name), AAX_SUCCESS);
    EXPECT_STREQ(name, instance.plug->GetParam(i)->GetName());
  }
  // An identifier past the last parameter is refused, and so is a NaN value on a valid identifier.
  EXPECT_EQ(instance.effect->SetParameterNormalizedValue("38", 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(instance.effect->SetParameterNormalizedValue("1", std::nan("")), AAX_ERROR_INVALID_PARAMETER_ID);
  EXPECT_EQ(instance.plug->GetHost(), iplug::kHostProTools);

  // Initialised again at another rate: the same parameters, the new rate.
  RecordingController faster(96000.f);
  ASSERT_EQ(instance.effect->Uninitialize(), AAX_SUCCESS);
  ASSERT_EQ(instance.effect->Initialize(&faster), AAX_SUCCESS);
  ASSERT_EQ(instance.effect->GetNumberOfParameters(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1 + kNumParams);
  EXPECT_EQ(faster.latencies, std::vector<int32_t>{1000});
}

TEST(AAXWrapper, InitialisationTakesTheRateResetsAndReportsTheLatency)
{
  const struct
  {
    float rate;
    int latency;
  } cases[] = {{44100.f, 500}, {48000.f, 500}, {96000.f, 1000}};
  for (const auto& c : cases)
  {
    Instance instance(c.rate);
    EXPECT_EQ(instance.plug->mSampleRate, c.rate);
    EXPECT_EQ(instance.plug->mLatency, c.latency);
    EXPECT_EQ(instance.controller.latencies, std::vector<int32_t>{c.latency});
    // Derived values exist before any host update: three bands at the default settings.
    EXPECT_EQ(instance.plug->mNumBands, 3);
    EXPECT_EQ(instance.plug->mTrimGain[0], 1.f);
  }
}

TEST(AAXWrapper, HostUpdatesReachTheReactionsAsProTools)
{
  Instance instance;
  // "ExtSC" on: held off for Pro Tools, "Advanced" untouched.
  instance.Set(kExtSC, 1.0);
  EXPECT_FALSE(instance.plug->mExtSC);
  EXPECT_FALSE(instance.plug->mAdvanced);
  EXPECT_EQ(instance.plug->GetParam(kAdvanced)->Value(), 0.0);
  // The same through a restored chunk.
  std::vector<double> values(kNumParams);
  // Starts from the current values so only the one parameter differs in the restored chunk.
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<size_t>(i)] = instance.plug->GetParam(i)->Value();
  values[kExtSC] = 1.0;
  ASSERT_EQ(instance.SetChunk(ChunkOf(values), kChunkSize), AAX_SUCCESS);
  EXPECT_EQ(instance.plug->GetParam(kExtSC)->Value(), 1.0);
  EXPECT_FALSE(instance.plug->mExtSC);
  EXPECT_FALSE(instance.plug->mAdvanced);
}

TEST(AAXWrapper, ReactionSendsReachTheHostAsEdits)
{
  Instance instance;
  instance.Set(kHSolo, 1.0);
  instance.controller.edits.clear();
  // Normalized 1.0 on the band mode selects "1-Band", whose reaction sets H-Solo back to 0.
  instance.Set(kBandMode, 1.0); // "1-Band": "H-Solo" goes back to "Normal"
  EXPECT_EQ(instance.plug->mNumBands, 1);
  // Exactly one edit reaches the host, carrying H-Solo's identifier and 0, and the host-side value
  // agrees.
  ASSERT_EQ(instance.controller.edits.size(), 1u);
  EXPECT_EQ(instance.controller.edits[0].id, ID(kHSolo));
  EXPECT_EQ(instance.controller.edits[0].value, 0.0);
  double hostValue = 1.0;
  ASSERT_EQ(instance.effect->GetParameterNormalizedValue(ID(kHSolo).c_str(), &hostValue), AAX_SUCCESS);
  EXPECT_EQ(hostValue, 0.0);
}

TEST(AAXWrapper, HostCallsWaitingForTheGateDoNothingOnceTheHostHasUninitialised)
{
  Instance instance;
  int calls = 0;
  // Counts every call the controller receives.
  instance.controller.onCall = [&] { ++calls; };
  {
    // Edit, gesture and latency inside the gate wait for it to be left; the host uninitialises meanwhile.
    iplug::ParamGateScope gate(instance.plug->GetParamGate());
    instance.plug->BeginInformHostOfParamChangeFromUI(kIOTrim);
    instance.plug->SetParameterValue(kIOTrim, 0.75);
    instance.plug->EndInformHostOfParamChangeFromUI(kIOTrim);
    instance.plug->SetLatency(700);
    ASSERT_EQ(instance.effect->Uninitialize(), AAX_SUCCESS);
  }
  EXPECT_EQ(calls, 0);

  // Initialised again, the host learns the latency that could not be told with its next call.
  instance.controller.onCall = nullptr;
  instance.controller.latencies.clear();
  // The latency that could not be told is reported on the next host call after initialising again,
  // and it matches the current latency.
  ASSERT_EQ(instance.effect->Initialize(&instance.controller), AAX_SUCCESS);
  instance.Set(kIOTrim, 0.5);
  ASSERT_FALSE(instance.controller.latencies.empty());
  EXPECT_EQ(instance.controller.latencies.back(), instance.plug->GetLatency());

  // A host that uninitialises from inside a call of the plug-in's: the rest of a restore's edits are dropped.
  instance.controller.edits.clear();
  // The host now uninitialises during the first call it receives, so a restore sends one edit and
  // drops the rest while still returning success.
  instance.controller.onCall = [&] { instance.effect->Uninitialize(); };
  EXPECT_EQ(instance.SetChunk(instance.GetChunk(), kChunkSize), AAX_SUCCESS);
  EXPECT_EQ(instance.controller.edits.size(), 1u);
}

TEST(AAXWrapper, ChunkCallsCheckIdentifierAndIndex)
{
  Instance instance;
  AAX_CTypeID chunkID = 123;
  // A bad index writes 0 into the output and is refused; only index 0 names the chunk.
  EXPECT_EQ(instance.effect->GetChunkIDFromIndex(1, &chunkID), AAX_ERROR_INVALID_CHUNK_INDEX);
  EXPECT_EQ(chunkID, 0u);
  EXPECT_EQ(instance.effect->GetChunkIDFromIndex(-1, &chunkID), AAX_ERROR_INVALID_CHUNK_INDEX);
  EXPECT_EQ(instance.effect->GetChunkIDFromIndex(0, &chunkID), AAX_SUCCESS);
  EXPECT_EQ(chunkID, kChunkID);

  uint32_t size = 99;
  // A wrong identifier is refused and reports size 0.
  EXPECT_EQ(instance.effect->GetChunkSize(AAX_FourCC("elvq"), &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(instance.effect->GetChunkSize(kChunkID, &size), AAX_SUCCESS);
  EXPECT_EQ(size, static_cast<uint32_t>(kChunkSize));

  ChunkBuffer buffer(kChunkSize);
  buffer.Get()->fSize = -5;
  EXPECT_EQ(instance.effect->GetChunk(AAX_FourCC("elvq"), buffer.Get()), AAX_ERROR_INVALID_CHUNK_ID);
  // A refused GetChunk leaves the buffer header untouched.
  EXPECT_EQ(buffer.Get()->fSize, -5);

  // A wrong identifier restores nothing.
  const std::vector<uint8_t> before = instance.GetChunk();
  ChunkBuffer other(kChunkSize);
  other.Get()->fSize = kChunkSize;
  EXPECT_EQ(instance.effect->SetChunk(AAX_FourCC("elvq"), other.Get()), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(instance.GetChunk(), before);
}

TEST(AAXWrapper, ChunkRoundTripsAndUpdatesTheHostParameters)
{
  Instance source;
  source.Set(kLMXover, 0.25);
  source.Set(kIOTrim, 0.75);
  const std::vector<uint8_t> chunk = source.GetChunk();
  double lmxover = 0.0;
  // Offset 16 is the third double, where this test expects the value of kLMXover.
  std::memcpy(&lmxover, &chunk[16], 8);
  EXPECT_EQ(lmxover, source.plug->GetParam(kLMXover)->Value());

  Instance target;
  target.controller.edits.clear();
  ASSERT_EQ(target.SetChunk(chunk, kChunkSize), AAX_SUCCESS);
  // A restored chunk reads back byte for byte, and derived values match the source.
  EXPECT_EQ(target.GetChunk(), chunk);
  EXPECT_EQ(target.plug->mLMXover, source.plug->mLMXover);
  EXPECT_EQ(target.plug->mIOTrimGain, source.plug->mIOTrimGain);
  // The host is told of every parameter, one edit each in index order, with the normalized value
  // after the restore.
  ASSERT_EQ(target.controller.edits.size(), static_cast<size_t>(kNumParams));
  for (int i = 0; i < kNumParams; ++i)
  {
    EXPECT_EQ(target.controller.edits[static_cast<size_t>(i)].id, ID(i));
    EXPECT_EQ(target.controller.edits[static_cast<size_t>(i)].value,
              target.plug->GetParam(i)->GetNormalized());
  }
}

TEST(AAXWrapper, HostileChunkRestoresWhatItCanAndStaysInRange)
{
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Case
  {
    const char* name;
    std::vector<double> values;
    // Can differ from the data supplied, so a chunk can claim more or fewer bytes than it holds.
    int32_t size;     // the size the host claims
    // The parameter at this index is checked for range only; parameters above it must be
    // unchanged.
    int restoredUpTo; // parameters before this index take the stored values, constrained
  };
  std::vector<double> all(kNumParams, 1.0);
  std::vector<double> longer(kNumParams + 13, 2.0);
  // "short" claims 12 × 8 + 4 = 100 bytes: twelve whole doubles and half of another. The extra
  // doubles of "long" are ignored, and a negative size restores nothing.
  const Case cases[] = {
      {"short", all, 12 * 8 + 4, 12},
      {"long", longer, static_cast<int32_t>(longer.size() * 8), kNumParams},
      {"not a number", std::vector<double>(kNumParams, nan), kChunkSize, kNumParams}, // the defaults
      {"huge", std::vector<double>(kNumParams, 1e308), kChunkSize, kNumParams},
      {"minus infinity", std::vector<double>(kNumParams, -inf), kChunkSize, kNumParams},
      {"negative size", all, -8, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Instance instance;
    // Moving IOTrim away from its default lets "left unchanged" be told apart from "reset to
    // default".
    instance.Set(kIOTrim, 0.9); // away from its default
    std::vector<double> before(kNumParams);
    for (int i = 0; i < kNumParams; ++i)
      before[static_cast<size_t>(i)] = instance.plug->GetParam(i)->Value();
    ASSERT_EQ(instance.SetChunk(ChunkOf(c.values), c.size), AAX_SUCCESS);
    for (int i = 0; i < kNumParams; ++i)
    {
      const iplug::IParam* param = instance.plug->GetParam(i);
      ASSERT_NE(param, nullptr);
      const double value = param->Value();
      // Every parameter stays within its range, whatever the chunk held.
      ASSERT_GE(value, param->GetMin()) << i;
      ASSERT_LE(value, param->GetMax()) << i;
      if (i < c.restoredUpTo)
      {
        EXPECT_EQ(value, param->Constrain(c.values[static_cast<size_t>(i)])) << i;
      }
      else if (i > c.restoredUpTo)
      {
        EXPECT_EQ(value, before[static_cast<size_t>(i)]) << i;
      }
    }
    // The engine runs on what was restored.
    RenderDriver driver(*instance.effect, &AAX_CIPlugParameters::StaticRenderAudio);
    std::vector<float> in(2048), outL, outR;
    for (size_t s = 0; s < in.size(); ++s)
      in[s] = static_cast<float>(std::sin(0.05 * static_cast<double>(s)));
    driver.RenderInBlocks(in, in, outL, outR, 512);
    for (size_t s = 0; s < in.size(); ++s)
      ASSERT_TRUE(std::isfinite(outL[s]) && std::isfinite(outR[s])) << s;
  }
}

TEST(AAXWrapper, EveryStoredSetThePlugInCanHoldComesBackAsStored)
{
  // Whatever the instance held before: a fresh one, or one in another state. Only three bands with "MHXovr"
  // below twice "LMXovr" are repaired, and the host is told before the restored values.
  using Values = std::vector<std::pair<int, double>>;
  const struct
  {
    const char* name;
    Values stored;
    Values repaired;
  } cases[] = {
      {"3 bands at 2000 / 8000 Hz", {{kLMXover, 2000}, {kMHXover, 8000}}, {}},
      {"1 band, Ganged, H-Solo on", {{kBandMode, 2}, {kBandLink, 2}, {kHSolo, 1}}, {}},
      {"1 band, Relative", {{kBandMode, 2}, {kBandLink, 1}}, {}},
      {"3 bands at 2000 / 3000 Hz", {{kLMXover, 2000}, {kMHXover, 3000}}, {{kMHXover, 4000}}},
  };
  // A deliberately different state: one band, other link modes, extreme crossovers and widths,
  // solo and advanced on.
  const Values other = {{kBandMode, 1}, {kBandLink, 1}, {kLMXover, 4000}, {kMHXover, 160}, {kLWidth, 30},
                        {kHWidth, 170}, {kHSolo, 1},    {kAdvanced, 1},   {kLRelease, 0.9}};
  std::vector<double> defaults(kNumParams);
  {
    Instance fresh;
    for (int i = 0; i < kNumParams; ++i)
      defaults[static_cast<size_t>(i)] = fresh.plug->GetParam(i)->Value();
  }
  // Takes the values by copy and returns them with the changes applied, so `defaults` is never
  // altered.
  auto with = [](std::vector<double> values, const Values& changes)
  {
    for (const auto& [index, value] : changes)
      values[static_cast<size_t>(index)] = value;
    return values;
  };
  // A sine shaped by a slow cosine gives the filters a varying input to compare bit for bit.
  std::vector<float> in(2048);
  for (size_t s = 0; s < in.size(); ++s)
    in[s] = static_cast<float>(std::sin(0.05 * static_cast<double>(s)) *
                               std::cos(0.0007 * static_cast<double>(s)));

  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // In the repaired case MHXover 3000 is below twice LMXover 2000, so it becomes 4000.
    const std::vector<double> stored = with(defaults, c.stored);
    const std::vector<double> expected = with(stored, c.repaired);
    std::vector<float> first;
    for (const bool fresh : {true, false})
    {
      SCOPED_TRACE(fresh ? "fresh instance" : "instance in another state");
      Instance instance;
      RenderDriver driver(*instance.effect, &AAX_CIPlugParameters::StaticRenderAudio);
      std::vector<float> outL, outR;
      if (!fresh)
      {
        // Puts the instance in the other state and runs audio through it, so filter memory and
        // derived values are not fresh.
        ASSERT_EQ(instance.SetChunk(ChunkOf(with(defaults, other)), kChunkSize), AAX_SUCCESS);
        driver.RenderInBlocks(in, in, outL, outR, 512);
      }
      instance.controller.edits.clear();
      ASSERT_EQ(instance.SetChunk(ChunkOf(stored), kChunkSize), AAX_SUCCESS);
      EXPECT_EQ(instance.GetChunk(), ChunkOf(expected));
      // The repairs are sent first, followed by one edit per parameter.
      ASSERT_EQ(instance.controller.edits.size(), c.repaired.size() + kNumParams);
      for (size_t r = 0; r < c.repaired.size(); ++r)
      {
        EXPECT_EQ(instance.controller.edits[r].id, ID(c.repaired[r].first));
        // A repair's edit carries the repaired value in normalized form.
        EXPECT_EQ(instance.controller.edits[r].value,
                  instance.plug->GetParam(c.repaired[r].first)->ToNormalized(c.repaired[r].second));
      }
      // The same derived values, filter designs and cleared audio state: the same output, bit for bit.
      driver.RenderInBlocks(in, in, outL, outR, 512);
      outL.insert(outL.end(), outR.begin(), outR.end());
      // The fresh run's output, both channels joined, is the reference the other run must equal
      // exactly.
      if (fresh)
        first = outL;
      else
        EXPECT_EQ(outL, first);
    }
  }
}

TEST(AAXWrapper, MasterBypassDelaysByTheLatencyAndPublishesNoMeters)
{
  for (const float rate : {44100.f, 96000.f})
  {
    Instance instance(rate);
    ASSERT_EQ(instance.effect->SetParameterNormalizedValue(iplug::IPlugAAX::kMasterBypassID, 1.0),
              AAX_SUCCESS);
    RenderDriver driver(*instance.effect, &AAX_CIPlugParameters::StaticRenderAudio);
    ASSERT_TRUE(driver.Attached());
    std::vector<float> inL(3000, 0.f), inR(3000, 0.f), outL, outR;
    // Single impulses on each channel at different positions show the delay and keep the channels
    // apart.
    inL[7] = 1.f;
    inR[9] = -0.5f;
    driver.RenderInBlocks(inL, inR, outL, outR, 256);
    const int latency = instance.plug->mLatency;
    for (size_t s = 0; s < inL.size(); ++s)
    {
      // Output is the input shifted by the latency, with zeros before it: at 44100 Hz the latency
      // is 500, so outL[507] is 1.
      EXPECT_EQ(outL[s], s >= static_cast<size_t>(latency) ? inL[s - static_cast<size_t>(latency)] : 0.f)
          << s;
      EXPECT_EQ(outR[s], s >= static_cast<size_t>(latency) ? inR[s - static_cast<size_t>(latency)] : 0.f)
          << s;
    }
    // While bypassed, no meter values are published.
    EXPECT_FALSE(instance.plug->mMeters.mReady.load());
  }
}

TEST(AAXWrapper, MasterBypassSwitchesAgainstARunNeverBypassed)
{
  // On for blocks 3 and 4 (longer than the latency) and for block 8 (shorter). While it is on, the output is
  // the input delayed by the latency from the first sample and the meters stand still; once it is off again,
  // output and meters are those of the run never bypassed, since the engine ran on.
  constexpr int kBlock = 384, kBlocks = 12;
  struct Switch
  {
    int block;
    bool on;
  };
  constexpr Switch kSwitches[] = {{3, true}, {5, false}, {8, true}, {9, false}};
  // A fixed seed makes the noise, and so every comparison, the same on each run.
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> inL(kBlock * kBlocks), inR(kBlock * kBlocks);
  for (size_t s = 0; s < inL.size(); ++s)
  {
    inL[s] = noise(rng);
    inR[s] = noise(rng);
  }
  Instance plain, switched;
  // Both instances get the same non-default settings, so their engines produce the same output.
  for (Instance* instance : {&plain, &switched})
  {
    instance->Set(kLWidth, 0.9);
    instance->Set(kAdvanced, 1.0);
    instance->Set(kMOffset, 0.8);
  }
  RenderDriver plainDriver(*plain.effect, &AAX_CIPlugParameters::StaticRenderAudio);
  RenderDriver switchedDriver(*switched.effect, &AAX_CIPlugParameters::StaticRenderAudio);
  const size_t latency = static_cast<size_t>(switched.plug->mLatency);
  struct Meters
  {
    float minGain[3];
    float correlation;
    // The defaulted comparison compares floats exactly, which this test requires.
    bool operator==(const Meters&) const = default;
  };
  const auto meters = [](const Quorvale& plug)
  {
    return Meters{{plug.mMeters.mBandMinGain[0].load(), plug.mMeters.mBandMinGain[1].load(),
                   plug.mMeters.mBandMinGain[2].load()},
                  plug.mMeters.mCorrelation.load()};
  };
  Meters shown{};
  std::vector<float> plainL(kBlock), plainR(kBlock), outL(kBlock), outR(kBlock);
  bool bypassed = false;
  // Switches take effect at the start of their block, before it is rendered.
  for (int b = 0; b < kBlocks; ++b)
  {
    for (const Switch& change : kSwitches)
      if (change.block == b)
      {
        bypassed = change.on;
        ASSERT_EQ(switched.effect->SetParameterNormalizedValue(iplug::IPlugAAX::kMasterBypassID,
                                                               bypassed ? 1.0 : 0.0),
                  AAX_SUCCESS);
      }
    const size_t from = static_cast<size_t>(b) * kBlock;
    plainDriver.Render(&inL[from], &inR[from], plainL.data(), plainR.data(), kBlock);
    switchedDriver.Render(&inL[from], &inR[from], outL.data(), outR.data(), kBlock);
    for (size_t s = 0; s < kBlock; ++s)
    {
      if (bypassed)
      {
        // From the first bypassed sample the output is the input from `latency` samples earlier.
        // At block 3 this reads from 1152 - 500 = 652, so the index never goes negative.
        ASSERT_EQ(outL[s], inL[from + s - latency]) << "block " << b << ", sample " << s;
        ASSERT_EQ(outR[s], inR[from + s - latency]) << "block " << b << ", sample " << s;
      }
      else
      {
        ASSERT_EQ(outL[s], plainL[s]) << "block " << b << ", sample " << s;
        ASSERT_EQ(outR[s], plainR[s]) << "block " << b << ", sample " << s;
      }
    }
    if (bypassed)
    {
      EXPECT_FALSE(switched.plug->mMeters.mReady.load()) << "block " << b;
      // The meters keep the values last taken from the previous block.
      EXPECT_TRUE(meters(*switched.plug) == shown) << "block " << b;
    }
    else
    {
      EXPECT_TRUE(switched.plug->mMeters.mReady.load()) << "block " << b;
      // Once bypass is off, output and meters are identical to those of the run that was never
      // bypassed.
      EXPECT_TRUE(meters(*switched.plug) == meters(*plain.plug)) << "block " << b;
    }
    // The editor's idle tick takes what the block published.
    shown = meters(*switched.plug);
    switched.plug->mMeters.mReady.store(false);
  }
}

/** A plug-in of three parameters that logs what the platform calls. */
class LoggingPlug final : public iplug::IPlugAAX
{
public:
  // Three parameters named p0 to p2, ranging 0..10 with default 0.
  LoggingPlug() : IPlugAAX(iplug::InstanceInfo{}, MakeTestConfig())
  {
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->InitDouble(("p" + std::to_string(i)).c_str(), 0.0, 0.0, 10.0, 0.0);
  }
  void OnParamChange(int paramIdx, iplug::EParamSource source, int) override
  {
    log.push_back("change " + std::to_string(paramIdx) + " " + std::to_string(source));
  }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override
  {
    log.push_back("ui " + std::to_string(paramIdx) + " " + std::to_string(source));
  }
  void OnReset() override
  {
    log.push_back("reset");
    // Setting a latency on every reset lets a test check that it is reported to the host only
    // once.
    SetLatency(64);
  }
  void ProcessBlock(double**, double** outputs, int nFrames) override
  {
    log.push_back("block " + std::to_string(nFrames));
    // Writes silence so the render path always has defined output.
    std::fill(outputs[0], outputs[0] + nFrames, 0.0);
    std::fill(outputs[1], outputs[1] + nFrames, 0.0);
  }

  std::vector<std::string> log;

private:
  static iplug::Config MakeTestConfig()
  {
    iplug::Config config;
    config.nParams = 3;
    // One stereo input and output; the unique identifier uses the same four characters as the
    // chunk identifier.
    config.channelIOStr = "2-2";
    config.uniqueID = iplug::FourCharCode("qvle");
    return config;
  }
};

TEST(AAXWrapper, RestoredChunkRunsTheReactionsInIndexOrder)
{
  RecordingController controller(44100.f);
  LoggingPlug plug;
  ASSERT_EQ(plug.Initialize(&controller), AAX_SUCCESS);
  // The controller now writes its host edits into the plug-in's log, so both interleave in one
  // sequence.
  controller.log = &plug.log;
  plug.log.clear();
  ChunkBuffer buffer(24);
  buffer.Get()->fSize = 24;
  // Descending values make an order by index distinguishable from an order by value.
  const double values[3] = {3.0, 2.0, 1.0};
  std::memcpy(buffer.Get()->fData, values, sizeof values);
  ASSERT_EQ(plug.SetChunk(kChunkID, buffer.Get()), AAX_SUCCESS);
  // The closing push to the editor waits for the editor's own thread; no editor is open here.
  EXPECT_EQ(plug.log, (std::vector<std::string>{"change 0 2", "ui 0 2", "change 1 2", "ui 1 2", "change 2 2",
                                                "ui 2 2", "host 1", "host 2", "host 3"}));
}

TEST(AAXWrapper, BlockLongerThanAnyBeforeResetsFirst)
{
  RecordingController controller(48000.f);
  LoggingPlug plug;
  ASSERT_EQ(plug.Initialize(&controller), AAX_SUCCESS);
  // Initialisation resets once and runs no parameter reactions.
  EXPECT_EQ(plug.log, std::vector<std::string>{"reset"}); // effect initialisation, no reactions
  plug.log.clear();
  RenderDriver driver(plug, &AAX_CIPlugParameters::StaticRenderAudio);
  std::vector<float> in(4096, 0.f), out(4096);
  // A reset comes before the first block and before any block longer than all before it, which
  // here means 128 and 3000 but not 100.
  for (const int n : {64, 64, 128, 100, 3000})
    driver.Render(in.data(), in.data(), out.data(), out.data(), n);
  // The 3000-sample call is rendered as 1024 + 1024 + 952 = 3000, after a single reset.
  EXPECT_EQ(plug.log,
            (std::vector<std::string>{"reset", "block 64", "block 64", "reset", "block 128", "block 100",
                                      "reset", "block 1024", "block 1024", "block 952"}));
  // Three resets each set the latency to 64, but the host heard it only once, during
  // initialisation.
  EXPECT_EQ(controller.latencies, std::vector<int32_t>{64}); // reported once, never from the render call
}

} // namespace
