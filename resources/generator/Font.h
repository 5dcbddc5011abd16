#pragma once

#include <cairo-ft.h>

#include <string>

namespace quorvale::resources
{

// The editor's TrueType font, opened through FreeType for cairo. Glyphs are drawn unhinted with
// grey-scale anti-aliasing, so the bitmaps do not depend on any font configuration of the machine.
class Font
{
public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  cairo_font_face_t* Face() const { return mCairoFace; }

private:
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
  cairo_font_face_t* mCairoFace = nullptr;
};

enum class EAlign
{
  kLeft,
  kCentre,
  kRight
};

struct TextStyle
{
  double size = 10.0;
  double tracking = 0.0; // extra space after each character, in points
  EAlign align = EAlign::kLeft;
};

// Draws `text` with its baseline at y, anchored at x by the style's alignment, in the current source.
void DrawText(cairo_t* cr, const Font& font, const std::string& text, double x, double baseline,
              const TextStyle& style);

// Width of `text` in points as DrawText would set it.
double TextWidth(cairo_t* cr, const Font& font, const std::string& text, const TextStyle& style);

} // namespace quorvale::resources
