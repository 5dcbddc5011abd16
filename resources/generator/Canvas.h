#pragma once

#include <cairo.h>

#include <string>

namespace quorvale::resources
{

// Bitmaps exist only at twice the point size; every drawing call works in points.
inline constexpr double kPixelsPerPoint = 2.0;

// An ARGB image surface with its drawing context, written out as an 8-bit RGBA PNG.
class Canvas
{
public:
  Canvas(int widthPixels, int heightPixels);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* Context() const { return mContext; }
  int WidthPixels() const { return mWidthPixels; }
  void WritePng(const std::string& path) const;

private:
  int mWidthPixels;
  cairo_surface_t* mSurface;
  cairo_t* mContext;
};

// Runs `draw` once for each frame of a vertical strip, with the origin at the frame's top-left corner,
// point units and drawing clipped to the frame, so that no frame bleeds into its neighbour.
template <typename DrawFrame>
void ForEachFrame(const Canvas& canvas, int frameCount, int frameHeightPixels, DrawFrame draw)
{
  cairo_t* cr = canvas.Context();
  for (int frame = 0; frame < frameCount; ++frame)
  {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, 0.0, static_cast<double>(frame) * frameHeightPixels);
    cairo_rectangle(cr, 0.0, 0.0, canvas.WidthPixels(), frameHeightPixels);
    cairo_clip(cr);
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    draw(cr, frame);
    cairo_restore(cr);
  }
}

} // namespace quorvale::resources
