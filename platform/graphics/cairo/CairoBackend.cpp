/*
 * Implements the drawing backend on cairo image surfaces, with fonts loaded through one FreeType
 * library shared by the whole process. Pictures are converted from straight RGBA into
 * premultiplied ARGB32 bitmaps, drawn into one frame surface per backend, and read back by undoing
 * the premultiplication. A frame starts with BeginFrame or BeginFrameArea, which recreate the
 * surface when the pixel size changes, clear the whole surface or the area, and apply the scale;
 * EndFrame flushes it. A context that falls into an error state is replaced, and the frame is
 * reported lost so that the caller redraws it whole. Each backend keeps its fonts by name, and
 * cairo releases their FreeType faces through DoneFace under the shared mutex.
 */
#include "CairoBackend.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "UTF8.h"

namespace iplug::igraphics
{

namespace
{
// The bitmap takes over the surface reference it is given: its destructor drops that reference.
class CairoBitmap final : public APIBitmap
{
public:
  CairoBitmap(cairo_surface_t* surface, int scale)
      : APIBitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), scale),
        mSurface(surface)
  {
  }
  ~CairoBitmap() override { cairo_surface_destroy(mSurface); }
  cairo_surface_t* Surface() const { return mSurface; }

private:
  cairo_surface_t* mSurface;
};

// cairo tells user data apart by the key's address; the key's contents are never read.
const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face);

/** cairo calls DoneFace whenever it lets a face go, which may be long after the last editor has closed and
 * the host has unloaded this module (a host that draws with cairo itself keeps cairo loaded, and cairo keeps
 * faces cached past their last user). So once this module has handed cairo a face, its code stays loaded
 * for as long as the process. */
void KeepModuleLoaded()
{
  Dl_info info{};
  // dladdr on DoneFace gives the file holding this code. RTLD_NOLOAD loads nothing new and only
  // adds a reference to the module that is already mapped, and RTLD_NODELETE keeps it mapped after
  // every dlclose.
  if (dladdr(reinterpret_cast<void*>(&DoneFace), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // held for good: never closed
}

/** One FreeType library for the process, guarded: editors of several instances may load fonts at once. It
 * lives as long as the process, since cairo keeps faces cached past their last user. */
struct FreeType
{
  std::mutex mutex;
  FT_Library library = nullptr;
  // If initialisation fails, library stays null and LoadFont then refuses every font.
  FreeType() { FT_Init_FreeType(&library); }
};

FreeType& GetFreeType()
{
  // The static is initialised once, even with several threads calling. The object is never
  // deleted, so a DoneFace call during or after static destruction still finds the mutex and the
  // library.
  static FreeType* freeType = []
  {
    KeepModuleLoaded();
    return new FreeType;
  }();
  return *freeType;
}

void DoneFace(void* face)
{
  // Done under the same mutex as FT_New_Face in LoadFont, so faces of the shared library are never
  // created and freed at the same time.
  std::lock_guard<std::mutex> lock(GetFreeType().mutex);
  FT_Done_Face(static_cast<FT_Face>(face));
}

class CairoBackend final : public IDrawBackend
{
public:
  CairoBackend() = default;

  // The context goes before the surface it draws on. Destroying a font face only drops this
  // backend's reference: the FreeType face is freed through DoneFace once cairo lets the face go.
  ~CairoBackend() override
  {
    if (mContext) cairo_destroy(mContext);
    if (mSurface) cairo_surface_destroy(mSurface);
    for (auto& [name, face] : mFonts)
      cairo_font_face_destroy(face);
  }

  std::shared_ptr<const APIBitmap> CreateBitmap(const PixelImage& pixels, int scale) override
  {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    // The flush before writing the data directly and the mark_dirty after it keep cairo's view of
    // the pixels in step with the writes.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y)
    {
      // Destination rows are addressed by cairo's stride, which may exceed width * 4; source rows
      // are packed at width * 4 bytes.
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
      const uint8_t* src =
          pixels.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width) * 4;
      for (int x = 0; x < pixels.width; ++x, src += 4)
      {
        const uint32_t a = src[3];
        // Rounds c * a / 255 to the nearest value: for c = 200 and a = 128, (25600 + 127) / 255
        // gives 100.
        const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
        // Source bytes are R, G, B, A; ARGB32 keeps alpha in the top byte of the native 32-bit
        // word, then red, green and blue.
        row[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
      }
    }
    cairo_surface_mark_dirty(surface);
    return std::make_shared<CairoBitmap>(surface, scale);
  }

  bool LoadFont(const std::string& name, const std::string& path) override
  {
    // A name already loaded keeps its first face: the new path is ignored and the call succeeds.
    if (mFonts.count(name)) return true;
    FreeType& freeType = GetFreeType();
    FT_Face face = nullptr;
    {
      std::lock_guard<std::mutex> lock(freeType.mutex);
      if (!freeType.library || FT_New_Face(freeType.library, path.c_str(), 0, &face) != 0) return false;
    }
    // The cairo face does not free the FreeType face itself. The user data set below has DoneFace
    // run with the face when cairo finally frees the cairo face.
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // If attaching fails, nothing else would free the FreeType face, so both are released here.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS)
    {
      cairo_font_face_destroy(cairoFace);
      DoneFace(face);
      return false;
    }
    mFonts.emplace(name, cairoFace);
    return true;
  }

  void BeginFrame(int pixelWidth, int pixelHeight, float scale) override
  {
    // The surface and context are recreated only when the pixel size changes; otherwise both are
    // reused.
    if (!mSurface || cairo_image_surface_get_width(mSurface) != pixelWidth ||
        cairo_image_surface_get_height(mSurface) != pixelHeight)
    {
      if (mContext) cairo_destroy(mContext);
      if (mSurface) cairo_surface_destroy(mSurface);
      mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
      mContext = cairo_create(mSurface);
    }
    RenewBrokenContext();
    // This frame repaints every pixel, so any loss reported by the renewal just above is made good
    // by it.
    mLostFrame = false;
    mInFrame = true;
    // Resetting the transform and clip discards anything a previous frame left set. CLEAR then
    // paint makes every pixel transparent, and OVER is put back for drawing.
    cairo_identity_matrix(mContext);
    cairo_reset_clip(mContext);
    cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
    cairo_paint(mContext);
    cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
    // From here on, coordinates are points: at scale 2, a 10-point rectangle covers 20 pixels.
    cairo_scale(mContext, scale, scale);
  }

  void BeginFrameArea(int pixelWidth, int pixelHeight, float scale, const IRECT& area) override
  {
    // After a size change the new surface has no earlier content to keep, so the frame is drawn
    // whole instead.
    if (!mSurface || cairo_image_surface_get_width(mSurface) != pixelWidth ||
        cairo_image_surface_get_height(mSurface) != pixelHeight)
    {
      BeginFrame(pixelWidth, pixelHeight, scale);
      return;
    }
    RenewBrokenContext();
    mInFrame = true;
    // Whole pixels around the area, so that no half-covered pixel is blended twice.
    const double l = std::floor(area.L * scale), t = std::floor(area.T * scale);
    const double r = std::ceil(area.R * scale), b = std::ceil(area.B * scale);
    // A lost frame is cleared only by an area that covers the whole surface; a smaller area leaves
    // the rest of the surface stale.
    if (l <= 0.0 && t <= 0.0 && r >= pixelWidth && b >= pixelHeight) mLostFrame = false;
    cairo_identity_matrix(mContext);
    cairo_reset_clip(mContext);
    // The clip is set in pixel units, before the scale is applied.
    cairo_rectangle(mContext, l, t, r - l, b - t);
    cairo_clip(mContext);
    cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
    cairo_paint(mContext);
    cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
    cairo_scale(mContext, scale, scale);
  }

  cairo_surface_t* Surface() const { return mSurface; }

  void EndFrame() override
  {
    mInFrame = false;
    // An error raised while this frame was drawn is caught here, so LostFrame reports it as soon
    // as EndFrame returns.
    RenewBrokenContext();
    // Flushing makes all pending drawing present in the surface's memory for whoever reads the
    // pixels.
    cairo_surface_flush(mSurface);
  }

  bool LostFrame() const override { return mLostFrame; }

  // Each PushClip saves the context state and must be paired with one PopClip. Nested clips
  // intersect.
  void PushClip(const IRECT& r) override
  {
    cairo_save(mContext);
    cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
    cairo_clip(mContext);
  }

  void PopClip() override { cairo_restore(mContext); }

  void FillRect(const IColor& color, const IRECT& r, const IBlend* blend) override
  {
    SetColor(color, blend);
    cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
    cairo_fill(mContext);
  }

  void DrawRect(const IColor& color, const IRECT& r, const IBlend* blend, float thickness) override
  {
    SetColor(color, blend);
    cairo_set_line_width(mContext, thickness);
    const double inset = 0.5 * thickness;
    // The stroke is centred on the path, so insetting by half the thickness keeps it inside r:
    // with r from 0 to 10 and thickness 2, the path runs from 1 to 9.
    cairo_rectangle(mContext, r.L + inset, r.T + inset, r.W() - thickness, r.H() - thickness);
    cairo_stroke(mContext);
  }

  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                float thickness) override
  {
    SetColor(color, blend);
    cairo_set_line_width(mContext, thickness);
    cairo_move_to(mContext, x1, y1);
    cairo_line_to(mContext, x2, y2);
    cairo_stroke(mContext);
  }

  void DrawBitmap(const APIBitmap& bitmap, const IRECT& dest, float srcX, float srcY,
                  const IBlend* blend) override
  {
    // The bitmap is assumed to come from this backend's CreateBitmap.
    const auto& image = static_cast<const CairoBitmap&>(bitmap);
    // Bitmap pixels are Scale() times the points they cover: a 40-pixel bitmap of scale 2 spans 20
    // points.
    const double s = 1.0 / image.Scale();
    cairo_save(mContext);
    cairo_rectangle(mContext, dest.L, dest.T, dest.W(), dest.H());
    cairo_clip(mContext);
    // The bitmap's point (srcX, srcY) lands on dest's top-left corner; the clip above bounds what
    // shows.
    cairo_translate(mContext, dest.L - srcX, dest.T - srcY);
    cairo_scale(mContext, s, s);
    cairo_set_source_surface(mContext, image.Surface(), 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(mContext), CAIRO_FILTER_GOOD);
    cairo_set_operator(mContext, Operator(blend));
    cairo_paint_with_alpha(mContext, Weight(blend));
    cairo_restore(mContext);
  }

  void DrawText(const IText& text, const char* str, const IRECT& r, const IBlend* blend) override
  {
    // An unknown font draws nothing.
    if (!SelectFont(text)) return;
    // Malformed UTF-8 would put the context into an error state.
    std::string wellFormed;
    // wellFormed holds the repaired copy, so str stays valid until the end of the function.
    if (!IsWellFormedUTF8(str)) str = (wellFormed = WellFormedUTF8(str)).c_str();
    cairo_font_extents_t font;
    cairo_font_extents(mContext, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(mContext, str, &extents);

    double x = r.L;
    // Alignment uses the advance, not the ink extents: Center puts half the advance on each side
    // of the middle.
    if (text.mAlign == EAlign::Center)
      x = r.MW() - 0.5 * extents.x_advance;
    else if (text.mAlign == EAlign::Far)
      x = r.R - extents.x_advance;
    double y = r.T + font.ascent;
    // With ascent 10 and descent 3, Middle puts the baseline 3.5 below the middle, so the line box
    // runs 6.5 on each side of it.
    if (text.mVAlign == EVAlign::Middle)
      y = r.MH() + 0.5 * (font.ascent - font.descent);
    else if (text.mVAlign == EVAlign::Bottom)
      y = r.B - font.descent;

    cairo_save(mContext);
    // The angle is in degrees, and the text turns about the centre of r.
    if (text.mAngle != 0.f)
    {
      cairo_translate(mContext, r.MW(), r.MH());
      cairo_rotate(mContext, text.mAngle * 3.14159265358979 / 180.0);
      cairo_translate(mContext, -r.MW(), -r.MH());
    }
    SetColor(text.mFGColor, blend);
    cairo_move_to(mContext, x, y);
    cairo_show_text(mContext, str);
    // cairo_show_text leaves a current point; clearing the path keeps the next drawing from
    // starting there.
    cairo_new_path(mContext);
    cairo_restore(mContext);
  }

  float MeasureText(const IText& text, const char* str) override
  {
    // Inside a frame, a broken context is left for EndFrame to replace: a new one mid-frame would
    // lack the frame's clip and scale.
    if (!mInFrame) RenewBrokenContext();
    if (!SelectFont(text)) return 0.f;
    std::string wellFormed;
    if (!IsWellFormedUTF8(str)) str = (wellFormed = WellFormedUTF8(str)).c_str();
    cairo_text_extents_t extents;
    cairo_text_extents(mContext, str, &extents);
    return static_cast<float>(extents.x_advance);
  }

  // Gives straight RGBA with packed rows, or an empty image before the first frame.
  PixelImage ReadPixels() const override
  {
    PixelImage out;
    if (!mSurface) return out;
    out.width = cairo_image_surface_get_width(mSurface);
    out.height = cairo_image_surface_get_height(mSurface);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(mSurface);
    const int stride = cairo_image_surface_get_stride(mSurface);
    uint8_t* dst = out.rgba.data();
    for (int y = 0; y < out.height; ++y)
    {
      const auto* row =
          reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
      for (int x = 0; x < out.width; ++x, dst += 4)
      {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        const auto un = [a](uint32_t c)
        { return a ? static_cast<uint8_t>((c * 255 + a / 2) / a) : uint8_t{0}; };
        dst[0] = un((p >> 16) & 0xFF);
        dst[1] = un((p >> 8) & 0xFF);
        dst[2] = un(p & 0xFF);
        dst[3] = static_cast<uint8_t>(a);
      }
    }
    return out;
  }

private:
  /** A context in an error state ignores every later call: a new one on the same surface takes its place
   * between frames. What the frame lost is drawn whole in the next one. */
  void RenewBrokenContext()
  {
    if (!mContext || cairo_status(mContext) == CAIRO_STATUS_SUCCESS) return;
    cairo_destroy(mContext);
    // The new context starts with an identity transform, no clip and no font; the frame methods
    // and SelectFont set these again.
    mContext = cairo_create(mSurface);
    mLostFrame = true;
  }

  static double Weight(const IBlend* blend) { return blend ? blend->mWeight : 1.0; }

  static cairo_operator_t Operator(const IBlend* blend)
  {
    if (!blend) return CAIRO_OPERATOR_OVER;
    // Any other blend method draws with OVER.
    switch (blend->mMethod)
    {
    case EBlend::Clobber:
      return CAIRO_OPERATOR_SOURCE;
    case EBlend::Add:
      return CAIRO_OPERATOR_ADD;
    default:
      return CAIRO_OPERATOR_OVER;
    }
  }

  void SetColor(const IColor& c, const IBlend* blend)
  {
    cairo_set_operator(mContext, Operator(blend));
    // The weight scales alpha: A = 255 with weight 0.5 gives 0.5.
    cairo_set_source_rgba(mContext, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0 * Weight(blend));
  }

  bool SelectFont(const IText& text)
  {
    // Measuring before the first frame gets a 1 by 1 surface, so that there is a context to
    // measure with.
    if (!mContext) BeginFrame(1, 1, 1.f);
    const auto found = mFonts.find(text.mFont);
    if (found == mFonts.end()) return false;
    cairo_set_font_face(mContext, found->second);
    cairo_set_font_size(mContext, text.mSize);
    // Outlines without hinting keep the same shapes and advances at every scale; grey anti-aliasing.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(mContext, options);
    cairo_font_options_destroy(options);
    return true;
  }

  // One cairo reference per face, dropped in the destructor. The surface and context stay null
  // until the first frame.
  std::map<std::string, cairo_font_face_t*> mFonts;
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;
  bool mInFrame = false;
  bool mLostFrame = false;
};
} // namespace

std::unique_ptr<IDrawBackend> MakeCairoBackend()
{
  return std::make_unique<CairoBackend>();
}

// Null for any backend that is not a CairoBackend.
cairo_surface_t* CairoFrameSurface(const IDrawBackend& backend)
{
  const auto* cairo = dynamic_cast<const CairoBackend*>(&backend);
  return cairo ? cairo->Surface() : nullptr;
}

} // namespace iplug::igraphics
