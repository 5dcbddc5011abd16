// The window part of the Linux graphics object: the X11 child window in a host's parent window.
#include <cstdint>

#include "../cairo/CairoBackend.h"
#include "IGraphicsLinux.h"
#include "X11Window.h"

namespace iplug::igraphics
{

IGraphicsLinux::~IGraphicsLinux() = default;

void* IGraphicsLinux::OpenWindow(void* parent)
{
  if (parent && !mWindow)
    mWindow = std::make_unique<X11Window>(*this, reinterpret_cast<std::uintptr_t>(parent));
  IGraphics::OpenWindow(parent);
  return mWindow ? reinterpret_cast<void*>(mWindow->GetWindowID()) : nullptr;
}

void IGraphicsLinux::CloseWindow()
{
  mWindow.reset();
}

void IGraphicsLinux::HideMouseCursor(bool hide, bool)
{
  if (mWindow) mWindow->HideCursor(hide);
}

cairo_surface_t* IGraphicsLinux::GetFrameSurface() const
{
  return CairoFrameSurface(GetBackend());
}

} // namespace iplug::igraphics
