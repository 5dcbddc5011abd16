/*
 * Connects an AAX host's view container to the instance's editor. Initialize binds the
 * effect-parameters object, SetViewContainer opens the editor in the container's native window and
 * reports its size to the host, and CloseView closes it again. Every entry point that changes the
 * view calls CloseView first. mContainer is non-null only while a view is open, so CloseView does
 * nothing when no view is open. SetViewContainer needs the mPlug that Initialize sets. On Windows
 * the editor's idle and resize handlers are routed to the plug-in's timer and to the container's
 * size.
 */
#include "AAX_CEffectGUI_IPLUG.h"

#include <cmath>
#include <new>

#include "IGraphics.h"
#include "IPlugAAX.h"
#ifdef _WIN32
#include "IGraphicsWin.h"
#endif

namespace iplug
{

namespace
{
// The editor's size of the build configuration.
constexpr float kViewWidth = 1010.f;
constexpr float kViewHeight = 440.f;
} // namespace

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create()
{
  return new (std::nothrow) AAX_CEffectGUI_IPLUG();
}

void AAX_CEffectGUI_IPLUG::Release()
{
  CloseView();
  delete this;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(float* width, float* height) const
{
  // Both pointers are checked before either is written. The fixed size is written first and then
  // replaced by a live editor's size, or else by the last size times its scale: 505 × 2.0 gives
  // 1010.
  if (!width || !height) return AAX_ERROR_NULL_OBJECT;
  *width = kViewWidth;
  *height = kViewHeight;
  if (!mPlug) return AAX_SUCCESS;
  if (const igraphics::IGraphics* graphics = mPlug->GetUI())
  {
    *width = static_cast<float>(graphics->WindowWidth());
    *height = static_cast<float>(graphics->WindowHeight());
  }
  else if (mPlug->GetLastScale() > 0.f)
  {
    *width = std::round(static_cast<float>(mPlug->GetLastWidth()) * mPlug->GetLastScale());
    *height = std::round(static_cast<float>(mPlug->GetLastHeight()) * mPlug->GetLastScale());
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effectParameters)
{
  CloseView();
  // A parameters object of any other type leaves mPlug null, so a later SetViewContainer returns
  // not-initialised.
  mPlug = dynamic_cast<IPlugAAX*>(effectParameters);
  return mPlug ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize()
{
  CloseView();
  mPlug = nullptr;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_IViewContainer* container)
{
  CloseView();
  if (!container) return AAX_SUCCESS;
  if (!mPlug) return AAX_ERROR_NOT_INITIALIZED;
#ifdef _WIN32
  if (container->GetType() != AAX_eViewContainer_Type_HWND || !container->GetPtr())
    return AAX_ERROR_NULL_OBJECT;
#endif
  try
  {
    // A window that opens without a graphics context counts as failed and is closed, so mContainer
    // stays null.
    if (!mPlug->OpenWindow(container->GetPtr()) || !mPlug->GetUI())
    {
      mPlug->CloseWindow();
      return AAX_ERROR_NULL_OBJECT;
    }
  }
  catch (...)
  {
    // An editor that could not be built (memory) stays closed; the host carries on without it.
    mPlug->CloseWindow();
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  // Set only after success, so CloseView skips a view that never opened.
  mContainer = container;
  igraphics::IGraphics& graphics = *mPlug->GetUI();
#ifdef _WIN32
  if (auto* window = dynamic_cast<igraphics::IGraphicsWin*>(&graphics))
  {
    IPlugAAX* plug = mPlug;
    window->SetIdleHandler([plug] { plug->OnTimer(); });
    // The corner handle changed the scale: the host resizes its window to the view.
    window->SetResizeHandler(
        [container](int width, int height) {
          return container->SetViewSize(static_cast<float>(width), static_cast<float>(height)) == AAX_SUCCESS;
        });
  }
#endif
  container->SetViewSize(static_cast<float>(graphics.WindowWidth()),
                         static_cast<float>(graphics.WindowHeight()));
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::CloseView()
{
  // The container is cleared before the window closes.
  if (!mContainer) return;
  mContainer = nullptr;
  if (mPlug) mPlug->CloseWindow();
}

} // namespace iplug
