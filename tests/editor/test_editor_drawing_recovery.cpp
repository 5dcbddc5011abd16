// A cairo context that has gone into an error state draws nothing ever after; the backend replaces it
// between frames, and the editor draws the next frame whole.
#include <gtest/gtest.h>

#include "CairoBackend.h"
#include "IGraphics.h"
#include "test_reactions_support.h"

namespace
{
using namespace iplug::igraphics;

/** A graphics object of 20 x 10 points without controls, on the cairo backend. */
class BareGraphics final : public IGraphics
{
public:
  explicit BareGraphics(IGEditorDelegate& delegate) : IGraphics(delegate, 20, 10, 60, 1.f, MakeCairoBackend())
  {
  }
  std::string LocateResource(const std::string&, const std::string&) const override { return ""; }
  IDrawBackend& Backend() const { return GetBackend(); }
};

bool IsRed(const PixelImage& image, int x, int y)
{
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + x) * 4];
  return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
}

TEST(DrawingRecovery, ABrokenCairoContextIsReplacedAndTheNextFrameDrawnWhole)
{
  auto plug = reactions_test::MakeInitialised();
  BareGraphics graphics(*plug);
  IDrawBackend& backend = graphics.Backend();
  graphics.Draw();
  IRECT area;
  EXPECT_FALSE(graphics.IsDirty(area));

  // A restore without a save puts the context into an error state: the rest of that frame is lost.
  backend.BeginFrame(20, 10, 1.f);
  backend.PopClip();
  backend.FillRect(COLOR_RED, {0.f, 0.f, 20.f, 10.f}, nullptr);
  backend.EndFrame();
  EXPECT_FALSE(IsRed(graphics.ReadPixels(), 5, 5));
  EXPECT_TRUE(backend.LostFrame());

  // The editor asks for all of the next frame, and that frame draws.
  ASSERT_TRUE(graphics.IsDirty(area));
  EXPECT_EQ(area, (IRECT{0.f, 0.f, 20.f, 10.f}));
  graphics.DrawArea(area);
  EXPECT_FALSE(backend.LostFrame());
  EXPECT_FALSE(graphics.IsDirty(area));
  backend.BeginFrameArea(20, 10, 1.f, {2.f, 2.f, 8.f, 8.f});
  backend.FillRect(COLOR_RED, {0.f, 0.f, 20.f, 10.f}, nullptr);
  backend.EndFrame();
  const PixelImage pixels = graphics.ReadPixels();
  EXPECT_TRUE(IsRed(pixels, 5, 5));
  EXPECT_FALSE(IsRed(pixels, 15, 5)); // outside the area the last frame stays

  // Malformed UTF-8 reaches cairo well-formed: measuring and drawing it breaks nothing.
  ASSERT_TRUE(backend.LoadFont(DEFAULT_FONT, QUORVALE_RESOURCES_DIR "/Poppins-Medium.ttf"));
  const IText text = DEFAULT_TEXT;
  EXPECT_GT(backend.MeasureText(text, "\xEF\xBF\xBD"), 0.f);
  // Each byte of a surrogate's encoding stands for one replacement character.
  EXPECT_EQ(backend.MeasureText(text, "\xED\xA0\xBD"),
            backend.MeasureText(text, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
  backend.BeginFrame(20, 10, 1.f);
  backend.DrawText(text, "1\xED\xA0\xBD\xC0", {0.f, 0.f, 20.f, 10.f}, nullptr);
  backend.EndFrame();
  EXPECT_FALSE(backend.LostFrame());
}

} // namespace
