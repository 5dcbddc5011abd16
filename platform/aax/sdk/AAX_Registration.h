#pragma once

#include "AAX_HostInterfaces.h"

/** The registration entry behind ACFRegisterPlugin: describes the module's effects to the host's collection
 * and hands back the host's finished definition. Returns the failing result, AAX_ERROR_UNKNOWN_EXCEPTION for
 * a failure that carries none, or AAX_SUCCESS. Thread: the host's registering thread. */
AAX_Result AAXRegisterPlugin(AAX_IACFCollection* hostCollection, void** pluginDefinition);
