#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "IEditorDelegate.h"

namespace iplug::igraphics
{

class IGraphics;

/** The editor delegate of a plug-in that draws its own editor: creates, lays out and destroys the graphics
 * object, keeps the editor's size and scale between openings, and brings parameter values to the controls.
 *
 * Threads: the editor belongs to the user-interface thread, the one that opens it. Parameter values pushed
 * on any other thread (host automation on the audio thread) never touch the controls there: they are noted
 * lock-free and applied by ApplyPendingEditorUpdates at the next idle tick. */
class IGEditorDelegate : public IEditorDelegate
{
public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutFunc = std::function<void(IGraphics*)>;

  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  /** The plug-in's graphics factory and layout function, installed by its constructor. */
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

  /** Thread: user interface; it becomes the editor's thread. Creates the graphics object when there is none,
   * restores the size and scale of the last closing, opens it (which lays it out). Returns the window. An
   * exception from the factory or the layout passes on, and no graphics object is left. */
  void* OpenWindow(void* parent);
  /** Thread: user interface. Keeps size and scale, then destroys the graphics object and its controls. */
  void CloseWindow();
  IGraphics* CreateGraphics();
  /** Called once per graphics object by its opening. */
  virtual void LayoutUI(IGraphics* graphics);

  /** The open editor's graphics object. Only meaningful on the user-interface thread. */
  IGraphics* GetUI() const { return mGraphics.get(); }
  bool HasGraphics() const { return mGraphics != nullptr; }
  /** True on the thread that opened the editor. */
  bool IsUIThread() const { return mUIThread.load(std::memory_order_acquire) == std::this_thread::get_id(); }

  /** Sets the controls bound to the parameter and runs OnParamChangeUI; off the user-interface thread both
   * wait for the next idle tick. */
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  /** Any thread, lock-free, no allocation: this parameter's controls and OnParamChangeUI are brought up to
   * date at the next idle tick. */
  void DeferEditorUpdate(int paramIdx);
  /** Thread: user interface. Applies what other threads deferred, in parameter order, from current values. */
  void ApplyPendingEditorUpdates();

  /** Where the editor's resources are looked for first; empty: the platform's own places. */
  void SetResourceFolder(std::string folder) { mResourceFolder = std::move(folder); }
  const std::string& GetResourceFolder() const { return mResourceFolder; }
  /** The folder under the user's shared resources (e.g. ~/Music/<sub-path>/Resources). */
  virtual const char* GetSharedResourcesSubPath() const { return ""; }

  /** Size and scale the last closing left; 0 when the editor has not been closed yet. */
  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }
  float GetLastScale() const { return mLastScale; }

private:
  std::unique_ptr<IGraphics> mGraphics;
  std::atomic<std::thread::id> mUIThread{};
  std::unique_ptr<std::atomic<bool>[]> mPendingUpdates; // one per parameter
  std::atomic<bool> mAnyPending{false};
  std::string mResourceFolder;
  int mLastWidth = 0, mLastHeight = 0;
  float mLastScale = 0.f;
};

} // namespace iplug::igraphics
