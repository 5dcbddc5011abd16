// GetPluginFactory, the factory information and class information of Quorvale, and the creation callback.
#include <new>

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

/** A new factory with Quorvale's class registered, its one reference for the caller; null when it cannot
 * be allocated. */
CPluginFactory* MakeFactory()
{
  // The factory information, once per process.
  static const PFactoryInfo factoryInfo("Halvercon", "https://www.halvercon.com", "mailto:info@halvercon.com",
                                        PFactoryInfo::kUnicode);

  // A new factory.
  auto* factory = new (std::nothrow) CPluginFactory(factoryInfo);
  if (!factory) return nullptr;

  // The class ID.
  TUID cid;
  quorvale::vst3::MakeClassId(cid);

  // The class information, once per process.
  static const PClassInfo2 componentClass(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Quorvale",
                                          Vst::kSimpleModeSupported, "Fx|Spatial", "", "1.0.5",
                                          kVstVersionString);

  // The class, with the creation callback and no context; the result is not checked.
  factory->registerClass(&componentClass, createInstance, nullptr);
  return factory;
}
} // namespace

/** Any thread: the live factory with one more reference, or, when there is none, a new one whose class is
 * registered before any caller sees it; null when no factory can be allocated. */
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
  return GetOrMakePluginFactory(&MakeFactory);
}
