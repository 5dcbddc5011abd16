// A small VST 3 host of our own for the tests: loads the built bundle's shared object with dlopen, calls its
// entry points, and drives one plug-in instance through the real interfaces.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace testhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

/** The loaded module: entry points looked up with dlsym. Loaded once per test process. */
struct Module
{
  using EntryFn = bool (*)(void*);
  using ExitFn = bool (*)();
  void* handle = nullptr;
  EntryFn moduleEntry = nullptr;
  ExitFn moduleExit = nullptr;
  EntryFn bundleEntry = nullptr;
  ExitFn bundleExit = nullptr;
  GetFactoryProc getPluginFactory = nullptr;

  /** The module of the built bundle, entered once (ModuleEntry) for the whole test process. */
  static Module& Get();
};

/** Base for host-side COM objects: reference counting and one interface. */
template <typename Interface> class HostObject : public Interface
{
public:
  virtual ~HostObject() = default;
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefs; }
  uint32 PLUGIN_API release() override { return --mRefs; } // owned by the test, never deleted here

private:
  std::atomic<uint32> mRefs{1};
};

/** IHostApplication returning a name. */
class HostApplication : public HostObject<IHostApplication>
{
public:
  explicit HostApplication(std::string name) : mName(std::move(name)) {}
  tresult PLUGIN_API getName(String128 name) override;
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kNotImplemented;
  }

private:
  std::string mName;
};

/** IComponentHandler recording what the plug-in tells the host. */
class ComponentHandler : public HostObject<IComponentHandler>
{
public:
  struct Event
  {
    enum Kind
    {
      kBegin,
      kPerform,
      kEnd,
      kRestart
    } kind;
    ParamID id;   // 0 for restart
    double value; // normalised value, or the restart flags
  };
  tresult PLUGIN_API beginEdit(ParamID id) override;
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override;
  tresult PLUGIN_API endEdit(ParamID id) override;
  tresult PLUGIN_API restartComponent(int32 flags) override;

  std::vector<Event> Take();
  std::vector<Event> Peek();

  /** Called on the plug-in's calling thread at each call, after recording it. */
  std::function<void(const Event&)> onEvent;
  /** Called on the plug-in's calling thread at each call, before recording it: a host whose handler takes a
   * lock of its own first. */
  std::function<void(const Event&)> beforeEvent;

private:
  tresult Record(Event event);

  std::mutex mMutex;
  std::vector<Event> mEvents;
};

class ParamValueQueue : public HostObject<IParamValueQueue>
{
public:
  explicit ParamValueQueue(ParamID id) : mId(id) {}
  ParamID PLUGIN_API getParameterId() override { return mId; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
  tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
  ParamID mId;
  std::vector<std::pair<int32, ParamValue>> mPoints;
};

class ParameterChanges : public HostObject<IParameterChanges>
{
public:
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(mQueues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;

  /** Convenience: one point for id. */
  void Add(ParamID id, double value, int32 offset = 0);
  /** The last value of id, if any. */
  bool LastValue(ParamID id, double& value);

private:
  std::vector<std::unique_ptr<ParamValueQueue>> mQueues;
};

/** An in-memory IBStream. With failShortReads, a read that yields fewer bytes than asked reports failure
 * (as WaveLab's streams do). */
class Stream : public HostObject<IBStream>
{
public:
  Stream() = default;
  explicit Stream(std::vector<uint8_t> bytes, bool failShortReads = false)
      : mBytes(std::move(bytes)), mFailShortReads(failShortReads)
  {
  }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
  tresult PLUGIN_API tell(int64* pos) override;

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  /** Each read gives at most this many bytes (0: no limit), as some hosts' streams do. */
  void SetMaxBytesPerRead(int32 max) { mMaxPerRead = max; }

private:
  std::vector<uint8_t> mBytes;
  int64 mPos = 0;
  bool mFailShortReads = false;
  int32 mMaxPerRead = 0;
};

/** One plug-in instance created through the bundle's factory and driven like a host. */
class Plugin
{
public:
  /** Creates (not yet initialised). */
  Plugin();
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  /** initialize with a host context named hostName, then the component handler. */
  void Initialize(const std::string& hostName = "Quorvale Test Host");
  /** setupProcessing + setActive(true) + setProcessing(true). */
  tresult Setup(double sampleRate, int maxBlock = 512, int32 sampleSize = kSample64);
  void Shutdown();

  /** One processing call: stereo main input (and, if given, the side chain) to stereo output. */
  void Process(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
               std::vector<double>& outR, ParameterChanges* inChanges = nullptr,
               ParameterChanges* outChanges = nullptr, const std::vector<double>* scL = nullptr,
               const std::vector<double>* scR = nullptr);

  std::vector<uint8_t> GetState();
  tresult SetState(std::vector<uint8_t> bytes, bool failShortReads = false);

  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  IUnitInfo* unitInfo = nullptr;
  std::unique_ptr<HostApplication> host;
  ComponentHandler handler;
  int32 sampleSize = kSample64;
  bool initialized = false;
  bool active = false;
};

/** Little-endian double at offset. */
double ReadDouble(const std::vector<uint8_t>& bytes, size_t offset);
void WriteDouble(std::vector<uint8_t>& bytes, size_t offset, double value);
std::string ToUtf8(const TChar* text);

} // namespace testhost
