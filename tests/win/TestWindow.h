#pragma once

#include "win/WinIncludes.h"

/** Dispatches this thread's window messages for a while, so that the windows' timers run. */
void Pump(int milliseconds);

/** A visible top-level window of the given outer size, standing in for a host's window; its class is
 * registered under className. */
HWND MakeTopLevelWindow(const wchar_t* className, const wchar_t* title, int width, int height);
