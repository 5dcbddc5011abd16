// The plug-in factory in the role of the VST 3 SDK's Steinberg::CPluginFactory, which Debian's copy
// of the SDK (juce-modules-source-data, SDK 3.7.2) does not ship. Same name, interface and
// behaviour as the SDK's class: the factory keeps a table of registered classes, answers
// IPluginFactory, IPluginFactory2 and IPluginFactory3, counts its references and clears
// Steinberg::gPluginFactory when the factory it points to is destroyed. Unlike the SDK's, the module's
// factory may be fetched and released from several threads at once (GetOrMakePluginFactory).
#pragma once

#include <atomic>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg
{

class CPluginFactory : public IPluginFactory3
{
public:
  using CreateFunc = FUnknown* (*)(void* context);

  explicit CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();

  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  /** Registers a class; false (and nothing registered) when the class table cannot grow or an
      argument is null. */
  bool registerClass(const PClassInfo* info, CreateFunc createFunc, void* context = nullptr);
  bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
  bool registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context = nullptr);
  bool isClassRegistered(const FUID& cid) const;
  void removeAllClasses();

  // FUnknown
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
  uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
  uint32 PLUGIN_API release() SMTG_OVERRIDE;

  // IPluginFactory
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
  int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;

  // IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

  // IPluginFactory3
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
  tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

  /** Current reference count (for tests and diagnostics). */
  uint32 refCount() const { return mRefCount.load(); }

private:
  struct ClassEntry
  {
    PClassInfo2 info8;
    PClassInfoW info16;
    CreateFunc createFunc;
    void* context;
    bool isUnicode;
  };

  bool growClasses();
  ClassEntry* addEntry();

  std::atomic<uint32> mRefCount{1};
  PFactoryInfo mFactoryInfo;
  ClassEntry* mClasses = nullptr; // malloc'ed: growth failure is a result, never an exception
  int32 mClassCount = 0;
  int32 mMaxClassCount = 0;
};

/** The module-wide factory pointer of the SDK: null until the first GetPluginFactory, then the live
    factory; the factory's destructor sets it back to null. */
extern CPluginFactory* gPluginFactory;

/** Any thread: the live gPluginFactory with one reference added, or else a new factory from makeFactory
    (its classes registered, its one reference for the caller) published as gPluginFactory; null when
    makeFactory cannot make one. A factory's last release waits for this and this for it, so no caller
    is handed a factory that is being destroyed, and concurrent first calls share one factory. */
CPluginFactory* GetOrMakePluginFactory(CPluginFactory* (*makeFactory)());

} // namespace Steinberg
