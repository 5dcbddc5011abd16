/*
 * Implements the test host. A process-wide module is loaded once with dlopen. Host-side COM
 * objects record or supply what the plug-in exchanges with the host. Plugin drives one instance
 * from creation through initialisation, activation, processing, state and shutdown, in that order.
 * Process builds one stereo main input, one stereo side chain and one stereo output, passing
 * 64-bit buffers directly or 32-bit copies that are widened back after the call. Stream is an
 * in-memory byte stream with an optional per-read limit and optional failure on short reads, used
 * by GetState and SetState.
 */
#include "TestHost.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace testhost
{

Module& Module::Get()
{
  // The lambda runs on the first call only. If it throws, the static stays uninitialised and a
  // later Get tries again, as the language rules for function-local statics require.
  static Module module = []
  {
    Module m;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
    // mid-test; RTLD_LOCAL keeps the bundle's symbols out of the global namespace.
    m.handle = dlopen(QUORVALE_VST3_SO, RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    m.moduleEntry = reinterpret_cast<EntryFn>(dlsym(m.handle, "ModuleEntry"));
    m.moduleExit = reinterpret_cast<ExitFn>(dlsym(m.handle, "ModuleExit"));
    m.bundleEntry = reinterpret_cast<EntryFn>(dlsym(m.handle, "bundleEntry"));
    m.bundleExit = reinterpret_cast<ExitFn>(dlsym(m.handle, "bundleExit"));
    m.getPluginFactory = reinterpret_cast<GetFactoryProc>(dlsym(m.handle, "GetPluginFactory"));
    // bundleEntry and bundleExit may stay null; only these three entry points are required.
    if (!m.moduleEntry || !m.moduleExit || !m.getPluginFactory)
      throw std::runtime_error("missing entry points");
    if (!m.moduleEntry(m.handle)) throw std::runtime_error("ModuleEntry returned false");
    return m;
  }();
  return module;
}

tresult PLUGIN_API HostApplication::getName(String128 name)
{
  size_t i = 0;
  // At most 127 characters are copied, leaving index 127 for the terminator in the 128-element
  // buffer. For example, a 200-character name is cut to 127 characters and name[127] = 0.
  for (; i < mName.size() && i < 127; ++i)
    name[i] = static_cast<TChar>(mName[i]);
  name[i] = 0;
  return kResultOk;
}

tresult ComponentHandler::Record(Event event)
{
  // beforeEvent runs before the lock is taken and onEvent after it is released. Either hook may
  // therefore block, or call Take or Peek, without deadlocking on mMutex.
  if (beforeEvent) beforeEvent(event);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
  }
  if (onEvent) onEvent(event);
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID id)
{
  return Record({Event::kBegin, id, 0.0});
}

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue value)
{
  return Record({Event::kPerform, id, value});
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID id)
{
  return Record({Event::kEnd, id, 0.0});
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
  // Restart has no parameter, so id is 0 and the flags travel in the value field as a double.
  return Record({Event::kRestart, 0, static_cast<double>(flags)});
}

std::vector<ComponentHandler::Event> ComponentHandler::Take()
{
  std::lock_guard<std::mutex> lock(mMutex);
  // Swaps in an empty vector under the lock, so each event is returned by exactly one Take; Peek
  // copies the events and leaves them in place.
  return std::exchange(mEvents, {});
}

std::vector<ComponentHandler::Event> ComponentHandler::Peek()
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mEvents;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
  if (index < 0 || index >= static_cast<int32>(mPoints.size())) return kResultFalse;
  sampleOffset = mPoints[static_cast<size_t>(index)].first;
  value = mPoints[static_cast<size_t>(index)].second;
  return kResultTrue;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
  // Points are appended in call order, with no sorting by offset and no merging of duplicate
  // offsets.
  mPoints.emplace_back(sampleOffset, value);
  index = static_cast<int32>(mPoints.size()) - 1;
  return kResultTrue;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
  if (index < 0 || index >= static_cast<int32>(mQueues.size())) return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
  // The linear search reuses the queue of an id already present, so two Adds for one id become two
  // points in one queue rather than two queues.
  for (size_t i = 0; i < mQueues.size(); ++i)
  {
    if (mQueues[i]->getParameterId() == id)
    {
      index = static_cast<int32>(i);
      return mQueues[i].get();
    }
  }
  mQueues.push_back(std::make_unique<ParamValueQueue>(id));
  index = static_cast<int32>(mQueues.size()) - 1;
  return mQueues.back().get();
}

void ParameterChanges::Add(ParamID id, double value, int32 offset)
{
  int32 index = 0;
  int32 point = 0;
  addParameterData(id, index)->addPoint(offset, value, point);
}

bool ParameterChanges::LastValue(ParamID id, double& value)
{
  for (auto& queue : mQueues)
  {
    // Uses the first queue for id that has points and returns its last-added point, which is not
    // necessarily the one with the greatest offset.
    if (queue->getParameterId() != id || queue->getPointCount() == 0) continue;
    int32 offset = 0;
    return queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue;
  }
  return false;
}

tresult PLUGIN_API Stream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  // If a seek left mPos past the end, available is negative and the outer max clamps the copy to
  // zero. For example, with 10 bytes, mPos 8, numBytes 4 and no limit, n = 2 and mPos becomes 10;
  // with failShortReads set, the result is kResultFalse.
  const int64 available = static_cast<int64>(mBytes.size()) - mPos;
  int64 n64 = std::max<int64>(0, std::min<int64>(available, numBytes));
  if (mMaxPerRead > 0) n64 = std::min<int64>(n64, mMaxPerRead);
  const int32 n = static_cast<int32>(n64);
  if (n > 0) std::memcpy(buffer, mBytes.data() + mPos, static_cast<size_t>(n));
  mPos += n;
  if (numBytesRead) *numBytesRead = n;
  return (mFailShortReads && n < numBytes) ? kResultFalse : kResultTrue;
}

tresult PLUGIN_API Stream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  // Writing past the end grows the buffer; any gap left by seeking beyond the end is zero-filled
  // by resize.
  if (mPos + numBytes > static_cast<int64>(mBytes.size()))
    mBytes.resize(static_cast<size_t>(mPos + numBytes));
  std::memcpy(mBytes.data() + mPos, buffer, static_cast<size_t>(numBytes));
  mPos += numBytes;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultTrue;
}

tresult PLUGIN_API Stream::seek(int64 pos, int32 mode, int64* result)
{
  int64 target = pos;
  if (mode == kIBSeekCur) target = mPos + pos;
  if (mode == kIBSeekEnd) target = static_cast<int64>(mBytes.size()) + pos;
  // Only a negative target fails. A mode other than current or end is taken as absolute, and
  // targets past the end are accepted.
  if (target < 0) return kResultFalse;
  mPos = target;
  if (result) *result = mPos;
  return kResultTrue;
}

tresult PLUGIN_API Stream::tell(int64* pos)
{
  if (pos) *pos = mPos;
  return kResultTrue;
}

Plugin::Plugin()
{
  // Only the factory's first class, index 0, is instantiated.
  IPluginFactory* factory = Module::Get().getPluginFactory();
  PClassInfo info;
  factory->getClassInfo(0, &info);
  void* obj = nullptr;
  if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj)
    throw std::runtime_error("createInstance failed");
  component = static_cast<IComponent*>(obj);
  factory->release();
  // Processor, controller and unit info are all obtained from the component object itself. Each
  // successful query holds a reference that the destructor releases.
  if (component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk)
    throw std::runtime_error("no IAudioProcessor");
  if (component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
    throw std::runtime_error("no IEditController");
  if (component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&unitInfo)) != kResultOk)
    throw std::runtime_error("no IUnitInfo");
}

Plugin::~Plugin()
{
  // Shutdown runs first so processing stops and terminate is called before the references are
  // dropped; they are released in reverse order of acquisition.
  Shutdown();
  unitInfo->release();
  controller->release();
  processor->release();
  component->release();
}

void Plugin::Initialize(const std::string& hostName)
{
  host = std::make_unique<HostApplication>(hostName);
  // initialized is set only after success, so Shutdown never terminates a component whose
  // initialize failed.
  if (component->initialize(host.get()) != kResultOk) throw std::runtime_error("initialize failed");
  initialized = true;
  controller->setComponentHandler(&handler);
}

tresult Plugin::Setup(double sampleRate, int maxBlock, int32 size)
{
  // Fields in order: process mode, sample size, maximum block, sample rate. If setupProcessing
  // fails, nothing is activated and sampleSize keeps its previous value, so Process keeps the old
  // buffer format.
  ProcessSetup setup{kRealtime, size, maxBlock, sampleRate};
  const tresult result = processor->setupProcessing(setup);
  if (result != kResultOk) return result;
  sampleSize = size;
  component->setActive(true);
  active = true;
  processor->setProcessing(true);
  return kResultOk;
}

void Plugin::Shutdown()
{
  // Undoes Setup in reverse order, then detaches the handler before terminate. The flags make a
  // second call, such as the destructor's after an explicit Shutdown, do nothing.
  if (active)
  {
    processor->setProcessing(false);
    component->setActive(false);
    active = false;
  }
  if (initialized)
  {
    controller->setComponentHandler(nullptr);
    component->terminate();
    initialized = false;
  }
}

void Plugin::Process(const std::vector<double>& inL, const std::vector<double>& inR,
                     std::vector<double>& outL, std::vector<double>& outR, ParameterChanges* inChanges,
                     ParameterChanges* outChanges, const std::vector<double>* scL,
                     const std::vector<double>* scR)
{
  // The block length comes from inL; inR and any side-chain vectors must be at least that long.
  const int32 n = static_cast<int32>(inL.size());
  outL.assign(static_cast<size_t>(n), 0.0);
  outR.assign(static_cast<size_t>(n), 0.0);
  std::vector<double> zeros(static_cast<size_t>(n), 0.0);
  // A missing side-chain channel is fed silence of the block's length, so the side-chain bus
  // always has two valid channels.
  const std::vector<double>& sL = scL ? *scL : zeros;
  const std::vector<double>& sR = scR ? *scR : zeros;

  // 64-bit buffers, or 32-bit copies of them.
  std::vector<std::vector<float>> f32(6, std::vector<float>(static_cast<size_t>(n)));
  // The copies give the plug-in non-const pointers without touching the caller's const vectors. In
  // 32-bit mode, f32 slots 0 to 3 take the converted inputs and slots 4 and 5 the output.
  std::vector<double> in64[4] = {inL, inR, sL, sR};
  void* inPtrs[4];
  void* outPtrs[2];
  if (sampleSize == kSample64)
  {
    for (int c = 0; c < 4; ++c)
      inPtrs[c] = in64[c].data();
    outPtrs[0] = outL.data();
    outPtrs[1] = outR.data();
  }
  else
  {
    for (int c = 0; c < 4; ++c)
    {
      for (int32 s = 0; s < n; ++s)
        f32[static_cast<size_t>(c)][static_cast<size_t>(s)] =
            static_cast<float>(in64[c][static_cast<size_t>(s)]);
      inPtrs[c] = f32[static_cast<size_t>(c)].data();
    }
    outPtrs[0] = f32[4].data();
    outPtrs[1] = f32[5].data();
  }

  AudioBusBuffers inputs[2];
  inputs[0].numChannels = 2;
  // Only channelBuffers64 is set. In the SDK it shares a union with channelBuffers32, so the same
  // pointer array serves both sample sizes.
  inputs[0].channelBuffers64 = reinterpret_cast<Sample64**>(&inPtrs[0]);
  inputs[1].numChannels = 2;
  inputs[1].channelBuffers64 = reinterpret_cast<Sample64**>(&inPtrs[2]);
  AudioBusBuffers outputs[1];
  outputs[0].numChannels = 2;
  outputs[0].channelBuffers64 = reinterpret_cast<Sample64**>(&outPtrs[0]);

  ProcessData data;
  data.processMode = kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = n;
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = inputs;
  data.outputs = outputs;
  data.inputParameterChanges = inChanges;
  data.outputParameterChanges = outChanges;
  processor->process(data);

  // In 32-bit mode the output is widened back into outL and outR; in 64-bit mode the plug-in wrote
  // there directly.
  if (sampleSize == kSample32)
  {
    for (int32 s = 0; s < n; ++s)
    {
      outL[static_cast<size_t>(s)] = f32[4][static_cast<size_t>(s)];
      outR[static_cast<size_t>(s)] = f32[5][static_cast<size_t>(s)];
    }
  }
}

std::vector<uint8_t> Plugin::GetState()
{
  Stream stream;
  // Each call gets a fresh stream starting empty at position 0, and the bytes returned are
  // everything written.
  if (component->getState(&stream) != kResultOk) throw std::runtime_error("getState failed");
  return stream.Bytes();
}

tresult Plugin::SetState(std::vector<uint8_t> bytes, bool failShortReads)
{
  // The stream starts at position 0 over the given bytes. Passing failShortReads makes any read
  // that is cut short report kResultFalse.
  Stream stream(std::move(bytes), failShortReads);
  return component->setState(&stream);
}

double ReadDouble(const std::vector<uint8_t>& bytes, size_t offset)
{
  uint64_t bits = 0;
  // Byte offset+i is shifted left by 8*i, so bytes[offset] is the least significant. at() throws
  // std::out_of_range when fewer than eight bytes remain.
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<uint64_t>(bytes.at(offset + static_cast<size_t>(i))) << (8 * i);
  double value;
  // memcpy reinterprets the assembled bits as a double without breaking aliasing rules;
  // WriteDouble mirrors this in the other direction.
  std::memcpy(&value, &bits, 8);
  return value;
}

void WriteDouble(std::vector<uint8_t>& bytes, size_t offset, double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i)
    bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(bits >> (8 * i));
}

std::string ToUtf8(const TChar* text)
{
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

} // namespace testhost
