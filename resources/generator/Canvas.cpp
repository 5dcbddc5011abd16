/*
 * Owns one ARGB cairo image surface and its context, scales the context so callers draw in points,
 * and passes the surface to WriteRgbaPng when asked.
 */
#include "Canvas.h"

#include "PngWriter.h"

#include <stdexcept>

namespace quorvale::resources
{

Canvas::Canvas(int widthPixels, int heightPixels)
    : mWidthPixels(widthPixels),
      mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPixels, heightPixels)),
      mContext(cairo_create(mSurface))
{
  // On failure, both objects are freed before throwing, because the destructor won't run for an
  // unfinished constructor.
  if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS ||
      cairo_status(mContext) != CAIRO_STATUS_SUCCESS)
  {
    cairo_destroy(mContext);
    cairo_surface_destroy(mSurface);
    throw std::runtime_error("cannot create a drawing surface");
  }
  cairo_scale(mContext, kPixelsPerPoint, kPixelsPerPoint);
  cairo_set_antialias(mContext, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas()
{
  cairo_destroy(mContext);
  cairo_surface_destroy(mSurface);
}

void Canvas::WritePng(const std::string& path) const
{
  WriteRgbaPng(mSurface, path);
}

} // namespace quorvale::resources
