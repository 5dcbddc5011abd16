#pragma once

// windows.h, without the macros that rename the graphics layer's methods of the same names.
#include <windows.h>

#undef DrawText
#undef LoadBitmap
