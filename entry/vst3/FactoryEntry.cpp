// GetPluginFactory, the factory information and class information of Quorvale, and the creation callback.
#include "ClassIds.h"
#include "PluginFactory.h"
#include "Quorvale.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vsttypes.h"

using namespace Steinberg;

namespace
{
/** The factory's creation callback: a new, independent plug-in object; the context is ignored. */
FUnknown* createInstance(void* /*context*/)
{
  iplug::Plugin* plug = iplug::MakePlug(iplug::InstanceInfo{});
  return static_cast<Vst::IAudioProcessor*>(plug);
}
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
  // 1. A live factory: one more reference to it.
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }

  // 2. The factory information, once per process.
  static const PFactoryInfo factoryInfo("Halvercon", "https://www.halvercon.com", "mailto:info@halvercon.com",
                                        PFactoryInfo::kUnicode);

  // 3. A new factory; its one reference goes to the caller.
  gPluginFactory = new CPluginFactory(factoryInfo);

  // 4. The class ID.
  TUID cid;
  quorvale::vst3::MakeClassId(cid);

  // 5. The class information, once per process.
  static const PClassInfo2 componentClass(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Quorvale",
                                          Vst::kSimpleModeSupported, "Fx|Spatial", "", "1.0.5",
                                          kVstVersionString);

  // 6. The class, with the creation callback and no context; the result is not checked.
  gPluginFactory->registerClass(&componentClass, createInstance, nullptr);

  // 7.
  return gPluginFactory;
}
