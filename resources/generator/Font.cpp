/*
 * Loads a font file through FreeType, wraps it as a cairo font face, and measures or draws text
 * with letter spacing. TextWidth and DrawText select the face with the same size and options, then
 * walk the text one UTF-8 character at a time. That shared walk keeps DrawText's alignment offset
 * in step with the spacing it applies.
 */
#include "Font.h"

#include <stdexcept>

namespace quorvale::resources
{

Font::Font(const std::string& path)
{
  if (FT_Init_FreeType(&mLibrary) != 0) throw std::runtime_error("cannot start FreeType");
  // If the face can't load, the library is released here, because the destructor won't run.
  if (FT_New_Face(mLibrary, path.c_str(), 0, &mFace) != 0)
  {
    FT_Done_FreeType(mLibrary);
    throw std::runtime_error("cannot read the font " + path);
  }
  mCairoFace = cairo_ft_font_face_create_for_ft_face(mFace, 0);
}

Font::~Font()
{
  cairo_font_face_destroy(mCairoFace);
  FT_Done_Face(mFace);
  FT_Done_FreeType(mLibrary);
}

namespace
{

void SelectFont(cairo_t* cr, const Font& font, double size)
{
  cairo_set_font_face(cr, font.Face());
  cairo_set_font_size(cr, size);
  // Hinting is off for both outlines and metrics, so advances aren't rounded and the width
  // TextWidth measures equals the distance DrawText moves.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double Advance(cairo_t* cr, const std::string& character)
{
  cairo_text_extents_t extents;
  cairo_text_extents(cr, character.c_str(), &extents);
  return extents.x_advance;
}

// Splits UTF-8 text into whole characters, so that tracking never lands inside a multi-byte sequence.
template <typename Visit> void ForEachCharacter(const std::string& text, Visit visit)
{
  for (std::size_t i = 0; i < text.size();)
  {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    // A continuation byte met in the lead position is visited as its own one-byte piece. A
    // sequence cut short at the end is clipped by substr.
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    visit(text.substr(i, length));
    i += length;
  }
}

} // namespace

double TextWidth(cairo_t* cr, const Font& font, const std::string& text, const TextStyle& style)
{
  cairo_save(cr);
  SelectFont(cr, font, style.size);
  double width = 0.0;
  int count = 0;
  ForEachCharacter(text,
                   [&](const std::string& character)
                   {
                     width += Advance(cr, character);
                     ++count;
                   });
  cairo_restore(cr);
  // Tracking goes only between characters: three characters with tracking 1.8 add 3.6. Empty text
  // gives 0.
  return count > 0 ? width + style.tracking * (count - 1) : 0.0;
}

void DrawText(cairo_t* cr, const Font& font, const std::string& text, double x, double baseline,
              const TextStyle& style)
{
  const double width = TextWidth(cr, font, text, style);
  double pen = x;
  if (style.align == EAlign::kCentre)
    pen -= width * 0.5;
  else if (style.align == EAlign::kRight)
    pen -= width;

  cairo_save(cr);
  SelectFont(cr, font, style.size);
  ForEachCharacter(text,
                   [&](const std::string& character)
                   {
                     cairo_move_to(cr, pen, baseline);
                     cairo_show_text(cr, character.c_str());
                     // Tracking is also added after the last character, but the pen isn't used
                     // after that, so the drawn span still equals TextWidth.
                     pen += Advance(cr, character) + style.tracking;
                   });
  cairo_restore(cr);
}

} // namespace quorvale::resources
