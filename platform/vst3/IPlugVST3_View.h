#pragma once

#include <functional>

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace iplug
{

class IPlugAPIBase;
namespace igraphics
{
class IGraphicsLinux;
}

/** A callback the host's run loop calls: a readable file descriptor or a timer tick. The host keeps a
 * reference while it is registered, so it is an object of its own. */
class RunLoopHandler : public Steinberg::FObject,
                       public Steinberg::Linux::IEventHandler,
                       public Steinberg::Linux::ITimerHandler
{
public:
  explicit RunLoopHandler(std::function<void()> callback) : mCallback(std::move(callback)) {}

  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) SMTG_OVERRIDE { mCallback(); }
  void PLUGIN_API onTimer() SMTG_OVERRIDE { mCallback(); }

  OBJ_METHODS(RunLoopHandler, FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::Linux::IEventHandler)
  DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

private:
  std::function<void()> mCallback;
};

/** The editor view of a VST 3 plug-in on Linux: an X11 child window in the host's parent window
 * ("X11EmbedWindowID"), driven by the host's run loop (IRunLoop from the plug frame): the connection's
 * events, a frame timer at the editor's frame rate and the 20 ms idle timer. Its size follows the editor's
 * scale: resizing keeps the aspect ratio and the scale limits. A size that a host imposes anyway shows the
 * largest picture of the editor's shape that fits (within the limits), with the window's margin around it.
 *
 * Threads: every method runs on the host's user-interface thread; nothing here starts a thread. */
class IPlugVST3View : public Steinberg::FObject,
                      public Steinberg::IPlugView,
                      public Steinberg::IPlugViewContentScaleSupport
{
public:
  /** Holds a reference to the plug-in (its edit controller) for as long as the view lives. */
  IPlugVST3View(IPlugAPIBase& plug, Steinberg::FUnknown& controller);
  ~IPlugVST3View() override;

  // --- IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API onWheel(float) SMTG_OVERRIDE { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) SMTG_OVERRIDE
  {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) SMTG_OVERRIDE { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE { return Steinberg::kResultTrue; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) SMTG_OVERRIDE;

  // --- IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE;

  OBJ_METHODS(IPlugVST3View, FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(Steinberg::IPlugView)
  DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

  /** Removes every attached view from its parent: the module is about to be unloaded. */
  static void RemoveAll();

private:
  igraphics::IGraphicsLinux* GetGraphics() const;
  /** Editor size in points and its draw scale now, or as the next opening will have it. */
  void GetEditorSize(int& width, int& height, float& scale) const;
  /** The scale at which the editor fills a window of this many pixels, within the limits. */
  float ScaleForPixels(int width, int height) const;
  /** Asks the host's frame for a window size in pixels. The size changes only when the host answers, with
   * onSize (whose size may differ from the one asked for) or by granting the request; false when it refuses.
   */
  bool RequestSize(int width, int height);
  void UnregisterAll();

  IPlugAPIBase& mPlug;
  Steinberg::FUnknown& mController;
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  RunLoopHandler* mEvents = nullptr;
  RunLoopHandler* mFrameTimer = nullptr;
  RunLoopHandler* mIdleTimer = nullptr;
  float mContentScale = 1.f;
  float mMinScale = 0.f, mMaxScale = 0.f; // the editor's limits once it has been laid out; 0: none known
  bool mAttached = false;
  bool mSizeAnswered = false;             // onSize came during the request
  IPlugVST3View* mPrevAttached = nullptr; // the module's list of attached views
  IPlugVST3View* mNextAttached = nullptr;
};

} // namespace iplug
