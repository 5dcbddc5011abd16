#pragma once

// The plug-in class derives from the base of the deliverable being built; each deliverable's build
// defines which.
#if defined(QUORVALE_API_VST3)
#include "IPlugVST3.h"
namespace iplug
{
using Plugin = IPlugVST3;
}
#elif defined(QUORVALE_API_AAX)
#include "IPlugAAX.h"
namespace iplug
{
using Plugin = IPlugAAX;
}
#else
#include "IPlugInProcess.h"
namespace iplug
{
using Plugin = IPlugInProcess;
}
#endif
