// The module's exported entry points, as an AAX host looks them up in the DLL, and the DLL's entry point.

#include <windows.h>

#include <cstdint>

#include "AAX_HostServices.h"
#include "AAX_ModuleObjects.h"
#include "AAX_Registration.h"
#include "WinModule.h"

namespace
{
// The version of the host interface this module was built against: major in the upper 32 bits.
constexpr uint64_t kSDKVersion = (uint64_t{2} << 32) | 0x0001;
constexpr AAX_Result kCannotUnloadYet = 1;
} // namespace

extern "C" __declspec(dllexport) AAX_Result ACFStartup(AAX_IACFHostServices* hostServices)
{
  AAX_SetHostServices(hostServices);
  return AAX_SUCCESS;
}

extern "C" __declspec(dllexport) AAX_Result ACFShutdown(AAX_IACFHostServices*)
{
  AAX_SetHostServices(nullptr);
  return AAX_SUCCESS;
}

extern "C" __declspec(dllexport) AAX_Result
    ACFRegisterPlugin(AAX_IACFCollection* hostCollection, void** pluginDefinition)
{
  return AAXRegisterPlugin(hostCollection, pluginDefinition);
}

/** The module registers no components beside its plug-in. */
extern "C" __declspec(dllexport) AAX_Result ACFRegisterComponent(void*, uint32_t, void** componentDefinition)
{
  if (componentDefinition) *componentDefinition = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

/** Instances come from the creation procedures, not from class factories. */
extern "C" __declspec(dllexport) AAX_Result
    ACFGetClassFactory(void*, const void*, const void*, void** factory)
{
  if (factory) *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

extern "C" __declspec(dllexport) AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  if (!version) return AAX_ERROR_NULL_OBJECT;
  *version = kSDKVersion;
  return AAX_SUCCESS;
}

extern "C" __declspec(dllexport) AAX_Result ACFCanUnloadNow(void*)
{
  return gAAXLiveObjects.load(std::memory_order_relaxed) == 0 ? AAX_SUCCESS : kCannotUnloadYet;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
  if (reason == DLL_PROCESS_ATTACH)
  {
    // The embedded bitmaps and font are found through this handle.
    iplug::SetWinModuleHandle(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
