#pragma once

#include <cstdint>

class AAX_IACFHostServices;

/** The host services that ACFStartup hands over, kept until ACFShutdown. Thread: the host's loading thread
 * sets them before and clears them after every other entry point. */
void AAX_SetHostServices(AAX_IACFHostServices* services);
AAX_IACFHostServices* AAX_GetHostServices();

/** Reports a failed check to the host; nothing when the host gave no services. */
void AAX_HandleAssertFailure(const char* file, int32_t line, const char* condition, int32_t flags);

/** A formatted trace line to the host; nothing when the host gave no services. */
void AAX_Trace(const char* format, const char* argument);

constexpr int32_t kAAX_Trace_Priority_Normal = 2;
