/*
 * Hosts a VST 3 bundle for the comparison by loading its Linux shared library directly and driving
 * one audio-effect class as a minimal host. The constructor enters the module, creates the first
 * audio-effect class from the factory, initialises it with a Host, looks its parameters up by
 * title, then sets stereo buses, the processing setup and the active state, and points every input
 * bus at local buffers. The values FindSettings collects reach the plug-in as one-point queues
 * with the first Process call only. The destructor undoes these steps in reverse order.
 */
#include "Vst3Plugin.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

/** One interface with reference counting; the objects live as long as the plug-in that uses them. */
template <typename Interface> class HostObject : public Interface
{
public:
  virtual ~HostObject() = default;
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    // Answers only for its own interface and FUnknown, so the plug-in finds nothing else on these
    // objects.
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  // Counting does nothing and release never deletes: every such object is a member of Vst3Plugin
  // and is destroyed with it.
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

class Host : public HostObject<IHostApplication>
{
public:
  tresult PLUGIN_API getName(String128 name) override
  {
    const char* text = "Quorvale peer comparison";
    // Runs up to strlen inclusive, so the terminating null is copied too, each ASCII char widened;
    // the 24 characters fit String128.
    for (size_t i = 0; i <= std::strlen(text); ++i)
      name[i] = static_cast<char16>(text[i]);
    return kResultOk;
  }
  tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    // The host makes no objects for the plug-in.
    return kNotImplemented;
  }
};

/** One value at the block's start. */
class ValueQueue : public HostObject<IParamValueQueue>
{
public:
  ValueQueue(ParamID id, ParamValue value) : mId(id), mValue(value) {}
  ParamID PLUGIN_API getParameterId() override { return mId; }
  int32 PLUGIN_API getPointCount() override { return 1; }
  // Every queue holds exactly one point, at sample offset 0, so the value applies from the block's
  // first sample; any index but 0 is rejected.
  tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
  {
    if (index != 0) return kInvalidArgument;
    sampleOffset = 0;
    value = mValue;
    return kResultOk;
  }
  // Read-only: the plug-in cannot add points.
  tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

private:
  ParamID mId;
  ParamValue mValue;
};

class Changes : public HostObject<IParameterChanges>
{
public:
  void Add(ParamID id, ParamValue value) { mQueues.emplace_back(id, value); }
  int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(mQueues.size()); }
  IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
  {
    // An index out of range returns null rather than reading past mQueues.
    return index >= 0 && index < getParameterCount() ? &mQueues[static_cast<size_t>(index)] : nullptr;
  }
  // Passed only as input changes, so no output queues are ever created.
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }

private:
  // Queues are held by value; the addresses getParameterData hands out stay valid because Add is
  // only called from FindSettings, inside the constructor.
  std::vector<ValueQueue> mQueues;
};

class Vst3Plugin final : public TimedPlugin
{
public:
  Vst3Plugin(const std::string& bundle, std::string name, double sampleRate, int maxBlock,
             const std::vector<std::pair<std::string, double>>& settings)
      : mName(std::move(name))
  {
    // e.g. bundle out/Quorvale.vst3 leads to out/Quorvale.vst3/Contents/x86_64-linux/Quorvale.so;
    // only the x86-64 Linux binary is looked for.
    const std::filesystem::path so = std::filesystem::path(bundle) / "Contents" / "x86_64-linux" /
                                     (std::filesystem::path(bundle).stem().string() + ".so");
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
    // mid-run.
    mModule = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mModule) throw std::runtime_error(std::string("cannot load ") + so.string() + ": " + ::dlerror());
    using EntryFn = bool (*)(void*);
    const auto entry = reinterpret_cast<EntryFn>(::dlsym(mModule, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactoryProc>(::dlsym(mModule, "GetPluginFactory"));
    if (!entry || !getFactory || !entry(mModule))
      throw std::runtime_error(so.string() + " is no VST 3 module");
    // Records that ModuleEntry succeeded, so the destructor calls ModuleExit only then.
    mEntered = true;

    IPluginFactory* factory = getFactory();
    // Takes the first class whose category is the audio effect one and that creates an IComponent;
    // the loop stops as soon as one is made.
    for (int32 i = 0; factory && i < factory->countClasses() && !mComponent; ++i)
    {
      PClassInfo info;
      void* object = nullptr;
      if (factory->getClassInfo(i, &info) == kResultOk &&
          std::strcmp(info.category, kVstAudioEffectClass) == 0 &&
          factory->createInstance(info.cid, IComponent::iid, &object) == kResultOk)
        mComponent = static_cast<IComponent*>(object);
    }
    // The factory reference from GetPluginFactory is released at once; the component holds its
    // own.
    if (factory) factory->release();
    if (!mComponent) throw std::runtime_error(bundle + " has no audio effect");
    // The processor is the same object reached by queryInterface, which counts a reference that
    // the destructor releases.
    if (mComponent->initialize(&mHost) != kResultOk ||
        mComponent->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor)) != kResultOk)
      throw std::runtime_error(bundle + ": the audio processor does not initialise");

    // Settings are gathered here, before activation, and sent with the first block.
    FindSettings(bundle, settings);

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    const int32 inputBuses = mComponent->getBusCount(kAudio, kInput);
    // Every input bus, main and side chain alike, is asked for stereo, with one stereo output.
    std::vector<SpeakerArrangement> inputs(static_cast<size_t>(inputBuses), stereo);
    mProcessor->setBusArrangements(inputs.data(), inputBuses, &stereo, 1);
    // Only the first input and output bus are activated.
    mComponent->activateBus(kAudio, kInput, 0, true);
    mComponent->activateBus(kAudio, kOutput, 0, true);
    // maxBlock is the most any Process call may pass, since every buffer below is that long.
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    if (mProcessor->setupProcessing(setup) != kResultOk || mComponent->setActive(true) != kResultOk)
      throw std::runtime_error(bundle + ": processing cannot be set up");
    mProcessor->setProcessing(true);

    // Every input bus gets a stereo pair: the main one the signal, any other (the side chain) silence.
    const auto block = static_cast<size_t>(maxBlock);
    mSilence.assign(block, 0.f);
    mOutLeft.assign(block, 0.f);
    mOutRight.assign(block, 0.f);
    mInLeft.assign(block, 0.f);
    mInRight.assign(block, 0.f);
    // Bus b reads pointers 2b and 2b+1; all start at the shared silence, then bus 0 is pointed at
    // the caller's input. With two buses: in L, in R, silence, silence.
    mInputPointers.assign(2 * static_cast<size_t>(inputBuses), mSilence.data());
    mInputPointers[0] = mInLeft.data();
    mInputPointers[1] = mInRight.data();
    // All buffers are sized before any pointer is taken and never resized, so these pointers stay
    // valid.
    mInputBuses.resize(static_cast<size_t>(inputBuses));
    for (size_t b = 0; b < mInputBuses.size(); ++b)
    {
      mInputBuses[b].numChannels = 2;
      mInputBuses[b].channelBuffers32 = &mInputPointers[2 * b];
    }
    mOutputPointers[0] = mOutLeft.data();
    mOutputPointers[1] = mOutRight.data();
    mOutputBus.numChannels = 2;
    mOutputBus.channelBuffers32 = mOutputPointers;
  }

  // Stops processing before deactivating, drops the processor reference, terminates and releases
  // the component, then leaves and unloads the module, the reverse of the constructor.
  ~Vst3Plugin() override
  {
    if (mProcessor)
    {
      mProcessor->setProcessing(false);
      mComponent->setActive(false);
      mProcessor->release();
    }
    if (mComponent)
    {
      mComponent->terminate();
      mComponent->release();
    }
    if (mEntered)
      if (const auto exit = reinterpret_cast<bool (*)()>(::dlsym(mModule, "ModuleExit"))) exit();
    if (mModule) ::dlclose(mModule);
  }

  const std::string& Name() const override { return mName; }
  const float* OutputLeft() const override { return mOutLeft.data(); }
  const float* OutputRight() const override { return mOutRight.data(); }

  float* InputLeft() override { return mInLeft.data(); }
  float* InputRight() override { return mInRight.data(); }

  // ProcessData is built afresh per call from the buffers set up in the constructor; n must not
  // exceed maxBlock.
  void Process(int n) override
  {
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = n;
    data.numInputs = static_cast<int32>(mInputBuses.size());
    data.numOutputs = 1;
    data.inputs = mInputBuses.data();
    data.outputs = &mOutputBus;
    // Changes go with the first call only, so the warm-up's first block applies the settings;
    // later calls pass null, meaning no changes.
    data.inputParameterChanges = mSettingsSent ? nullptr : &mSettings;
    mSettingsSent = true;
    mProcessor->process(data);
  }

private:
  // The parameters by title, through the edit controller (the component itself, or its own class).
  void FindSettings(const std::string& bundle, const std::vector<std::pair<std::string, double>>& settings)
  {
    // Works only when the component itself implements IEditController; a plug-in with a separate
    // controller class fails here.
    IEditController* controller = nullptr;
    if (mComponent->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
      throw std::runtime_error(bundle + ": its parameters are not reachable through the component");
    for (const auto& [title, value] : settings)
    {
      bool found = false;
      // A linear search per setting; the first parameter with a matching title wins.
      for (int32 i = 0; i < controller->getParameterCount() && !found; ++i)
      {
        ParameterInfo info{};
        controller->getParameterInfo(i, info);
        std::string text;
        // Each UTF-16 unit is narrowed to char, so only ASCII titles compare as written.
        for (const char16* c = info.title; *c; ++c)
          text += static_cast<char>(*c);
        if (text == title)
        {
          // Values are normalised, 0 to 1, as IParamValueQueue carries them.
          mSettings.Add(info.id, value);
          found = true;
        }
      }
      if (!found) throw std::runtime_error(bundle + " has no parameter \"" + title + "\"");
    }
    controller->release();
  }

  std::string mName;
  Host mHost;
  Changes mSettings;
  // False until the first Process call sends mSettings.
  bool mSettingsSent = false;
  void* mModule = nullptr;
  bool mEntered = false;
  IComponent* mComponent = nullptr;
  IAudioProcessor* mProcessor = nullptr;
  // maxBlock floats each; mSilence backs every input channel other than the main pair.
  std::vector<float> mInLeft, mInRight, mSilence, mOutLeft, mOutRight;
  std::vector<float*> mInputPointers;
  std::vector<AudioBusBuffers> mInputBuses;
  float* mOutputPointers[2] = {};
  AudioBusBuffers mOutputBus;
};
} // namespace

// The caller owns the result; a std::runtime_error from loading passes through.
std::unique_ptr<TimedPlugin> LoadVst3(const std::string& bundle, std::string name, double sampleRate,
                                      int maxBlock,
                                      const std::vector<std::pair<std::string, double>>& settings)
{
  return std::make_unique<Vst3Plugin>(bundle, std::move(name), sampleRate, maxBlock, settings);
}
