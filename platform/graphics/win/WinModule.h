#pragma once

// The DLL's module handle and the lookup of its embedded resources (Windows only).

#include <windows.h>

#include <cstddef>

namespace iplug
{

/** Stored by the DLL's entry point when the host loads the module. */
void SetWinModuleHandle(HMODULE module);
HMODULE GetWinModuleHandle();

/** An embedded resource: its bytes stay valid while the module is loaded. */
struct WinResource
{
  const void* data = nullptr;
  size_t size = 0;
};

/** Finds a resource by file name ("Knob@2x.png") and type ("png"): the name is upper-cased and enclosed in
 * double quotes, as the resource list stores it, and looked up among the resources of the upper-cased type.
 * Returns an empty WinResource when there is none. */
WinResource LoadWinResource(HMODULE module, const char* name, const char* type);

} // namespace iplug
