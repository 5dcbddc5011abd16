#pragma once

#include <memory>

#include <cairo.h>

#include "IDrawBackend.h"

namespace iplug::igraphics
{

/** The drawing backend on cairo, with fonts through FreeType. */
std::unique_ptr<IDrawBackend> MakeCairoBackend();
/** The image surface holding a cairo backend's last frame (premultiplied ARGB32), or null. */
cairo_surface_t* CairoFrameSurface(const IDrawBackend& backend);

} // namespace iplug::igraphics
