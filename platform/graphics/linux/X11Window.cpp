#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "IGraphicsLinux.h"
#include "UTF8.h"

namespace iplug::igraphics
{

namespace
{
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 4; // pixels, each way
// Where the window is larger or of another shape than the editor's picture, it shows black: in the direct
// pixel layout 0, with the alpha byte on in a 32-bit visual.
constexpr unsigned long kOpaqueBlack32 = 0xFF000000;

// --- X errors ---
// Xlib's default error handler ends the process. A host may destroy its parent window (and ours with it)
// before it removes the view, so requests on our own connections may fail; those errors are ignored. The
// handler is process-wide: errors on other connections go to the handler that was there before.
//
// Our connections are a list through the windows themselves, under a mutex: both constant-initialised and
// with nothing to destroy, so that a window closed from a host's static destruction (after this module's,
// when the process exits) still finds them intact.

constinit std::mutex gDisplaysMutex;
constinit X11Window::DisplayLink* gOurDisplays = nullptr;
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
constinit XErrorHandlerFn gPreviousHandler = nullptr;
static_assert(std::is_trivially_destructible_v<std::mutex>);

int OnXError(Display* display, XErrorEvent* error)
{
  {
    std::lock_guard<std::mutex> lock(gDisplaysMutex);
    for (const X11Window::DisplayLink* link = gOurDisplays; link; link = link->next)
      if (link->display == display) return 0;
  }
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

void AddDisplay(X11Window::DisplayLink& link)
{
  std::lock_guard<std::mutex> lock(gDisplaysMutex);
  if (!gOurDisplays) gPreviousHandler = XSetErrorHandler(OnXError);
  link.prev = nullptr;
  link.next = gOurDisplays;
  if (link.next) link.next->prev = &link;
  gOurDisplays = &link;
}

void RemoveDisplay(X11Window::DisplayLink& link)
{
  std::lock_guard<std::mutex> lock(gDisplaysMutex);
  (link.prev ? link.prev->next : gOurDisplays) = link.next;
  if (link.next) link.next->prev = link.prev;
  link.prev = link.next = nullptr;
  if (gOurDisplays) return;
  // Put the previous handler back, unless someone installed another one after ours.
  auto current = XSetErrorHandler(gPreviousHandler);
  if (current != OnXError) XSetErrorHandler(current);
  gPreviousHandler = nullptr;
}

IMouseMod Modifiers(unsigned state, unsigned button)
{
  IMouseMod mod;
  mod.L = button == Button1 || (button == 0 && (state & Button1Mask));
  mod.R = button == Button3 || (button == 0 && (state & Button3Mask));
  mod.S = state & ShiftMask;
  mod.C = state & ControlMask;
  mod.A = state & Mod1Mask;
  return mod;
}

/** Latin-1 bytes (what XLookupString gives without an input method) as UTF-8. */
std::string Latin1ToUTF8(const char* bytes, int length)
{
  std::string out;
  for (int i = 0; i < length; ++i)
    AppendUTF8(out, static_cast<unsigned char>(bytes[i])); // a Latin-1 byte is its own code point
  return out;
}

bool KeyFor(KeySym sym, EKey& key)
{
  switch (sym)
  {
  case XK_BackSpace:
    key = EKey::Backspace;
    return true;
  case XK_Delete:
  case XK_KP_Delete:
    key = EKey::Delete;
    return true;
  case XK_Left:
  case XK_KP_Left:
    key = EKey::Left;
    return true;
  case XK_Right:
  case XK_KP_Right:
    key = EKey::Right;
    return true;
  case XK_Home:
  case XK_KP_Home:
    key = EKey::Home;
    return true;
  case XK_End:
  case XK_KP_End:
    key = EKey::End;
    return true;
  case XK_Up:
  case XK_KP_Up:
    key = EKey::Up;
    return true;
  case XK_Down:
  case XK_KP_Down:
    key = EKey::Down;
    return true;
  case XK_Return:
  case XK_KP_Enter:
    key = EKey::Enter;
    return true;
  case XK_Escape:
    key = EKey::Escape;
    return true;
  default:
    return false;
  }
}
} // namespace

X11Window::X11Window(IGraphicsLinux& graphics, std::uintptr_t parent) : mGraphics(graphics)
{
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) throw std::runtime_error("no X server");
  mDisplayLink.display = mDisplay;
  AddDisplay(mDisplayLink);

  XWindowAttributes parentAttrs{};
  if (!parent || !XGetWindowAttributes(mDisplay, static_cast<Window>(parent), &parentAttrs))
  {
    RemoveDisplay(mDisplayLink);
    XCloseDisplay(mDisplay);
    throw std::runtime_error("no parent window");
  }

  mWidth = std::max(1, graphics.WindowWidth());
  mHeight = std::max(1, graphics.WindowHeight());
  mAcceptedScale = graphics.GetDrawScale();

  XSetWindowAttributes attrs{};
  attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     LeaveWindowMask | FocusChangeMask;
  attrs.background_pixmap = None; // the server never clears the window: no flicker before a frame lands
  attrs.bit_gravity = NorthWestGravity;
  mWindow = XCreateWindow(mDisplay, static_cast<Window>(parent), 0, 0, static_cast<unsigned>(mWidth),
                          static_cast<unsigned>(mHeight), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWEventMask | CWBackPixmap | CWBitGravity, &attrs);

  // XEmbed information, for hosts that embed by that protocol: version 0, mapped.
  const Atom xembedInfo = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  const long info[2] = {0, 1};
  XChangeProperty(mDisplay, mWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);

  XWindowAttributes attrsNow{};
  XGetWindowAttributes(mDisplay, mWindow, &attrsNow);
  mDepth = attrsNow.depth;
  Visual* visual = attrsNow.visual;
  mVisual = visual;
  // The usual true-colour visual has cairo's pixel layout: frames go to the window as they are. Any other
  // visual gets them through cairo's conversion.
  mDirectPixels = (mDepth == 24 || mDepth == 32) && visual->red_mask == 0xFF0000 &&
                  visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  if (!mDirectPixels)
    mTarget = cairo_xlib_surface_create(mDisplay, mWindow, attrsNow.visual, mWidth, mHeight);
  mGC = XCreateGC(mDisplay, mWindow, 0, nullptr);

  static const char kNoBits[1] = {0};
  const Pixmap blank = XCreateBitmapFromData(mDisplay, mWindow, kNoBits, 1, 1);
  XColor black{};
  mBlankCursor = XCreatePixmapCursor(mDisplay, blank, blank, &black, &black, 0, 0);
  XFreePixmap(mDisplay, blank);

  XMapWindow(mDisplay, mWindow);
  XFlush(mDisplay);
}

X11Window::~X11Window()
{
  if (mTarget)
  {
    // cairo keeps per-connection data on the device until it is finished; the connection closes below.
    cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(mTarget));
    cairo_surface_destroy(mTarget);
    cairo_device_finish(device);
    cairo_device_destroy(device);
  }
  if (mGC) XFreeGC(mDisplay, mGC);
  if (mBlankCursor) XFreeCursor(mDisplay, mBlankCursor);
  XDestroyWindow(mDisplay, mWindow);
  XSync(mDisplay, False); // errors of a window that the host has already destroyed arrive here
  RemoveDisplay(mDisplayLink);
  XCloseDisplay(mDisplay);
}

int X11Window::GetFD() const
{
  return ConnectionNumber(mDisplay);
}

float X11Window::PixelsPerPoint() const
{
  return mGraphics.GetDrawScale() * mGraphics.GetScreenScale();
}

void X11Window::ProcessEvents()
{
  while (XPending(mDisplay))
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
    HandleEvent(event);
  }
  ReturnFocusAfterEntry();
}

void X11Window::HandleEvent(XEvent& event)
{
  switch (event.type)
  {
  case Expose:
    if (!mHaveFrame)
    {
      // A new frame goes to the whole window, not only to the part exposed: the rest shows an older one.
      DrawWhole();
      Present(0, 0, mWidth, mHeight);
    }
    else
      Present(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
    break;
  case ButtonPress:
    OnButtonPress(event);
    break;
  case ButtonRelease:
    OnButtonRelease(event);
    break;
  case MotionNotify:
    OnMotion(event);
    break;
  case KeyPress:
    OnKeyPress(event);
    break;
  case LeaveNotify:
    if (!mButtonsDown) mGraphics.OnMouseOut();
    break;
  case FocusOut:
    // The user went elsewhere (a click in the host) while typing: that completes the entry, as a click
    // outside it in the editor does. The keyboard stays where the user put it.
    if (mTakenFocus && event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
        event.xfocus.detail != NotifyPointer)
    {
      mTakenFocus = false;
      mGraphics.GetTextEntry().Commit();
    }
    break;
  default:
    break;
  }
}

void X11Window::OnButtonPress(XEvent& event)
{
  const XButtonEvent& b = event.xbutton;
  const float ppp = PixelsPerPoint();
  const float x = static_cast<float>(b.x) / ppp, y = static_cast<float>(b.y) / ppp;
  const IMouseMod mod = Modifiers(b.state, b.button);

  if (b.button == Button4 || b.button == Button5)
  {
    mGraphics.OnMouseWheel(x, y, mod, b.button == Button4 ? 1.f : -1.f);
    return;
  }
  if (b.button < Button1 || b.button > Button3) return;

  if (b.button == Button1)
  {
    const bool near = std::abs(b.x - mLastPressX) <= kDoubleClickDistance &&
                      std::abs(b.y - mLastPressY) <= kDoubleClickDistance;
    if (mLastPressTime && b.time - mLastPressTime <= kDoubleClickMs && near && !mButtonsDown)
    {
      mLastPressTime = 0; // a third click starts over
      mInDoubleClick = true;
      mGraphics.OnMouseDblClick(x, y, mod);
      TakeFocusForEntry(b.time);
      return;
    }
    mLastPressTime = b.time;
    mLastPressX = b.x;
    mLastPressY = b.y;
  }

  mButtonsDown |= 1u << (b.button - Button1);
  mLastX = x;
  mLastY = y;
  mGraphics.OnMouseDown(x, y, mod);
  TakeFocusForEntry(b.time);
}

void X11Window::TakeFocusForEntry(unsigned long time)
{
  if (!mGraphics.GetTextEntry().IsActive() || mTakenFocus) return;
  int revert = 0;
  Window previous = None;
  XGetInputFocus(mDisplay, &previous, &revert);
  mFocusBefore = previous;
  XSetInputFocus(mDisplay, mWindow, RevertToParent, time);
  mTakenFocus = true;
}

void X11Window::ReturnFocusAfterEntry()
{
  if (!mTakenFocus || mGraphics.GetTextEntry().IsActive()) return;
  mTakenFocus = false;
  // Back to where the keyboard was, so that the host's own keys work again.
  if (mFocusBefore != mWindow) XSetInputFocus(mDisplay, mFocusBefore, RevertToParent, CurrentTime);
  XFlush(mDisplay);
}

void X11Window::OnButtonRelease(XEvent& event)
{
  const XButtonEvent& b = event.xbutton;
  if (b.button < Button1 || b.button > Button3) return;
  const unsigned bit = 1u << (b.button - Button1);
  if (!(mButtonsDown & bit))
  {
    mInDoubleClick = false; // the release of a double-click's second press
    return;
  }
  mButtonsDown &= ~bit;
  const float ppp = PixelsPerPoint();
  mGraphics.OnMouseUp(static_cast<float>(b.x) / ppp, static_cast<float>(b.y) / ppp,
                      Modifiers(b.state, b.button));
  CheckScaleChange();
}

void X11Window::OnMotion(XEvent& event)
{
  const XMotionEvent& m = event.xmotion;
  const float ppp = PixelsPerPoint();
  const float x = static_cast<float>(m.x) / ppp, y = static_cast<float>(m.y) / ppp;
  const IMouseMod mod = Modifiers(m.state, 0);
  if (mButtonsDown)
  {
    mGraphics.OnMouseDrag(x, y, x - mLastX, y - mLastY, mod);
    CheckScaleChange();
  }
  else
    mGraphics.OnMouseOver(x, y, mod);
  // After a rescale the same pixel is another point: keep the last position in the new scale.
  const float pppNow = PixelsPerPoint();
  mLastX = static_cast<float>(m.x) / pppNow;
  mLastY = static_cast<float>(m.y) / pppNow;
}

void X11Window::OnKeyPress(XEvent& event)
{
  ITextEntry& entry = mGraphics.GetTextEntry();
  if (!entry.IsActive()) return;
  char buffer[32] = {};
  KeySym sym = NoSymbol;
  const int length = XLookupString(&event.xkey, buffer, sizeof buffer - 1, &sym, nullptr);
  const bool control = event.xkey.state & ControlMask;
  EKey key;
  if (KeyFor(sym, key))
    entry.OnKey(key, event.xkey.state & ShiftMask);
  else if (control && (sym == XK_a || sym == XK_A))
    entry.OnKey(EKey::SelectAll);
  else if (length > 0 && !control && static_cast<unsigned char>(buffer[0]) >= 0x20 && buffer[0] != 0x7F)
    entry.OnText(Latin1ToUTF8(buffer, length).c_str());
}

void X11Window::CheckScaleChange()
{
  // Only a new scale (the corner handle) asks the host for a size. A window that the host has made another
  // size than the editor's picture stays as it is: the picture fits in it.
  if (mGraphics.GetDrawScale() == mAcceptedScale) return;
  const int w = mGraphics.WindowWidth(), h = mGraphics.WindowHeight();
  if (w == mWidth && h == mHeight)
  {
    mAcceptedScale = mGraphics.GetDrawScale();
    return;
  }
  if (!mSizeRequest || !mSizeRequest(w, h))
    mGraphics.Resize(mGraphics.Width(), mGraphics.Height(), mAcceptedScale); // refused: the old size stays
}

void X11Window::FollowGraphicsSize()
{
  SetSize(mGraphics.WindowWidth(), mGraphics.WindowHeight());
  mHaveFrame = false; // the next frame is drawn whole
}

void X11Window::SetSize(int width, int height)
{
  width = std::max(1, width);
  height = std::max(1, height);
  mAcceptedScale = mGraphics.GetDrawScale(); // the host has granted this size to the editor's scale now
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (mTarget) cairo_xlib_surface_set_size(mTarget, width, height);
  XFlush(mDisplay);
  mHaveFrame = false; // the whole window anew: what it showed before may lie outside the picture now
}

void X11Window::OnFrame()
{
  ProcessEvents(); // events Xlib has already read from the connection do not make it readable again
  // A picture of another size leaves other parts of the window to the margin.
  if (mGraphics.WindowWidth() != mPictureWidth || mGraphics.WindowHeight() != mPictureHeight)
    mHaveFrame = false;
  if (!mHaveFrame)
  {
    DrawWhole();
    Present(0, 0, mWidth, mHeight);
    return;
  }
  IRECT area;
  if (!mGraphics.IsDirty(area)) return;
  mGraphics.DrawArea(area);
  const float ppp = PixelsPerPoint();
  const int l = static_cast<int>(std::floor(area.L * ppp)), t = static_cast<int>(std::floor(area.T * ppp));
  const int r = static_cast<int>(std::ceil(area.R * ppp)), b = static_cast<int>(std::ceil(area.B * ppp));
  Present(l, t, r - l, b - t);
}

void X11Window::DrawWhole()
{
  mGraphics.Draw();
  mHaveFrame = true;
  mPictureWidth = mGraphics.WindowWidth();
  mPictureHeight = mGraphics.WindowHeight();
}

void X11Window::Present(int x, int y, int w, int h)
{
  cairo_surface_t* frame = mGraphics.GetFrameSurface();
  if (!frame) return;
  cairo_surface_flush(frame);
  const int frameW = cairo_image_surface_get_width(frame), frameH = cairo_image_surface_get_height(frame);
  PaintMargin(x, y, w, h, frameW, frameH);
  x = std::max(0, x);
  y = std::max(0, y);
  w = std::min(w, frameW - x);
  h = std::min(h, frameH - y);
  if (w <= 0 || h <= 0)
  {
    XFlush(mDisplay);
    return;
  }
  if (mDirectPixels)
  {
    XImage* image = XCreateImage(mDisplay, static_cast<Visual*>(mVisual), static_cast<unsigned>(mDepth),
                                 ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(frame)),
                                 static_cast<unsigned>(frameW), static_cast<unsigned>(frameH), 32,
                                 cairo_image_surface_get_stride(frame));
    if (!image) return;
    image->byte_order = LSBFirst; // cairo's ARGB32 in this machine's order
    XPutImage(mDisplay, mWindow, mGC, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    image->data = nullptr; // the pixels stay cairo's
    XDestroyImage(image);
    XFlush(mDisplay);
    return;
  }
  cairo_t* cr = cairo_create(mTarget);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, frame, 0.0, 0.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mTarget);
  XFlush(mDisplay);
}

void X11Window::PaintMargin(int x, int y, int w, int h, int pictureW, int pictureH)
{
  // The parts of the rectangle, within the window, right of the picture and below it: (l, t, r, b).
  const int l = std::max(0, x), t = std::max(0, y);
  const int r = std::min(mWidth, x + w), b = std::min(mHeight, y + h);
  const int strips[2][4] = {{std::max(l, pictureW), t, r, b},
                            {l, std::max(t, pictureH), std::min(r, pictureW), b}};
  for (const auto& [sl, st, sr, sb] : strips)
  {
    if (sr <= sl || sb <= st) continue;
    const unsigned sw = static_cast<unsigned>(sr - sl), sh = static_cast<unsigned>(sb - st);
    if (mDirectPixels)
    {
      XSetForeground(mDisplay, mGC, mDepth == 32 ? kOpaqueBlack32 : 0ul);
      XFillRectangle(mDisplay, mWindow, mGC, sl, st, sw, sh);
      continue;
    }
    cairo_t* cr = cairo_create(mTarget);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_rectangle(cr, sl, st, sw, sh);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mTarget);
  }
}

void X11Window::HideCursor(bool hide)
{
  if (hide)
    XDefineCursor(mDisplay, mWindow, mBlankCursor);
  else
    XUndefineCursor(mDisplay, mWindow);
  XFlush(mDisplay);
}

} // namespace iplug::igraphics
