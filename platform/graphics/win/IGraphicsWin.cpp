/*
 * Hosts the editor in a Win32 child window. OpenWindow registers a per-module window class,
 * creates the window with this object as its creation parameter, and starts a frame timer and an
 * idle timer. WindowProc finds the object through the window's user data and passes messages to
 * HandleMessage, which turns mouse, wheel and key messages into the graphics object's events in
 * points. On each frame tick the window follows the editor's size, redraws the whole frame into
 * the GDI+ backend when something is dirty, and invalidates only the changed pixels, which
 * WM_PAINT then copies from the backend. Images and fonts come from the module's resources.
 */
#include "IGraphicsWin.h"

#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "GdiPlusBackend.h"
#include "IGEditorDelegate.h"

namespace iplug::igraphics
{

namespace
{
// Timer IDs tell the two kinds of WM_TIMER apart; CloseWindow kills both.
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT_PTR kIdleTimer = 2;
constexpr UINT kIdleMilliseconds = 20;
constexpr wchar_t kWindowClass[] = L"QuorvaleEditorWindow";
// English (United Kingdom), the language of the editor's resources.
constexpr WORD kResourceLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);

/** The module this code is in: the window procedure lives there. */
HINSTANCE CodeModule()
{
  // Looks up the module holding this function's address without adding a reference, which gives
  // this code's module rather than the process's executable.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&CodeModule), &module);
  return module;
}

// The window class is registered while an editor window of this module exists, so that no class outlives
// the module's code when the host unloads it. User-interface thread only.
int sOpenWindows = 0;

// Counts open windows, and only the first registers the class. ERROR_CLASS_ALREADY_EXISTS counts
// as success. On failure the count is undone, so a later attempt tries again.
bool RegisterWindowClass(WNDPROC proc)
{
  if (sOpenWindows++ > 0) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = CodeModule();
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  --sOpenWindows;
  return false;
}

void UnregisterWindowClass()
{
  // The count never goes below zero, and the last window to close unregisters the class.
  if (sOpenWindows > 0 && --sOpenWindows == 0) UnregisterClassW(kWindowClass, CodeModule());
}

std::string UpperCase(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

/** A resource of the module by the editor's name rule; its bytes live as long as the module. */
bool FindModuleResource(HMODULE module, const std::string& name, const std::string& type, const void*& data,
                        size_t& size)
{
  if (!module || name.empty() || type.empty()) return false;
  // The name is upper-cased and wrapped in double quotes, and the type is upper-cased: "knob.png"
  // of type "png" looks for "\"KNOB.PNG\"" of type "PNG". The resource language is tried first,
  // then any language.
  const std::string quoted = "\"" + UpperCase(name) + "\"";
  const std::string upperType = UpperCase(type);
  HRSRC info = FindResourceExA(module, upperType.c_str(), quoted.c_str(), kResourceLanguage);
  if (!info) info = FindResourceA(module, quoted.c_str(), upperType.c_str());
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  data = handle ? LockResource(handle) : nullptr;
  size = data ? SizeofResource(module, info) : 0;
  return data && size > 0;
}

/** The screen's pixels per point where the window shows. */
float ScreenScaleOf(HWND window)
{
  // 96 DPI means scale 1 and 144 means 1.5. No DC or a zero DPI gives 1.
  HDC dc = GetDC(window);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(window, dc);
  return dpi > 0 ? static_cast<float>(dpi) / 96.f : 1.f;
}
} // namespace

IGraphicsWin::IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphicsWin(delegate, width, height, fps, scale, new GdiPlusBackend)
{
}

// The base class takes ownership of the backend; mGdiPlus is a non-owning view kept for the calls
// only GdiPlusBackend has.
IGraphicsWin::IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale,
                           GdiPlusBackend* backend)
    : IGraphics(delegate, width, height, fps, scale, std::unique_ptr<IDrawBackend>(backend)),
      mGdiPlus(backend)
{
}

IGraphicsWin::~IGraphicsWin()
{
  CloseWindow();
}

void* IGraphicsWin::OpenWindow(void* parent)
{
  // A second call returns the window already open.
  if (mWindow) return mWindow;
  HWND parentWindow = static_cast<HWND>(parent);
  if (!RegisterWindowClass(&IGraphicsWin::WindowProc)) return nullptr;
  SetScreenScale(ScreenScaleOf(parentWindow));
  mWindow = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            0, 0, WindowWidth(), WindowHeight(), parentWindow, nullptr, CodeModule(), this);
  // A failed creation gives back its class registration, keeping the count balanced.
  if (!mWindow)
  {
    UnregisterWindowClass();
    return nullptr;
  }
  IGraphics::OpenWindow(parent); // lays the editor out once
  // The period is 1000/FPS milliseconds, so 60 fps gives 16 ms; an FPS below 1 is treated as 1.
  SetTimer(mWindow, kFrameTimer, static_cast<UINT>(1000 / std::max(1, FPS())), nullptr);
  SetTimer(mWindow, kIdleTimer, kIdleMilliseconds, nullptr);
  InvalidateRect(mWindow, nullptr, FALSE);
  return mWindow;
}

void IGraphicsWin::CloseWindow()
{
  // The cursor is shown again even when there is no window.
  if (mCursorHidden) HideMouseCursor(false, false);
  if (!mWindow) return;
  KillTimer(mWindow, kFrameTimer);
  KillTimer(mWindow, kIdleTimer);
  if (mCaptured)
  {
    mCaptured = false;
    ReleaseCapture();
  }
  HWND window = mWindow;
  // With user data cleared, WindowProc no longer reaches this object, so WM_NCDESTROY cannot
  // unregister the class a second time. The unregister below balances OpenWindow's registration.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0); // no message reaches this object from here on
  mWindow = nullptr;
  DestroyWindow(window);
  UnregisterWindowClass();
}

void IGraphicsWin::HideMouseCursor(bool hide, bool lock)
{
  // ShowCursor keeps a counter, so calls are paired through mCursorHidden, and a repeated request
  // does nothing.
  if (hide == mCursorHidden) return;
  mCursorHidden = hide;
  if (hide)
  {
    // Remember where the drag started: a locked cursor comes back there.
    const float ppp = PixelsPerPoint();
    // The last mouse position in points is converted to client pixels, then to screen pixels.
    mHiddenCursorPos = {static_cast<LONG>(std::lround(mLastX * ppp)),
                        static_cast<LONG>(std::lround(mLastY * ppp))};
    if (mWindow) ClientToScreen(mWindow, &mHiddenCursorPos);
    ShowCursor(FALSE);
    return;
  }
  if (lock && mWindow) SetCursorPos(mHiddenCursorPos.x, mHiddenCursorPos.y);
  ShowCursor(TRUE);
}

std::string IGraphicsWin::LocateResource(const std::string&, const std::string&) const
{
  return {}; // the resources are inside the module, not files
}

bool IGraphicsWin::LoadImageResource(const std::string& name, const std::string& type, PixelImage& out) const
{
  const void* data = nullptr;
  size_t size = 0;
  // The bytes stay in the module, and DecodePNG turns them into RGBA.
  return FindModuleResource(mModule, name, type, data, size) && GdiPlusBackend::DecodePNG(data, size, out);
}

bool IGraphicsWin::LoadFont(const char* fontID, const char* fileName)
{
  const void* data = nullptr;
  size_t size = 0;
  // Null IDs become empty names, which FindModuleResource refuses.
  return FindModuleResource(mModule, fileName ? fileName : "", "ttf", data, size) &&
         mGdiPlus->LoadFontFromMemory(fontID ? fontID : "", data, size);
}

PixelImage IGraphicsWin::CaptureFrame()
{
  // Draws first so the capture shows the current state rather than the last frame painted.
  DrawFrame();
  return ReadPixels();
}

void IGraphicsWin::DrawFrame()
{
  Draw();
  // Recording the drawn size lets Paint tell whether the frame matches the window.
  mDrawnWidth = WindowWidth();
  mDrawnHeight = WindowHeight();
}

float IGraphicsWin::PixelsPerPoint() const
{
  // For example, a draw scale of 1.5 on a 2× screen gives 3 pixels per point.
  return GetDrawScale() * GetScreenScale();
}

// --- Window messages ---

LRESULT CALLBACK IGraphicsWin::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // WM_NCCREATE is where the creation pointer first arrives. Storing it lets every later message
  // find the object, while earlier messages go to DefWindowProcW.
  if (message == WM_NCCREATE)
  {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // WM_NCDESTROY is the window's last message. Clearing mWindow makes a later CloseWindow skip the
  // destroy.
  if (message == WM_NCDESTROY)
  {
    // The parent destroyed the window before the editor was closed.
    self->mWindow = nullptr;
    self->mCaptured = false;
    UnregisterWindowClass();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // During CreateWindowExW, mWindow has not been assigned yet.
  if (!self->mWindow) self->mWindow = window; // messages sent during creation
  return self->HandleMessage(message, wParam, lParam);
}

IMouseMod IGraphicsWin::ModifiersOf(WPARAM wParam, bool left, bool right) const
{
  IMouseMod mod;
  mod.L = left;
  mod.R = right;
  mod.S = (wParam & MK_SHIFT) != 0;
  mod.C = (wParam & MK_CONTROL) != 0;
  // Shift and Control come from wParam; left and right are passed in because not every message's
  // wParam names the button.
  mod.A = GetKeyState(VK_MENU) < 0; // mouse messages do not carry Alt
  return mod;
}

LRESULT IGraphicsWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  const float ppp = PixelsPerPoint();
  // Client pixels become points; for example, x 300 at 1.5 pixels per point is 200.
  const auto pointX = [&] { return static_cast<float>(GET_X_LPARAM(lParam)) / ppp; };
  const auto pointY = [&] { return static_cast<float>(GET_Y_LPARAM(lParam)) / ppp; };

  switch (message)
  {
  case WM_TIMER:
    if (wParam == kFrameTimer)
      OnFrameTimer();
    else if (wParam == kIdleTimer && mIdleHandler)
      mIdleHandler();
    return 0;

  case WM_PAINT:
    Paint();
    return 0;

  case WM_ERASEBKGND:
    return 1; // every pixel is painted

  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  {
    // Focus brings keys to the window, and capture keeps the drag's moves coming when the pointer
    // leaves it.
    SetFocus(mWindow);
    SetCapture(mWindow);
    mCaptured = true;
    mLastX = pointX();
    mLastY = pointY();
    OnMouseDown(mLastX, mLastY, ModifiersOf(wParam, message == WM_LBUTTONDOWN, message == WM_RBUTTONDOWN));
    return 0;
  }

  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  {
    const bool wasCaptured = mCaptured;
    mCaptured = false;
    // Capture is released only when this window took it.
    if (wasCaptured) ReleaseCapture();
    mLastX = pointX();
    mLastY = pointY();
    OnMouseUp(mLastX, mLastY, ModifiersOf(wParam, message == WM_LBUTTONUP, message == WM_RBUTTONUP));
    return 0;
  }

  // CS_DBLCLKS makes Windows send this message for a second press in place of WM_LBUTTONDOWN.
  case WM_LBUTTONDBLCLK:
    SetFocus(mWindow);
    mLastX = pointX();
    mLastY = pointY();
    OnMouseDblClick(mLastX, mLastY, ModifiersOf(wParam, true, false));
    return 0;

  case WM_MOUSEMOVE:
  {
    // TrackMouseEvent reports one leave only, so it is re-armed on the first move after each
    // WM_MOUSELEAVE.
    if (!mTrackingLeave)
    {
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, mWindow, 0};
      mTrackingLeave = TrackMouseEvent(&track) != FALSE;
    }
    const float x = pointX(), y = pointY();
    const IMouseMod mod = ModifiersOf(wParam, (wParam & MK_LBUTTON) != 0, (wParam & MK_RBUTTON) != 0);
    // While captured, moves are drags with the change in points since the last position.
    if (mCaptured)
      OnMouseDrag(x, y, x - mLastX, y - mLastY, mod);
    else
      OnMouseOver(x, y, mod);
    mLastX = x;
    mLastY = y;
    return 0;
  }

  case WM_MOUSELEAVE:
    mTrackingLeave = false;
    // Leaving during a captured drag is not reported as mouse-out.
    if (!mCaptured) OnMouseOut();
    return 0;

  case WM_CAPTURECHANGED:
    // Another window took the mouse in the middle of a drag: the drag ends where it was.
    if (mCaptured && reinterpret_cast<HWND>(lParam) != mWindow)
    {
      mCaptured = false;
      OnMouseUp(mLastX, mLastY, IMouseMod{});
    }
    return 0;

  case WM_MOUSEWHEEL:
  {
    // The wheel position arrives in screen coordinates. The delta is in notches: 120 gives 1, and
    // finer wheels give fractions.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(mWindow, &p);
    const float d = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA);
    OnMouseWheel(static_cast<float>(p.x) / ppp, static_cast<float>(p.y) / ppp,
                 ModifiersOf(GET_KEYSTATE_WPARAM(wParam), false, false), d);
    return 0;
  }

  case WM_GETDLGCODE:
    // Asks dialog-style parents to deliver every key and character here instead of using them for
    // navigation.
    return DLGC_WANTALLKEYS | DLGC_WANTCHARS;

  case WM_KEYDOWN:
    // Keys not used by the text field go on to DefWindowProcW.
    if (OnKeyDown(wParam)) return 0;
    break;

  case WM_CHAR:
    // Printable characters go to an open text field, a character beyond the basic plane as two messages;
    // control characters come as WM_KEYDOWN.
    if (GetTextEntry().IsActive() && !GetTextEntry().IsMenu() && wParam >= 0x20 && wParam != 0x7F &&
        wParam <= 0xFFFF)
    {
      GetTextEntry().OnUTF16(static_cast<char16_t>(wParam));
      return 0;
    }
    break;

  default:
    break;
  }
  return DefWindowProcW(mWindow, message, wParam, lParam);
}

bool IGraphicsWin::OnKeyDown(WPARAM key)
{
  // Keys matter only while a text field is open; otherwise the message goes on to default
  // handling.
  if (!GetTextEntry().IsActive()) return false;
  EKey mapped;
  switch (key)
  {
  case VK_BACK:
    mapped = EKey::Backspace;
    break;
  case VK_DELETE:
    mapped = EKey::Delete;
    break;
  case VK_LEFT:
    mapped = EKey::Left;
    break;
  case VK_RIGHT:
    mapped = EKey::Right;
    break;
  case VK_HOME:
    mapped = EKey::Home;
    break;
  case VK_END:
    mapped = EKey::End;
    break;
  case VK_UP:
    mapped = EKey::Up;
    break;
  case VK_DOWN:
    mapped = EKey::Down;
    break;
  case VK_RETURN:
    mapped = EKey::Enter;
    break;
  case VK_ESCAPE:
    mapped = EKey::Escape;
    break;
  case 'A':
    if (GetKeyState(VK_CONTROL) >= 0) return false; // a typed "a" comes as WM_CHAR
    mapped = EKey::SelectAll;
    break;
  default:
    return false;
  }
  // Shift is passed with the key as pressed or not.
  GetTextEntry().OnKey(mapped, GetKeyState(VK_SHIFT) < 0);
  return true;
}

void IGraphicsWin::OnFrameTimer()
{
  // Follows a size change before checking the dirty area, since a resize redraws everything
  // anyway.
  FollowDrawScale();
  IRECT area;
  if (!IsDirty(area)) return;
  DrawFrame();
  // The whole frame is drawn; only what changed goes to the screen.
  const float ppp = PixelsPerPoint();
  // The area is widened to whole pixels plus one pixel on every side to cover anti-aliased edges.
  // For example, L 10.3 at 2 pixels per point gives floor(20.6)−1 = 19.
  RECT r{static_cast<LONG>(std::floor(area.L * ppp)) - 1, static_cast<LONG>(std::floor(area.T * ppp)) - 1,
         static_cast<LONG>(std::ceil(area.R * ppp)) + 1, static_cast<LONG>(std::ceil(area.B * ppp)) + 1};
  InvalidateRect(mWindow, &r, FALSE);
}

void IGraphicsWin::FollowDrawScale()
{
  // The window is resized only when its client area differs from the graphics object's size. The
  // resize handler learns of it, and the whole window is redrawn and invalidated.
  RECT client{};
  GetClientRect(mWindow, &client);
  const int w = WindowWidth(), h = WindowHeight();
  if (client.right - client.left == w && client.bottom - client.top == h) return;
  SetWindowPos(mWindow, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  if (mResizeHandler) mResizeHandler(w, h);
  DrawFrame();
  InvalidateRect(mWindow, nullptr, FALSE);
}

void IGraphicsWin::Paint()
{
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(mWindow, &paint);
  // Copies only the invalid part of the frame, after drawing one if none exists at the current
  // size.
  if (mDrawnWidth != WindowWidth() || mDrawnHeight != WindowHeight()) DrawFrame(); // none at this size yet
  mGdiPlus->CopyToDevice(dc, paint.rcPaint);
  EndPaint(mWindow, &paint);
}

} // namespace iplug::igraphics
