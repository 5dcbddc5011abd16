// Allocation failures at the module's boundary: answered to the host with a result, never thrown into it.
#include <gtest/gtest.h>

#include "AllocationHooks.h"
#include "TestHost.h"

using namespace testhost;

TEST(Vst3AllocationFailures, NoFactoryIsNullAndAFailedCreationIsOutOfMemory)
{
  Module& module = Module::Get();
  allocation_hooks::FailAfter(0); // the factory's allocation
  IPluginFactory* none = module.getPluginFactory();
  allocation_hooks::FailAfter(-1);
  EXPECT_EQ(none, nullptr);

  IPluginFactory* factory = module.getPluginFactory();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

  // One creation first, so that what the module makes once (its statics) does not count below.
  void* first = nullptr;
  ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &first), kResultOk);
  static_cast<IComponent*>(first)->release();

  // Every allocation of a creation fails in turn, until a creation gets through.
  int failures = 0;
  for (long failAt = 0;; ++failAt)
  {
    const long before = allocation_hooks::LiveObjects();
    void* obj = nullptr;
    allocation_hooks::FailAfter(failAt);
    const tresult result = factory->createInstance(info.cid, IComponent::iid, &obj);
    allocation_hooks::FailAfter(-1);
    if (result == kOutOfMemory)
    {
      ++failures;
      EXPECT_EQ(obj, nullptr) << "failing allocation " << failAt;
      EXPECT_EQ(allocation_hooks::LiveObjects(), before) << "failing allocation " << failAt;
      continue;
    }
    ASSERT_EQ(result, kResultOk) << "failing allocation " << failAt;
    ASSERT_NE(obj, nullptr);
    static_cast<IComponent*>(obj)->release();
    break;
  }
  EXPECT_GT(failures, 40); // the plug-in's base, every parameter, both filters, the presets
  EXPECT_EQ(factory->release(), 0u);
}
