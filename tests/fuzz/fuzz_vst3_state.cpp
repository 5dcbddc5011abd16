// Hostile state for the VST 3 bundle: any bytes, through streams that behave as hosts' streams do (reads
// capped in size, short reads that report failure, reads that report success with no bytes, reads that fail
// part way). After the restore every parameter must hold a value inside its range, the plug-in must still
// process, and a stream that behaves gives the same parameters as restoring its bytes in process does.
//
// Input layout: byte 0 selects the stream's behaviour and the host, byte 1 caps each read (0: no cap),
// byte 2 is where a misbehaving stream starts misbehaving (in steps of 2 bytes); the rest is the stream.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Quorvale.h"
#include "TestHost.h"

namespace
{
using namespace testhost;

enum class Behaviour
{
  kPlain,          // every read gives what is there
  kFailShortReads, // a read that gives fewer bytes than asked reports failure
  kEmptySuccessAt, // from the cut on, reads report success with no bytes
  kFailAt,         // from the cut on, reads report failure with no bytes
};

/** The test host's in-memory stream with a host's misbehaviour added from the cut on; it refuses writes. */
class HostileStream : public Stream
{
public:
  HostileStream(const uint8_t* data, size_t size, Behaviour behaviour, int32 cap, int64 cut)
      : Stream(std::vector<uint8_t>(data, data + size), behaviour == Behaviour::kFailShortReads),
        mBehaviour(behaviour), mCut(cut)
  {
    SetMaxBytesPerRead(cap);
  }

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0) return kInvalidArgument;
    int64 pos = 0;
    tell(&pos);
    const bool cutReached = pos >= mCut;
    if (cutReached && mBehaviour == Behaviour::kEmptySuccessAt) return kResultTrue;
    if (cutReached && mBehaviour == Behaviour::kFailAt) return kResultFalse;
    return Stream::read(buffer, numBytes, numBytesRead);
  }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }

private:
  Behaviour mBehaviour;
  int64 mCut;
};

[[noreturn]] void Fail(const char* what, int paramIdx, double value)
{
  std::fprintf(stderr, "state fuzz: %s (parameter %d, value %.17g)\n", what, paramIdx, value);
  std::abort();
}

std::unique_ptr<Quorvale> InProcessInstance()
{
  std::unique_ptr<Quorvale> plug(static_cast<Quorvale*>(iplug::MakePlug({})));
  plug->Initialize("state fuzz");
  return plug;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  Module::Get(); // load the bundle before fuzzing starts, so its coverage counts from the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 3) return -1;
  const auto behaviour = static_cast<Behaviour>(data[0] & 3);
  const bool waveLab = (data[0] & 4) != 0;
  const int32 cap = data[1];
  const int64 cut = 2 * static_cast<int64>(data[2]);
  const uint8_t* stream = data + 3;
  const size_t streamSize = size - 3;

  Plugin plug;
  plug.Initialize(waveLab ? "WaveLab" : "Fuzz Host");
  HostileStream hostile(stream, streamSize, behaviour, cap, cut);
  const tresult result = plug.component->setState(&hostile);

  const std::unique_ptr<Quorvale> reference = InProcessInstance();
  const std::vector<uint8_t> state = plug.GetState();
  if (state.size() != 300) Fail("state is not 300 bytes", -1, static_cast<double>(state.size()));
  for (int i = 0; i < kNumParams; ++i)
  {
    const double value = ReadDouble(state, 8 * static_cast<size_t>(i));
    const iplug::IParam& param = *reference->GetParam(i);
    if (!(value >= param.GetMin() && value <= param.GetMax())) Fail("value outside its range", i, value);
    if (param.Constrain(value) != value) Fail("value between steps", i, value);
    const double normalized = plug.controller->getParamNormalized(static_cast<ParamID>(i));
    if (!(normalized >= 0.0 && normalized <= 1.0)) Fail("host-facing value outside 0 to 1", i, normalized);
  }

  // A stream that behaves: the same parameters as restoring its bytes in process, and success exactly when
  // the values and the host-bypass flag were all there, or the values alone.
  if (behaviour == Behaviour::kPlain)
  {
    iplug::IByteChunk chunk;
    chunk.PutBytes(stream, static_cast<int>(streamSize));
    reference->RestoreState(chunk);
    for (int i = 0; i < kNumParams; ++i)
    {
      const double value = ReadDouble(state, 8 * static_cast<size_t>(i));
      if (value != reference->GetParam(i)->Value()) Fail("differs from the in-process restore", i, value);
    }
    if ((result == kResultOk) != (streamSize >= 300 || streamSize == 296)) Fail("result", -1, result);
  }

  // The restored plug-in still processes, and its output is a number.
  if (plug.Setup(44100.0, 64) != kResultOk) Fail("setup refused", -1, 0.0);
  std::vector<double> in(64, 0.25), outL, outR;
  plug.Process(in, in, outL, outR);
  for (size_t s = 0; s < outL.size(); ++s)
    if (!std::isfinite(outL[s]) || !std::isfinite(outR[s])) Fail("output not finite", -1, outL[s]);
  return 0;
}
