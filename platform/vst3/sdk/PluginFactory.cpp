#include "PluginFactory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Steinberg
{

CPluginFactory* gPluginFactory = nullptr;

namespace
{
// Guards gPluginFactory, and a factory's last reference: taken by GetOrMakePluginFactory and by the
// release that may drop the count to 0, never by the audio thread.
std::mutex gPluginFactoryMutex;

// Like the SDK's factory: start with room for 10 classes, double on growth.
constexpr int32 kInitialClassCount = 10;

// Narrow a UTF-16 string of the class table to 8 bits (ASCII-only class strings, as the SDK's
// factory assumes when it answers getClassInfo for a Unicode-registered class).
void Str16ToStr8(char8* dst, const char16* src, int32 n)
{
  int32 i = 0;
  for (; i < n - 1 && src[i]; ++i)
    dst[i] = static_cast<char8>(src[i] > 127 ? '_' : src[i]);
  for (; i < n; ++i)
    dst[i] = 0;
}
} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
{
  std::memcpy(&mFactoryInfo, &info, sizeof(PFactoryInfo));
}

CPluginFactory::~CPluginFactory()
{
  if (gPluginFactory == this) gPluginFactory = nullptr;
  std::free(mClasses);
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
  {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
  return ++mRefCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
  // Not the last reference: no lock.
  uint32 count = mRefCount.load();
  while (count > 1)
  {
    if (mRefCount.compare_exchange_weak(count, count - 1)) return count - 1;
  }
  // Perhaps the last: GetOrMakePluginFactory may be about to hand this factory out again. Whichever
  // comes second sees what the first did: one more reference, or no factory.
  std::lock_guard<std::mutex> lock(gPluginFactoryMutex);
  count = --mRefCount;
  if (count == 0) delete this; // clears gPluginFactory
  return count;
}

CPluginFactory* GetOrMakePluginFactory(CPluginFactory* (*makeFactory)())
{
  std::lock_guard<std::mutex> lock(gPluginFactoryMutex);
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  gPluginFactory = makeFactory();
  return gPluginFactory;
}

bool CPluginFactory::growClasses()
{
  const int32 newMax = mClasses ? mMaxClassCount * 2 : kInitialClassCount;
  void* grown = std::realloc(mClasses, sizeof(ClassEntry) * static_cast<size_t>(newMax));
  if (!grown) return false;
  mClasses = static_cast<ClassEntry*>(grown);
  mMaxClassCount = newMax;
  return true;
}

CPluginFactory::ClassEntry* CPluginFactory::addEntry()
{
  if (mClassCount >= mMaxClassCount && !growClasses()) return nullptr;
  ClassEntry* entry = &mClasses[mClassCount];
  return new (entry) ClassEntry{}; // value-initialised: every field zero
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunc createFunc, void* context)
{
  if (!info || !createFunc) return false;
  PClassInfo2 info2;
  std::memcpy(info2.cid, info->cid, sizeof(TUID));
  info2.cardinality = info->cardinality;
  std::memcpy(info2.category, info->category, PClassInfo::kCategorySize);
  std::memcpy(info2.name, info->name, PClassInfo::kNameSize);
  return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context)
{
  if (!info || !createFunc) return false;
  ClassEntry* entry = addEntry();
  if (!entry) return false;
  std::memcpy(&entry->info8, info, sizeof(PClassInfo2));
  entry->info16.fromAscii(*info);
  entry->createFunc = createFunc;
  entry->context = context;
  entry->isUnicode = false;
  ++mClassCount;
  return true;
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context)
{
  if (!info || !createFunc) return false;
  ClassEntry* entry = addEntry();
  if (!entry) return false;
  std::memcpy(&entry->info16, info, sizeof(PClassInfoW));
  // The 8-bit record is only used for getClassInfo (IPluginFactory): cid, cardinality, category,
  // name.
  std::memcpy(entry->info8.cid, info->cid, sizeof(TUID));
  entry->info8.cardinality = info->cardinality;
  std::memcpy(entry->info8.category, info->category, PClassInfo::kCategorySize);
  Str16ToStr8(entry->info8.name, info->name, PClassInfo::kNameSize);
  entry->createFunc = createFunc;
  entry->context = context;
  entry->isUnicode = true;
  ++mClassCount;
  return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
  for (int32 i = 0; i < mClassCount; ++i)
  {
    if (FUnknownPrivate::iidEqual(cid, mClasses[i].info16.cid)) return true;
  }
  return false;
}

void CPluginFactory::removeAllClasses()
{
  std::free(mClasses);
  mClasses = nullptr;
  mClassCount = 0;
  mMaxClassCount = 0;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info) return kInvalidArgument;
  std::memcpy(info, &mFactoryInfo, sizeof(PFactoryInfo));
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
  return mClassCount;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  if (!info || index < 0 || index >= mClassCount) return kInvalidArgument;
  const ClassEntry& entry = mClasses[index];
  *info = PClassInfo{};
  std::memcpy(info->cid, entry.info8.cid, sizeof(TUID));
  info->cardinality = entry.info8.cardinality;
  std::memcpy(info->category, entry.info8.category, PClassInfo::kCategorySize);
  std::memcpy(info->name, entry.info8.name, PClassInfo::kNameSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (!info || index < 0 || index >= mClassCount) return kInvalidArgument;
  if (mClasses[index].isUnicode)
  {
    *info = PClassInfo2{};
    return kResultFalse;
  }
  std::memcpy(info, &mClasses[index].info8, sizeof(PClassInfo2));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (!info || index < 0 || index >= mClassCount) return kInvalidArgument;
  std::memcpy(info, &mClasses[index].info16, sizeof(PClassInfoW));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  for (int32 i = 0; i < mClassCount; ++i)
  {
    if (std::memcmp(mClasses[i].info16.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = nullptr;
    try
    {
      instance = mClasses[i].createFunc(mClasses[i].context);
    }
    catch (const std::bad_alloc&)
    {
      return kOutOfMemory; // no exception may reach the host
    }
    if (!instance) break;
    // The host ends up holding the only reference: queryInterface adds one, the reference that
    // creation made is given back.
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();
    if (result == kResultOk) return kResultOk;
    *obj = nullptr;
    break;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
  return kNotImplemented;
}

} // namespace Steinberg
