#pragma once

#include <memory>
#include <string>

#include "IGraphics.h"
#include "X11Window.h"

typedef struct _cairo_surface cairo_surface_t;

namespace iplug::igraphics
{

/** The Linux graphics object. Offscreen for now: frames are drawn on request and read back as pixels; a
 * window layer attaches here later and calls the IGraphics entry points.
 *
 * Resources are looked up in the delegate's resource folder when it names one, then in the Contents/Resources
 * folder of the bundle this code was loaded from, then in ~/Music/<shared sub-path>/Resources, and at last
 * the name is taken as a path. */
class IGraphicsLinux : public IGraphics
{
public:
  IGraphicsLinux(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  ~IGraphicsLinux() override;

  // --- The window part (IGraphicsLinux_X11.cpp) ---
  /** With a parent (an X11 window ID), opens the editor's child window in it, then lays the editor out;
   * without one, stays offscreen. Returns the child window's ID. Throws when the window cannot be made. */
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  /** The open window, or null. */
  X11Window* GetWindow() const { return mWindow.get(); }
  /** The backend's last frame, which the window presents. */
  cairo_surface_t* GetFrameSurface() const;

  std::string LocateResource(const std::string& name, const std::string& type) const override;

  void SetSharedResourcesSubPath(std::string subPath) { mSharedResourcesSubPath = std::move(subPath); }

private:
  std::string mSharedResourcesSubPath;
  std::unique_ptr<X11Window> mWindow;
};

/** The Contents/Resources folder of the bundle holding this module, or "" when it is not in a bundle. */
std::string BundleResourcesFolder();

} // namespace iplug::igraphics
