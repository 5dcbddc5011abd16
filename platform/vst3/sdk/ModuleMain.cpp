// Module entry and exit of a Linux VST 3 module, in the role of the SDK's main/linuxmain.cpp (and,
// for hosts that use the macOS names, main/macmain.cpp), which Debian's copy of the SDK lacks.
//
// One nesting count serves all four entry points: the first entry calls InitModule and hands its
// result back; the exit that brings the count back to 0 calls DeinitModule (whose result the SDK's
// bundleExit ignores; both exits here report true); an exit without an entry reports false.
#include <mutex>

#include "pluginterfaces/base/fplatform.h"

// The module hooks, supplied by the deliverable (entry/vst3/ModuleHooks.cpp).
bool InitModule();
bool DeinitModule();

namespace iplug
{
/** Closes every editor view still attached (IPlugVST3_View.cpp). */
void RemoveAllEditorViews();
} // namespace iplug

namespace
{
// Hosts that scan on several threads enter and leave the module concurrently: the count, the handle and
// the hooks change together, so that no entry returns before InitModule has run and no DeinitModule
// overlaps an InitModule.
std::mutex gModuleMutex;
int gModuleCounter = 0;
void* gModuleHandle = nullptr;

bool Enter(void* handle)
{
  std::lock_guard<std::mutex> lock(gModuleMutex);
  if (++gModuleCounter == 1)
  {
    gModuleHandle = handle;
    return InitModule();
  }
  return true;
}

bool Exit()
{
  std::lock_guard<std::mutex> lock(gModuleMutex);
  if (gModuleCounter == 0) return false; // an exit without an entry
  if (--gModuleCounter == 0)
  {
    gModuleHandle = nullptr;
    // No timer or event handler of ours may stay with the host's run loop once the code is gone.
    iplug::RemoveAllEditorViews();
    DeinitModule();
  }
  return true;
}
} // namespace

/** The module handle that the host passed to the first entry (null outside entry/exit). */
void* moduleHandle()
{
  std::lock_guard<std::mutex> lock(gModuleMutex);
  return gModuleHandle;
}

extern "C"
{
  SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
  {
    return Enter(sharedLibraryHandle);
  }
  SMTG_EXPORT_SYMBOL bool ModuleExit(void)
  {
    return Exit();
  }
  SMTG_EXPORT_SYMBOL bool bundleEntry(void* bundleRef)
  {
    return Enter(bundleRef);
  }
  SMTG_EXPORT_SYMBOL bool bundleExit(void)
  {
    return Exit();
  }
}
