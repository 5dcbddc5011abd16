// The window side of our test host: a top-level X11 window, a plug frame with a run loop of its own
// (file descriptors and timers, as Linux VST 3 hosts provide it), synthetic input through XTest and
// screenshots of the embedded editor.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace testhost
{

using namespace Steinberg;

/** IPlugFrame with IRunLoop, as a Linux host hands it to a view. Resize requests are answered by `accept`;
 * an accepted one resizes the top-level window and calls the view's onSize, as hosts do. With
 * `compareWithGetSize` it follows the SDK's protocol as Steinberg's editorhost does: it asks the view's
 * getSize first and resizes nothing when that equals the request. `largestGrant` caps what it grants, as a
 * host whose window the screen limits; `minimumWidth` widens it, as a host with a size rule of its own. */
class PlugFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
  explicit PlugFrame(Display* display, Window topLevel) : mDisplay(display), mTopLevel(topLevel) {}

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override { return ++mRefs; }
  uint32 PLUGIN_API release() override { return --mRefs; } // owned by the test

  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;

  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override;
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override;
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override;

  /** Runs the loop: readable descriptors and due timers call their handlers. */
  void RunFor(int milliseconds);

  size_t NHandlers() const { return mEventHandlers.size() + mTimers.size(); }
  std::vector<Linux::TimerInterval> TimerIntervals() const;

  bool accept = true;
  bool compareWithGetSize = false;
  std::optional<ViewRect> largestGrant;
  int minimumWidth = 0;
  int resizeRequests = 0;
  ViewRect lastAccepted;

private:
  struct EventEntry
  {
    Linux::IEventHandler* handler;
    int fd;
  };
  struct TimerEntry
  {
    Linux::ITimerHandler* handler;
    Linux::TimerInterval interval;
    std::chrono::steady_clock::time_point next;
  };

  Display* mDisplay;
  Window mTopLevel;
  std::vector<EventEntry> mEventHandlers;
  std::vector<TimerEntry> mTimers;
  std::atomic<uint32> mRefs{1};
};

/** The host's X connection and top-level window. */
class HostWindow
{
public:
  HostWindow(int width, int height);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  Display* GetDisplay() const { return mDisplay; }
  Window GetWindow() const { return mWindow; }
  /** Destroys our top-level window (and the plug-in's child in it), as a host closing abruptly would. */
  void DestroyWindow();
  /** The plug-in's child window in ours, or 0. */
  Window GetChild() const;
  /** Width and height of a window. */
  bool GetSize(Window window, int& width, int& height) const;

  // Synthetic input at pixel positions of the child window, through XTest.
  void MoveTo(int x, int y);
  void Press(int button = 1);
  void Release(int button = 1);
  /** A key, with a modifier key held around it when one is given. */
  void Key(KeySym sym, KeySym modifier = NoSymbol);

  /** The child window's pixels as 8-bit RGBA. */
  bool Capture(int& width, int& height, std::vector<uint8_t>& rgba) const;

private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

} // namespace testhost
