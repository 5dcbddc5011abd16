#include "IPlugVST3_View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

#include "IGraphicsLinux.h"
#include "IPlugAPIBase.h"
#include "X11Window.h"

using namespace Steinberg;

namespace iplug
{

namespace
{
// The views attached now, for the module's exit: a list through the views themselves, under a mutex. Both
// are constant-initialised and have nothing to destroy, so that a view which a host destroys from its own
// static destruction (after this module's, when the process exits) still finds them intact.
constinit std::mutex gViewsMutex;
constinit IPlugVST3View* gFirstAttached = nullptr;
static_assert(std::is_trivially_destructible_v<std::mutex>);

// The SDK's virtual key codes (pluginterfaces/base/keycodes.h) that value entry uses.
enum EVirtualKey : int16
{
  kVKBack = 1,
  kVKReturn = 4,
  kVKEscape = 6,
  kVKEnd = 9,
  kVKHome = 10,
  kVKLeft = 11,
  kVKUp = 12,
  kVKRight = 13,
  kVKDown = 14,
  kVKEnter = 19,
  kVKDelete = 22,
};

// The SDK's key modifiers: Ctrl is the command key outside macOS, where Ctrl has a bit of its own.
constexpr int16 kShiftKey = 1 << 0;
constexpr int16 kCommandKey = 1 << 2;
constexpr int16 kControlKey = 1 << 3;

bool KeyFor(int16 keyCode, igraphics::EKey& key)
{
  using igraphics::EKey;
  switch (keyCode)
  {
  case kVKBack:
    key = EKey::Backspace;
    return true;
  case kVKReturn:
  case kVKEnter:
    key = EKey::Enter;
    return true;
  case kVKEscape:
    key = EKey::Escape;
    return true;
  case kVKEnd:
    key = EKey::End;
    return true;
  case kVKHome:
    key = EKey::Home;
    return true;
  case kVKLeft:
    key = EKey::Left;
    return true;
  case kVKUp:
    key = EKey::Up;
    return true;
  case kVKRight:
    key = EKey::Right;
    return true;
  case kVKDown:
    key = EKey::Down;
    return true;
  case kVKDelete:
    key = EKey::Delete;
    return true;
  default:
    return false;
  }
}

int Pixels(int points, float scale, float contentScale)
{
  return static_cast<int>(std::lround(static_cast<double>(points) * scale * contentScale));
}
} // namespace

IPlugVST3View::IPlugVST3View(IPlugAPIBase& plug, FUnknown& controller) : mPlug(plug), mController(controller)
{
  mController.addRef();
}

IPlugVST3View::~IPlugVST3View()
{
  if (mAttached) removed();
  mController.release();
}

igraphics::IGraphicsLinux* IPlugVST3View::GetGraphics() const
{
  return dynamic_cast<igraphics::IGraphicsLinux*>(mPlug.GetUI());
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
  return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type)
{
  if (!parent || isPlatformTypeSupported(type) != kResultTrue || mAttached) return kResultFalse;
  if (mPlug.HasGraphics()) return kResultFalse; // one editor per instance: another view has it open
  // Linux hosts hand their run loop through the plug frame; without it nothing would drive the editor.
  if (!mFrame ||
      mFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&mRunLoop)) != kResultOk ||
      !mRunLoop)
  {
    mRunLoop = nullptr;
    return kResultFalse;
  }

  igraphics::X11Window* window = nullptr;
  try
  {
    mPlug.OpenWindow(parent);
    if (igraphics::IGraphicsLinux* g = GetGraphics()) window = g->GetWindow();
  }
  catch (...)
  {
    window = nullptr;
  }
  igraphics::IGraphicsLinux* g = GetGraphics();
  if (!window || !g)
  {
    mPlug.CloseWindow();
    mRunLoop->release();
    mRunLoop = nullptr;
    return kResultFalse;
  }

  mMinScale = g->GetMinScale();
  mMaxScale = g->GetMaxScale();
  if (mContentScale != 1.f)
  {
    g->SetScreenScale(mContentScale);
    window->FollowGraphicsSize();
  }
  window->SetSizeRequest([this](int w, int h) { return RequestSize(w, h); });

  mEvents = new RunLoopHandler(
      [this]
      {
        if (igraphics::IGraphicsLinux* graphics = GetGraphics(); graphics && graphics->GetWindow())
          graphics->GetWindow()->ProcessEvents();
      });
  mFrameTimer = new RunLoopHandler(
      [this]
      {
        if (igraphics::IGraphicsLinux* graphics = GetGraphics(); graphics && graphics->GetWindow())
          graphics->GetWindow()->OnFrame();
      });
  mIdleTimer = new RunLoopHandler([this] { mPlug.OnTimer(); });
  mRunLoop->registerEventHandler(mEvents, window->GetFD());
  mRunLoop->registerTimer(mFrameTimer, static_cast<Linux::TimerInterval>(1000 / std::max(1, g->FPS())));
  mRunLoop->registerTimer(mIdleTimer, 20);
  mAttached = true;
  {
    std::lock_guard<std::mutex> lock(gViewsMutex);
    mNextAttached = gFirstAttached;
    if (mNextAttached) mNextAttached->mPrevAttached = this;
    gFirstAttached = this;
  }
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
  if (!mAttached) return kResultFalse;
  {
    std::lock_guard<std::mutex> lock(gViewsMutex);
    (mPrevAttached ? mPrevAttached->mNextAttached : gFirstAttached) = mNextAttached;
    if (mNextAttached) mNextAttached->mPrevAttached = mPrevAttached;
    mPrevAttached = mNextAttached = nullptr;
  }
  UnregisterAll();
  if (igraphics::IGraphicsLinux* g = GetGraphics())
  {
    mMinScale = g->GetMinScale();
    mMaxScale = g->GetMaxScale();
  }
  mPlug.CloseWindow();
  mAttached = false;
  return kResultOk;
}

void IPlugVST3View::UnregisterAll()
{
  if (mRunLoop)
  {
    mRunLoop->unregisterEventHandler(mEvents);
    mRunLoop->unregisterTimer(mFrameTimer);
    mRunLoop->unregisterTimer(mIdleTimer);
    mRunLoop->release();
    mRunLoop = nullptr;
  }
  for (RunLoopHandler** handler : {&mEvents, &mFrameTimer, &mIdleTimer})
    if (*handler)
    {
      (*handler)->release();
      *handler = nullptr;
    }
}

void IPlugVST3View::RemoveAll()
{
  for (;;)
  {
    IPlugVST3View* view = nullptr;
    {
      std::lock_guard<std::mutex> lock(gViewsMutex);
      view = gFirstAttached;
    }
    if (!view) return;
    view->removed(); // takes it off the list
  }
}

tresult PLUGIN_API IPlugVST3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers)
{
  igraphics::IGraphicsLinux* g = GetGraphics();
  if (!g || !g->GetTextEntry().IsActive()) return kResultFalse;
  igraphics::ITextEntry& entry = g->GetTextEntry();
  const bool control = modifiers & (kCommandKey | kControlKey);
  igraphics::EKey k;
  if (KeyFor(keyCode, k))
    entry.OnKey(k, modifiers & kShiftKey);
  else if (control && (key == 'a' || key == 'A'))
    entry.OnKey(igraphics::EKey::SelectAll);
  else if (!control && key >= 0x20 && key != 0x7F)
    entry.OnUTF16(key); // a character beyond the basic plane comes as two calls
  else
    return kResultFalse;
  return kResultTrue;
}

void IPlugVST3View::GetEditorSize(int& width, int& height, float& scale) const
{
  if (const igraphics::IGraphicsLinux* g = GetGraphics())
  {
    width = g->Width();
    height = g->Height();
    scale = g->GetDrawScale();
  }
  else if (mPlug.GetLastScale() > 0.f)
  {
    width = mPlug.GetLastWidth();
    height = mPlug.GetLastHeight();
    scale = mPlug.GetLastScale();
  }
  else
  {
    width = mPlug.GetConfig().plugWidth;
    height = mPlug.GetConfig().plugHeight;
    scale = 1.f;
  }
}

float IPlugVST3View::ScaleForPixels(int width, int height) const
{
  int w = 0, h = 0;
  float scale = 1.f;
  GetEditorSize(w, h, scale);
  if (w <= 0 || h <= 0) return scale;
  float wanted = std::min(static_cast<float>(width) / (static_cast<float>(w) * mContentScale),
                          static_cast<float>(height) / (static_cast<float>(h) * mContentScale));
  if (mMaxScale > 0.f) wanted = std::clamp(wanted, mMinScale, mMaxScale);
  return wanted;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
  if (!size) return kInvalidArgument;
  // Open: the window's size, which the host has granted. It may be another than the editor's picture (a
  // host's size rules), which then fits in it. While the host answers our resize request it is still the
  // old one: hosts that follow the SDK's protocol compare it with the request and resize only when the two
  // differ.
  const igraphics::IGraphicsLinux* g = GetGraphics();
  if (g && g->GetWindow())
  {
    *size = ViewRect(0, 0, g->GetWindow()->Width(), g->GetWindow()->Height());
    return kResultOk;
  }
  int w = 0, h = 0;
  float scale = 1.f;
  GetEditorSize(w, h, scale);
  *size = ViewRect(0, 0, Pixels(w, scale, mContentScale), Pixels(h, scale, mContentScale));
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(ViewRect* rect)
{
  if (!rect) return kInvalidArgument;
  int w = 0, h = 0;
  float scale = 1.f;
  GetEditorSize(w, h, scale);
  const float fit = ScaleForPixels(rect->getWidth(), rect->getHeight());
  rect->right = rect->left + Pixels(w, fit, mContentScale);
  rect->bottom = rect->top + Pixels(h, fit, mContentScale);
  return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize)
{
  if (!newSize) return kInvalidArgument;
  igraphics::IGraphicsLinux* g = GetGraphics();
  if (!g || !g->GetWindow()) return kResultTrue; // not attached: the size comes from the editor's scale
  // A size other than the one of the editor's scale (the host resized its frame, or granted another size
  // than we asked for): the editor scales to fit.
  if (newSize->getWidth() != g->WindowWidth() || newSize->getHeight() != g->WindowHeight())
  {
    const float fit = ScaleForPixels(newSize->getWidth(), newSize->getHeight());
    if (fit != g->GetDrawScale()) g->Resize(g->Width(), g->Height(), fit);
  }
  g->GetWindow()->SetSize(newSize->getWidth(), newSize->getHeight());
  mSizeAnswered = true;
  return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::setFrame(IPlugFrame* frame)
{
  mFrame = frame; // the host owns its frame and outlives the view's use of it
  return kResultOk;
}

bool IPlugVST3View::RequestSize(int width, int height)
{
  if (!mFrame) return false;
  ViewRect rect(0, 0, width, height);
  mSizeAnswered = false;
  const tresult result = mFrame->resizeView(this, &rect);
  if (mSizeAnswered) return true; // onSize has applied the size the host gave
  if (result != kResultTrue) return false;
  // Granted without onSize in the same call: the window takes the size asked for.
  if (igraphics::IGraphicsLinux* g = GetGraphics(); g && g->GetWindow())
    g->GetWindow()->SetSize(width, height);
  return true;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor)
{
  if (!(factor > 0.f) || !std::isfinite(factor)) return kInvalidArgument;
  mContentScale = factor;
  igraphics::IGraphicsLinux* g = GetGraphics();
  if (!g || !g->GetWindow()) return kResultTrue; // taken at the next opening
  g->SetScreenScale(factor);
  RequestSize(g->WindowWidth(), g->WindowHeight());
  g->GetWindow()->FollowGraphicsSize(); // the host sets the scale: the window follows it in any case
  return kResultTrue;
}

void RemoveAllEditorViews()
{
  IPlugVST3View::RemoveAll();
}

} // namespace iplug
