/*
 * Keeps the host services pointer handed over at startup in one process-wide atomic, and routes
 * assertion reports and trace lines to it; both do nothing while no services are set.
 */
#include "AAX_HostServices.h"

#include <atomic>
#include <cstdio>

#include "AAX_HostInterfaces.h"

namespace
{
std::atomic<AAX_IACFHostServices*> sHostServices{nullptr};
}

void AAX_SetHostServices(AAX_IACFHostServices* services)
{
  sHostServices.store(services, std::memory_order_release);
}

AAX_IACFHostServices* AAX_GetHostServices()
{
  return sHostServices.load(std::memory_order_acquire);
}

void AAX_HandleAssertFailure(const char* file, int32_t line, const char* condition, int32_t flags)
{
  if (AAX_IACFHostServices* services = AAX_GetHostServices())
    services->HandleAssertFailure(file, line, condition, flags);
}

void AAX_Trace(const char* format, const char* argument)
{
  AAX_IACFHostServices* services = AAX_GetHostServices();
  if (!services) return;
  char message[512];
  // Output longer than 511 characters is cut off, and format must take exactly one string
  // argument.
  std::snprintf(message, sizeof message, format, argument);
  services->Trace(kAAX_Trace_Priority_Normal, message);
}
