#pragma once

#include <cairo.h>

#include <string>

namespace quorvale::resources
{

// Writes an ARGB32 surface as an 8-bit RGBA PNG (colour type 6), opaque or not, with no time stamp or
// other chunk that could change between runs.
void WriteRgbaPng(cairo_surface_t* surface, const std::string& path);

} // namespace quorvale::resources
