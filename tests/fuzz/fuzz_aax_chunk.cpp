// Hostile chunks for the AAX wrapper: any chunk identifier, any size field (negative, zero, shorter than the
// bytes, exact) and any bytes, as a host hands them to SetChunk, then GetChunkSize, GetChunk and a render.
// Afterwards every parameter must hold a value inside its range and on its step, the host must see what the
// plug-in holds, the stored chunk must give back those values, and the plug-in must still process; a chunk
// with the right identifier gives the same parameters as restoring its bytes in process does.
//
// Input layout: byte 0 holds the size field's kind (bits 0-1), a foreign identifier (bit 2), the sample rate
// (bits 3-4) and a render before the restore (bit 5); byte 1 is how much shorter (or how negative) the size
// field is; bytes 2-5 are the foreign identifier; the rest is the chunk's data.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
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

constexpr AAX_CTypeID kChunkID = AAX_FourCC("qvle");
constexpr int kChunkSize = kNumParams * 8;
constexpr size_t kHeaderSize = 6;
constexpr float kSampleRates[4] = {44100.f, 48000.f, 96000.f, 192000.f};
constexpr int kBlockSize = 512;

enum class SizeField
{
  kExact,
  kShorter,
  kZero,
  kNegative,
};

[[noreturn]] void Fail(const char* what, int paramIdx, double value)
{
  std::fprintf(stderr, "chunk fuzz: %s (parameter %d, value %.17g)\n", what, paramIdx, value);
  std::abort();
}

struct EffectDeleter
{
  void operator()(AAX_IEffectParameters* effect) const { effect->Release(); }
};
using EffectPtr = std::unique_ptr<AAX_IEffectParameters, EffectDeleter>;

/** A chunk as a host allocates it: the header, then exactly the data's bytes. */
class ChunkBuffer
{
public:
  ChunkBuffer(const uint8_t* data, size_t size, int32_t sizeField)
      : mBytes(AAX_ChunkAllocationSize(static_cast<uint32_t>(size)), 0)
  {
    Get()->fSize = sizeField;
    if (size) std::memcpy(Get()->fData, data, size);
  }
  AAX_SPlugInChunk* Get() { return reinterpret_cast<AAX_SPlugInChunk*>(mBytes.data()); }

private:
  std::vector<unsigned char> mBytes;
};

int32_t SizeFieldFor(SizeField kind, uint8_t amount, size_t dataSize)
{
  const auto exact = static_cast<int32_t>(dataSize);
  switch (kind)
  {
  case SizeField::kExact:
    return exact;
  case SizeField::kShorter:
    return exact > amount ? exact - amount : 0;
  case SizeField::kZero:
    return 0;
  case SizeField::kNegative:
    return amount == 255 ? std::numeric_limits<int32_t>::min() : -1 - static_cast<int32_t>(amount);
  }
  return exact;
}

std::vector<double> ValuesOf(const Quorvale& plug)
{
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<size_t>(i)] = plug.GetParam(i)->Value();
  return values;
}

std::vector<uint8_t> GetChunk(AAX_IEffectParameters& effect)
{
  uint32_t size = 0;
  if (effect.GetChunkSize(kChunkID, &size) != AAX_SUCCESS || size != kChunkSize)
    Fail("chunk size", -1, static_cast<double>(size));
  // Exactly what the host allocates for that size: a longer write is a sanitizer report.
  std::vector<unsigned char> bytes(AAX_ChunkAllocationSize(size), 0);
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  if (effect.GetChunk(kChunkID, chunk) != AAX_SUCCESS) Fail("stored chunk refused", -1, 0.0);
  if (chunk->fSize != kChunkSize) Fail("stored chunk's size field", -1, chunk->fSize);
  return {chunk->fData, chunk->fData + kChunkSize};
}

Quorvale& PlugOf(const EffectPtr& effect)
{
  auto* plug = dynamic_cast<Quorvale*>(effect.get());
  if (!plug) Fail("no instance", -1, 0.0);
  return *plug;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < kHeaderSize) return -1;
  const auto sizeKind = static_cast<SizeField>(data[0] & 3);
  const bool foreignID = (data[0] & 4) != 0;
  const float sampleRate = kSampleRates[(data[0] >> 3) & 3];
  const bool renderFirst = (data[0] & 32) != 0;
  AAX_CTypeID chunkID = kChunkID;
  if (foreignID) std::memcpy(&chunkID, data + 2, sizeof chunkID);
  const uint8_t* bytes = data + kHeaderSize;
  const size_t byteCount = size - kHeaderSize;
  const int32_t sizeField = SizeFieldFor(sizeKind, data[1], byteCount);

  RecordingController controller(sampleRate);
  EffectPtr effect(AAX_CIPlugParameters::Create());
  if (!effect || effect->Initialize(&controller) != AAX_SUCCESS) Fail("initialisation", -1, 0.0);
  Quorvale& plug = PlugOf(effect);
  RenderDriver driver(*effect, &AAX_CIPlugParameters::StaticRenderAudio);
  if (!driver.Attached()) Fail("render target not attached", -1, 0.0);
  std::vector<float> in(kBlockSize), outL(kBlockSize), outR(kBlockSize);
  for (size_t s = 0; s < in.size(); ++s)
    in[s] = static_cast<float>(std::sin(0.05 * static_cast<double>(s)));
  if (renderFirst) driver.Render(in.data(), in.data(), outL.data(), outR.data(), kBlockSize);

  const std::vector<double> before = ValuesOf(plug);
  ChunkBuffer chunk(bytes, byteCount, sizeField);
  const AAX_Result result = effect->SetChunk(chunkID, chunk.Get());

  // Every parameter in its range and on its step, and the host sees what the plug-in holds.
  const std::vector<double> values = ValuesOf(plug);
  for (int i = 0; i < kNumParams; ++i)
  {
    const iplug::IParam& param = *plug.GetParam(i);
    const double value = values[static_cast<size_t>(i)];
    if (!(value >= param.GetMin() && value <= param.GetMax())) Fail("value outside its range", i, value);
    if (param.Constrain(value) != value) Fail("value between steps", i, value);
    double normalized = -1.0;
    if (effect->GetParameterNormalizedValue(std::to_string(i + 1).c_str(), &normalized) != AAX_SUCCESS)
      Fail("host parameter missing", i, 0.0);
    if (normalized != param.GetNormalized()) Fail("host sees another value", i, normalized);
  }

  if (chunkID != kChunkID)
  {
    if (result != AAX_ERROR_INVALID_CHUNK_ID) Fail("foreign chunk not refused", -1, result);
    if (values != before) Fail("foreign chunk changed the parameters", -1, 0.0);
  }
  else
  {
    if (result != AAX_SUCCESS) Fail("chunk refused", -1, result);
    // The same bytes, as far as the size field reaches, restored in process on a fresh instance.
    EffectPtr reference(AAX_CIPlugParameters::Create());
    Quorvale& referencePlug = PlugOf(reference);
    iplug::IByteChunk restored;
    restored.PutBytes(bytes, sizeField > 0 ? sizeField : 0);
    {
      iplug::ParamGateScope gate(referencePlug.GetParamGate());
      referencePlug.UnserializeState(restored, 0);
      referencePlug.OnParamReset(iplug::kPresetRecall);
      referencePlug.OnRestoreState();
    }
    const std::vector<double> expected = ValuesOf(referencePlug);
    for (int i = 0; i < kNumParams; ++i)
      if (values[static_cast<size_t>(i)] != expected[static_cast<size_t>(i)])
        Fail("differs from the in-process restore", i, values[static_cast<size_t>(i)]);
  }

  // The stored chunk holds the values, and restoring it changes nothing.
  const std::vector<uint8_t> stored = GetChunk(*effect);
  for (int i = 0; i < kNumParams; ++i)
  {
    double value = 0.0;
    std::memcpy(&value, &stored[8 * static_cast<size_t>(i)], sizeof value); // little-endian, as the chunk
    if (value != values[static_cast<size_t>(i)]) Fail("stored chunk differs", i, value);
  }
  ChunkBuffer again(stored.data(), stored.size(), kChunkSize);
  if (effect->SetChunk(kChunkID, again.Get()) != AAX_SUCCESS) Fail("stored chunk refused back", -1, 0.0);
  if (ValuesOf(plug) != values) Fail("stored chunk restores other values", -1, 0.0);

  // The restored plug-in still processes, and its output is a number.
  for (int block = 0; block < 2; ++block)
  {
    driver.Render(in.data(), in.data(), outL.data(), outR.data(), kBlockSize);
    for (size_t s = 0; s < outL.size(); ++s)
      if (!std::isfinite(outL[s]) || !std::isfinite(outR[s])) Fail("output not finite", -1, outL[s]);
  }
  return 0;
}
