/*
 * Gives a plugin editor a host-side X11 environment for tests. HostWindow opens its own X
 * connection, which must offer XTest, and maps a top-level window. It injects pointer and key
 * events at positions inside the plugin's first child window, and reads that child's pixels back
 * as RGBA. PlugFrame is built on the same display and window. It answers the view's resize
 * requests by resizing that window and calling the view's onSize. It also runs the registered
 * descriptor and timer handlers, but only while RunFor is executing.
 */
#include "WindowHost.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testhost
{

namespace
{
bool SameIID(const TUID a, const TUID b)
{
  return FUnknownPrivate::iidEqual(a, b);
}
} // namespace

// --- PlugFrame ---

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj)
{
  // FUnknown and IPlugFrame share the IPlugFrame base. IRunLoop is cast separately because, with
  // multiple inheritance, its subobject sits at a different address.
  if (SameIID(iid, IPlugFrame::iid) || SameIID(iid, FUnknown::iid))
    *obj = static_cast<IPlugFrame*>(this);
  else if (SameIID(iid, Linux::IRunLoop::iid))
    *obj = static_cast<Linux::IRunLoop*>(this);
  else
  {
    *obj = nullptr;
    return kNoInterface;
  }
  // A successful query hands out a reference, as FUnknown requires, and the caller releases it.
  addRef();
  return kResultOk;
}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
  // Counted before any check, so refused requests and requests that change nothing are counted
  // too. Tests compare this counter before and after gestures.
  ++resizeRequests;
  if (!accept || !view || !newSize) return kResultFalse;
  if (compareWithGetSize)
  {
    ViewRect current;
    // Only width and height are compared. A request that moves the origin but keeps the size still
    // counts as already satisfied.
    if (view->getSize(&current) != kResultOk) return kResultFalse;
    if (current.getWidth() == newSize->getWidth() && current.getHeight() == newSize->getHeight())
      return kResultTrue; // the view says it has that size already: nothing to resize
  }
  ViewRect granted = *newSize;
  if (largestGrant)
  {
    // Each side is capped on its own, so aspect ratio is not preserved. Example: asking for 1400 x
    // 610 with a cap of 1212 x 528 grants 1212 x 528.
    granted.right = granted.left + std::min(granted.getWidth(), largestGrant->getWidth());
    granted.bottom = granted.top + std::min(granted.getHeight(), largestGrant->getHeight());
  }
  // Only the width is widened; the height stays. Example: asking for 1143 x 494 with minimumWidth
  // 1400 grants 1400 x 494.
  granted.right = granted.left + std::max(granted.getWidth(), minimumWidth);
  XResizeWindow(mDisplay, mTopLevel, static_cast<unsigned>(granted.getWidth()),
                static_cast<unsigned>(granted.getHeight()));
  XFlush(mDisplay);
  lastAccepted = granted;
  // The view receives the granted rectangle, which can differ from what it asked for.
  view->onSize(&granted);
  return kResultTrue;
}

tresult PLUGIN_API PlugFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
  if (!handler) return kInvalidArgument;
  // Each registration takes one reference. A handler registered twice gets two entries, and each
  // unregister call removes and releases only the first match.
  handler->addRef();
  mEventHandlers.push_back({handler, fd});
  return kResultTrue;
}

tresult PLUGIN_API PlugFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
  const auto it = std::find_if(mEventHandlers.begin(), mEventHandlers.end(),
                               [handler](const EventEntry& e) { return e.handler == handler; });
  if (it == mEventHandlers.end()) return kInvalidArgument;
  it->handler->release();
  mEventHandlers.erase(it);
  return kResultTrue;
}

tresult PLUGIN_API PlugFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms)
{
  // A zero interval is refused, since it would make the timer due on every pass. The first firing
  // comes one interval after registration.
  if (!handler || ms == 0) return kInvalidArgument;
  handler->addRef();
  mTimers.push_back({handler, ms, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)});
  return kResultTrue;
}

tresult PLUGIN_API PlugFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
  const auto it = std::find_if(mTimers.begin(), mTimers.end(),
                               [handler](const TimerEntry& t) { return t.handler == handler; });
  if (it == mTimers.end()) return kInvalidArgument;
  it->handler->release();
  mTimers.erase(it);
  return kResultTrue;
}

std::vector<Linux::TimerInterval> PlugFrame::TimerIntervals() const
{
  std::vector<Linux::TimerInterval> intervals;
  for (const auto& t : mTimers)
    intervals.push_back(t.interval);
  // Sorting makes the result independent of registration order.
  std::sort(intervals.begin(), intervals.end());
  return intervals;
}

void PlugFrame::RunFor(int milliseconds)
{
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;)
  {
    // Our own connection: keep its queue drained (configure and expose events of the top-level window).
    while (XPending(mDisplay))
    {
      XEvent event;
      XNextEvent(mDisplay, &event);
    }
    const auto now = Clock::now();
    if (now >= end) return;
    // The wait lasts until the earlier of the deadline and the first due timer. Example: deadline
    // in 100 ms and a timer due in 16 ms gives a 16 ms poll.
    auto wake = end;
    for (const auto& t : mTimers)
      wake = std::min(wake, t.next);
    std::vector<pollfd> fds;
    for (const auto& e : mEventHandlers)
      fds.push_back({e.fd, POLLIN, 0});
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    // Overdue timers give a negative wait, which is clamped to 0 so poll returns at once; a
    // negative timeout would block indefinitely. With no descriptors, poll only sleeps.
    poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)));

    // Handlers may unregister themselves or others: work on copies, check membership before each call.
    const auto events = mEventHandlers;
    for (size_t i = 0; i < fds.size(); ++i)
      if ((fds[i].revents & POLLIN) &&
          std::any_of(mEventHandlers.begin(), mEventHandlers.end(),
                      [&](const EventEntry& e) { return e.handler == events[i].handler; }))
        events[i].handler->onFDIsSet(events[i].fd);
    const auto timers = mTimers;
    for (const auto& t : timers)
    {
      if (Clock::now() < t.next) continue;
      auto it = std::find_if(mTimers.begin(), mTimers.end(),
                             [&](const TimerEntry& e) { return e.handler == t.handler; });
      if (it == mTimers.end()) continue;
      // The next due time is set before onTimer is called, because onTimer may unregister the
      // timer and erase the entry `it` points to. It counts from now rather than from the old due
      // time, so missed periods are not fired again to catch up.
      it->next = Clock::now() + std::chrono::milliseconds(it->interval);
      t.handler->onTimer();
    }
  }
}

// --- HostWindow ---

HostWindow::HostWindow(int width, int height)
{
  // Passing nullptr selects the display named by the DISPLAY environment variable.
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) throw std::runtime_error("no X display");
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor))
    throw std::runtime_error("no XTest extension");
  const int screen = DefaultScreen(mDisplay);
  mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(mDisplay, screen),
                                BlackPixel(mDisplay, screen));
  XStoreName(mDisplay, mWindow, "Quorvale window test");
  XMapWindow(mDisplay, mWindow);
  // Waits until the server has processed the map request, so a view attached next finds a mapped
  // parent.
  XSync(mDisplay, False);
}

HostWindow::~HostWindow()
{
  DestroyWindow();
  XCloseDisplay(mDisplay);
}

void HostWindow::DestroyWindow()
{
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  // Zeroing means the destructor's second call destroys nothing again.
  mWindow = 0;
}

Window HostWindow::GetChild() const
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  // XQueryTree lists children from bottom to top of the stacking order; the first one is taken,
  // and 0 is returned when there are none or the query fails.
  if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n)) return 0;
  const Window child = n > 0 ? children[0] : 0;
  if (children) XFree(children);
  return child;
}

bool HostWindow::GetSize(Window window, int& width, int& height) const
{
  XWindowAttributes attrs{};
  if (!window || !XGetWindowAttributes(mDisplay, window, &attrs)) return false;
  width = attrs.width;
  height = attrs.height;
  return true;
}

void HostWindow::MoveTo(int x, int y)
{
  int rootX = 0, rootY = 0;
  Window unused = 0;
  const Window child = GetChild();
  // Coordinates are relative to the child when one exists, otherwise the top-level window. They
  // are translated to root coordinates because XTest motion is absolute on the screen.
  XTranslateCoordinates(mDisplay, child ? child : mWindow, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY,
                        &unused);
  XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
  XSync(mDisplay, False); // the server has made the events: they wait on the plug-in's connection
}

void HostWindow::Press(int button)
{
  // By X convention, buttons 4 and 5 are wheel up and wheel down.
  XTestFakeButtonEvent(mDisplay, static_cast<unsigned>(button), True, CurrentTime);
  XSync(mDisplay, False);
}

void HostWindow::Release(int button)
{
  XTestFakeButtonEvent(mDisplay, static_cast<unsigned>(button), False, CurrentTime);
  XSync(mDisplay, False);
}

void HostWindow::Key(KeySym sym, KeySym modifier)
{
  const KeyCode code = XKeysymToKeycode(mDisplay, sym);
  const KeyCode held = modifier == NoSymbol ? 0 : XKeysymToKeycode(mDisplay, modifier);
  // The modifier is pressed before the key and released after it, so the server sees it held
  // during the key press.
  if (held) XTestFakeKeyEvent(mDisplay, held, True, CurrentTime);
  XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
  XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
  if (held) XTestFakeKeyEvent(mDisplay, held, False, CurrentTime);
  XSync(mDisplay, False);
}

bool HostWindow::Capture(int& width, int& height, std::vector<uint8_t>& rgba) const
{
  const Window child = GetChild();
  if (!GetSize(child, width, height)) return false;
  XImage* image = XGetImage(mDisplay, child, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, out += 4)
    {
      const unsigned long p = XGetPixel(image, x, y);
      // Shifting by the mask's trailing zero count moves each channel down to bit 0. Example: a
      // red_mask of 0xFF0000 shifts by 16.
      out[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      out[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      out[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      // The X image has no alpha channel, so every pixel is made opaque.
      out[3] = 255;
    }
  XDestroyImage(image);
  return true;
}

} // namespace testhost
