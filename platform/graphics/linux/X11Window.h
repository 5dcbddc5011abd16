#pragma once

#include <cstdint>
#include <functional>

#include "IGraphicsStructs.h"

typedef struct _XDisplay Display;
typedef struct _XGC* GC;
typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

namespace iplug::igraphics
{

class IGraphicsLinux;

/** The editor's X11 child window: its own connection to the X server, events to the graphics object's
 * mouse, key and value-entry entry points, and frames presented from the backend's offscreen image (the
 * back buffer), so the window never shows a half-drawn frame. A window larger than the editor's picture, or
 * of another shape, has the picture at its top left and black right of it and below it.
 *
 * Threads: everything here runs on the host's user-interface thread, driven by the host's run loop through
 * ProcessEvents (the connection's file descriptor is readable) and OnFrame (the frame timer). */
class X11Window
{
public:
  /** Asks the host for a new window size in pixels; true once the window has the size the host gave it
   * (through SetSize), false when the host refuses. */
  using SizeRequest = std::function<bool(int width, int height)>;

  /** Opens a connection and creates a child window of parent at the graphics object's window size. Throws
   * std::runtime_error when there is no X server or the parent does not exist. */
  X11Window(IGraphicsLinux& graphics, std::uintptr_t parent);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  std::uintptr_t GetWindowID() const { return mWindow; }
  /** The connection's file descriptor, for the host's run loop. */
  int GetFD() const;
  void SetSizeRequest(SizeRequest request) { mSizeRequest = std::move(request); }

  /** Handles every event waiting on the connection. */
  void ProcessEvents();
  /** Redraws what changed and presents it. */
  void OnFrame();
  /** The host gave the window this size (pixels). */
  void SetSize(int width, int height);
  /** A scale set from outside (the host's content scale): follows the graphics object's size and redraws
   * everything. */
  void FollowGraphicsSize();
  void HideCursor(bool hide);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  /** This window's place in the module's list of our own X connections, whose errors are ignored. */
  struct DisplayLink
  {
    Display* display = nullptr;
    DisplayLink* prev = nullptr;
    DisplayLink* next = nullptr;
  };

private:
  void HandleEvent(_XEvent& event);
  void OnButtonPress(_XEvent& event);
  void OnButtonRelease(_XEvent& event);
  void OnMotion(_XEvent& event);
  void OnKeyPress(_XEvent& event);
  /** Value entry needs the keyboard while it is open; then it goes back where it was. */
  void TakeFocusForEntry(unsigned long time);
  void ReturnFocusAfterEntry();
  /** After a gesture may have rescaled the editor: ask the host for the matching size. */
  void CheckScaleChange();
  /** Draws a whole frame of the editor's picture. */
  void DrawWhole();
  /** Copies a rectangle (pixels) of the back buffer to the window; what of it lies outside the picture gets
   * the margin. */
  void Present(int x, int y, int w, int h);
  void PaintMargin(int x, int y, int w, int h, int pictureW, int pictureH);
  float PixelsPerPoint() const;

  IGraphicsLinux& mGraphics;
  Display* mDisplay = nullptr;
  DisplayLink mDisplayLink;
  unsigned long mWindow = 0;
  cairo_surface_t* mTarget = nullptr; // only for visuals of another pixel layout
  GC mGC = nullptr;
  void* mVisual = nullptr; // Visual*
  int mDepth = 24;
  bool mDirectPixels = false;
  unsigned long mBlankCursor = 0;
  SizeRequest mSizeRequest;
  int mWidth = 0, mHeight = 0;
  float mAcceptedScale = 1.f; // draw scale for which the host last granted the window its size
  bool mHaveFrame = false;
  int mPictureWidth = 0, mPictureHeight = 0; // pixels of the editor's picture when it was last drawn whole
  bool mTakenFocus = false;
  unsigned long mFocusBefore = 0;
  unsigned mButtonsDown = 0; // bit per button 1-3
  float mLastX = 0.f, mLastY = 0.f;
  // Double-click detection: the previous press of the left button.
  unsigned long mLastPressTime = 0;
  int mLastPressX = -1000, mLastPressY = -1000;
  bool mInDoubleClick = false;
};

} // namespace iplug::igraphics
