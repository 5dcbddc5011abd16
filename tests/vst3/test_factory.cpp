// The module entry and the plug-in factory, through the bundle's own entry points.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "TestHost.h"

using namespace testhost;

namespace
{
const uint8_t kClassId[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                              'H',  'v',  'r',  'c',  'q',  'v',  'l',  'e'};

template <size_t N> void ExpectZeroPadded(const char8 (&field)[N], const char* text)
{
  EXPECT_STREQ(field, text);
  for (size_t i = std::strlen(text); i < N; ++i)
    EXPECT_EQ(field[i], 0) << "byte " << i;
}

void ExpectQuorvaleClass(IPluginFactory* factory)
{
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, kClassId, 16), 0);
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "Quorvale");

  IPluginFactory2* factory2 = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
  PClassInfo2 info2;
  ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::memcmp(info2.cid, kClassId, 16), 0);
  EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info2.category, "Audio Module Class");
  EXPECT_STREQ(info2.name, "Quorvale");
  EXPECT_EQ(info2.classFlags, 2u);
  EXPECT_STREQ(info2.subCategories, "Fx|Spatial");
  EXPECT_STREQ(info2.vendor, "");
  EXPECT_STREQ(info2.version, "1.0.5");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.2");
  factory2->release();

  IPluginFactory3* factory3 = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
  PClassInfoW infoW;
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(std::memcmp(infoW.cid, kClassId, 16), 0);
  EXPECT_EQ(ToUtf8(infoW.name), "Quorvale");
  EXPECT_STREQ(infoW.category, "Audio Module Class");
  EXPECT_STREQ(infoW.subCategories, "Fx|Spatial");
  EXPECT_EQ(ToUtf8(infoW.version), "1.0.5");
  EXPECT_EQ(ToUtf8(infoW.sdkVersion), "VST 3.7.2");
  EXPECT_EQ(infoW.classFlags, 2u);
  factory3->release();
}
} // namespace

TEST(Vst3Module, EntryAndExitNestAndReturnTrue)
{
  Module& m = Module::Get(); // entered once already
  EXPECT_TRUE(m.moduleEntry(m.handle));
  EXPECT_TRUE(m.moduleExit());
  ASSERT_NE(m.bundleEntry, nullptr);
  ASSERT_NE(m.bundleExit, nullptr);
  EXPECT_TRUE(m.bundleEntry(m.handle));
  EXPECT_TRUE(m.bundleEntry(m.handle));
  EXPECT_TRUE(m.bundleExit());
  EXPECT_TRUE(m.bundleExit());
}

TEST(Vst3Module, ExitThenEnterAgainRunsTheHooksAgain)
{
  // A separate load: balance the process-wide entry, leave once more than entered, enter again.
  Module& m = Module::Get();
  EXPECT_TRUE(m.moduleExit());          // count 1 -> 0: DeinitModule
  EXPECT_FALSE(m.moduleExit());         // an exit without an entry
  EXPECT_TRUE(m.moduleEntry(m.handle)); // 0 -> 1: InitModule again
}

TEST(Vst3Factory, SameFactoryTwiceHoldsTwoReferences)
{
  GetFactoryProc get = Module::Get().getPluginFactory;
  IPluginFactory* first = get();
  ASSERT_NE(first, nullptr);
  IPluginFactory* second = get();
  EXPECT_EQ(first, second);
  // Two references held by us: one more makes three, and releasing it leaves two.
  EXPECT_EQ(first->addRef(), 3u);
  EXPECT_EQ(first->release(), 2u);
  EXPECT_EQ(second->release(), 1u);
  EXPECT_EQ(first->release(), 0u);
}

TEST(Vst3Factory, NewFactoryAfterLastReleaseHasTheSameClass)
{
  GetFactoryProc get = Module::Get().getPluginFactory;
  IPluginFactory* first = get();
  ExpectQuorvaleClass(first);
  EXPECT_EQ(first->release(), 0u); // destroyed; the module's pointer is cleared
  IPluginFactory* again = get();
  ASSERT_NE(again, nullptr);
  ExpectQuorvaleClass(again);
  // Exactly one reference: the new factory was made for us, not the old one revived with more.
  EXPECT_EQ(again->addRef(), 2u);
  again->release();
  EXPECT_EQ(again->release(), 0u);
}

TEST(Vst3Factory, FactoryInformation)
{
  IPluginFactory* factory = Module::Get().getPluginFactory();
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  ExpectZeroPadded(info.vendor, "Halvercon");
  ExpectZeroPadded(info.url, "https://www.halvercon.com");
  ExpectZeroPadded(info.email, "mailto:info@halvercon.com");
  EXPECT_EQ(info.flags, 16);
  factory->release();
}

TEST(Vst3Factory, ClassInformationAndId)
{
  IPluginFactory* factory = Module::Get().getPluginFactory();
  ExpectQuorvaleClass(factory);
  factory->release();
}

TEST(Vst3Factory, CreateInstanceGivesDistinctProcessors)
{
  IPluginFactory* factory = Module::Get().getPluginFactory();
  std::set<void*> objects;
  std::vector<IAudioProcessor*> created;
  for (int i = 0; i < 3; ++i)
  {
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kClassId), IAudioProcessor::iid, &obj),
              kResultOk);
    ASSERT_NE(obj, nullptr);
    objects.insert(obj);
    created.push_back(static_cast<IAudioProcessor*>(obj));
  }
  EXPECT_EQ(objects.size(), 3u);
  // The host holds the only reference.
  for (IAudioProcessor* p : created)
  {
    EXPECT_EQ(p->addRef(), 2u);
    p->release();
    EXPECT_EQ(p->release(), 0u);
  }
  // Also as a component, and not for an unknown class ID.
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(kClassId), IComponent::iid, &obj), kResultOk);
  static_cast<IComponent*>(obj)->release();
  uint8_t other[16] = {};
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(other), IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  factory->release();
}

// Hosts that scan on several threads: each thread loads the module, takes the factory, creates an instance
// and lets everything go again. In even rounds every thread asks at once and holds on until all have the
// factory; in odd rounds loads, releases and unloads overlap freely.
TEST(Vst3FactoryThreads, ConcurrentLoadsShareOneFactoryWithItsClass)
{
  constexpr int kThreads = 8;
  constexpr int kRounds = 24;
  std::barrier sync(kThreads);
  std::array<IPluginFactory*, kThreads> held{};
  std::atomic<int> missingFactories{0}, wrongClassCounts{0}, failedCreations{0}, differentFactories{0},
      wrongCounts{0}, failedEntries{0};
  // The dynamic loader serialises loading and unloading (the module's static set-up and tear-down) with a
  // lock of its own that ThreadSanitizer does not see; this one stands in for it. Everything the host calls
  // in the module runs outside it.
  std::mutex loader;
  const auto load = [&]
  {
    std::lock_guard<std::mutex> lock(loader);
    return dlopen(QUORVALE_VST3_SO, RTLD_NOW | RTLD_LOCAL);
  };
  const auto unload = [&](void* handle)
  {
    std::lock_guard<std::mutex> lock(loader);
    dlclose(handle);
  };

  const auto run = [&](int t)
  {
    for (int round = 0; round < kRounds; ++round)
    {
      const bool together = round % 2 == 0;
      void* handle = load();
      auto entry = reinterpret_cast<Module::EntryFn>(dlsym(handle, "ModuleEntry"));
      auto exit = reinterpret_cast<Module::ExitFn>(dlsym(handle, "ModuleExit"));
      auto get = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
      if (!entry(handle)) ++failedEntries;
      if (together) sync.arrive_and_wait();
      IPluginFactory* factory = get();
      held[static_cast<size_t>(t)] = factory;
      if (!factory)
        ++missingFactories;
      else if (factory->countClasses() != 1)
        ++wrongClassCounts;
      else
      {
        PClassInfo info;
        void* obj = nullptr;
        if (factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj)
          ++failedCreations;
        else
          static_cast<IComponent*>(obj)->release();
      }
      if (together)
      {
        sync.arrive_and_wait();
        if (held[static_cast<size_t>(t)] != held[0]) ++differentFactories;
        // Every thread holds one reference: one more makes kThreads + 1.
        if (t == 0 && factory && (factory->addRef() != kThreads + 1 || factory->release() != kThreads))
          ++wrongCounts;
        sync.arrive_and_wait();
      }
      if (factory) factory->release();
      exit();
      unload(handle);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back(run, t);
  for (std::thread& thread : threads)
    thread.join();

  EXPECT_EQ(failedEntries, 0);
  EXPECT_EQ(missingFactories, 0);
  EXPECT_EQ(wrongClassCounts, 0);
  EXPECT_EQ(failedCreations, 0);
  EXPECT_EQ(differentFactories, 0);
  EXPECT_EQ(wrongCounts, 0);
}
