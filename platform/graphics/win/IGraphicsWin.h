#pragma once

#include "WinIncludes.h"

#include <functional>
#include <string>

#include "IGraphics.h"

namespace iplug::igraphics
{

class GdiPlusBackend;

/** The Windows graphics object: a Win32 child window in the host's window, drawn with GDI+.
 *
 * Everything runs on the thread that opens the window (the host's user-interface thread): a timer at the
 * frame rate draws what is dirty, a 20 ms timer runs the idle handler, and the window's messages become the
 * graphics object's mouse and key calls. Bitmaps and the font are resources of the module whose handle the
 * graphics object holds: type PNG or TTF, named in upper case with the scale tag between double quotes. */
class IGraphicsWin : public IGraphics
{
public:
  IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  ~IGraphicsWin() override;

  /** The module that holds the editor's resources. */
  void SetWinModuleHandle(HMODULE module) { mModule = module; }
  HMODULE GetWinModuleHandle() const { return mModule; }

  /** Runs on the idle timer every 20 ms while the window is open. */
  void SetIdleHandler(std::function<void()> handler) { mIdleHandler = std::move(handler); }
  /** Called with the new window size in pixels after the drawing scale changed it; returns whether the host
   * agreed. The child window takes the size in any case. */
  void SetResizeHandler(std::function<bool(int, int)> handler) { mResizeHandler = std::move(handler); }

  /** Creates the child window in the parent (an HWND) and lays the editor out. Returns the child's HWND. */
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  HWND GetWindow() const { return mWindow; }

  void HideMouseCursor(bool hide = true, bool lock = true) override;

  std::string LocateResource(const std::string& name, const std::string& type) const override;
  bool LoadImageResource(const std::string& name, const std::string& type, PixelImage& out) const override;
  bool LoadFont(const char* fontID, const char* fileName) override;

  /** Draws a frame now and hands back its pixels. */
  PixelImage CaptureFrame();

private:
  IGraphicsWin(IGEditorDelegate& delegate, int width, int height, int fps, float scale,
               GdiPlusBackend* backend);
  void DrawFrame();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnFrameTimer();
  void Paint();
  void FollowDrawScale();
  float PixelsPerPoint() const;
  IMouseMod ModifiersOf(WPARAM wParam, bool left, bool right) const;
  bool OnKeyDown(WPARAM key);

  GdiPlusBackend* mGdiPlus; // owned by the base
  HMODULE mModule = nullptr;
  HWND mWindow = nullptr;
  std::function<void()> mIdleHandler;
  std::function<bool(int, int)> mResizeHandler;
  int mDrawnWidth = 0, mDrawnHeight = 0; // pixels of the last frame drawn
  float mLastX = 0.f, mLastY = 0.f;      // points
  bool mCaptured = false;
  bool mTrackingLeave = false;
  bool mCursorHidden = false;
  POINT mHiddenCursorPos{};
};

} // namespace iplug::igraphics
