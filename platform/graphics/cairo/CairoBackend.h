#pragma once

#include <memory>

#include "IDrawBackend.h"

namespace iplug::igraphics
{

/** The drawing backend on cairo, with fonts through FreeType. */
std::unique_ptr<IDrawBackend> MakeCairoBackend();

} // namespace iplug::igraphics
