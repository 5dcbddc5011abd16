/*
 * Helpers for window tests: Pump runs this thread's message loop until a deadline, and
 * MakeTopLevelWindow creates a visible window whose class uses only the default window procedure.
 */
#include "TestWindow.h"

void Pump(int milliseconds)
{
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  // The signed difference stays correct when the tick count wraps past zero.
  while (static_cast<LONG>(end - GetTickCount()) > 0)
  {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeping keeps the wait from spinning.
    Sleep(5);
  }
}

HWND MakeTopLevelWindow(const wchar_t* className, const wchar_t* title, int width, int height)
{
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}
