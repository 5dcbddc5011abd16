// The value field as cairo draws it over the editor: nothing of it outside its box while it is open, and
// nothing left behind once it closes, at scale 1 and at a scale that puts its edges inside pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "IDrawBackend.h"
#include "IGraphics.h"
#include "test_reactions_support.h"

namespace
{
using namespace iplug::igraphics;

/** The editor drawn offscreen as a window draws it: a frame covers what changed, or everything when what
 * changed lies far apart (the meters move while the field is open). */
struct DrawnEditor
{
  std::unique_ptr<Quorvale> plug = reactions_test::MakeInitialised();
  IGraphics* ui = nullptr;

  explicit DrawnEditor(float scale)
  {
    plug->RecordDelegateSends(false);
    plug->SetResourceFolder(QUORVALE_RESOURCES_DIR);
    plug->SetParameterFromHost(kAdvanced, 1.0);
    plug->OpenWindow(nullptr);
    ui = plug->GetUI();
    ui->Resize(1010, 440, scale);
    ui->Draw();
  }
  ~DrawnEditor() { plug->CloseWindow(); }

  PixelImage WholeFrame()
  {
    ui->Draw();
    return ui->ReadPixels();
  }

  PixelImage ChangedFrame()
  {
    IRECT area;
    if (ui->IsDirty(area)) ui->DrawArea(area);
    return ui->ReadPixels();
  }

  /** Press, release and press again, as the window passes a double-click. */
  void DoubleClick(float x, float y)
  {
    ui->OnMouseDown(x, y, {});
    ui->OnMouseUp(x, y, {});
    ui->OnMouseDblClick(x, y, {});
  }
};

// A frame drawn in part may round a background pixel one step apart from the whole frame at scales that
// are not whole numbers; marks of the field differ by far more.
constexpr int kChannelTolerance = 4;

/** Pixels that differ between two frames, outside a rectangle of points (whole pixels around it). */
int DifferentPixelsOutside(const PixelImage& a, const PixelImage& b, const IRECT& points, float scale)
{
  const int l = static_cast<int>(std::floor(points.L * scale)),
            t = static_cast<int>(std::floor(points.T * scale));
  const int r = static_cast<int>(std::ceil(points.R * scale)),
            bottom = static_cast<int>(std::ceil(points.B * scale));
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
    {
      if (x >= l && x < r && y >= t && y < bottom) continue;
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
      for (size_t ch = 0; ch < 4; ++ch)
        if (std::abs(a.rgba[i + ch] - b.rgba[i + ch]) > kChannelTolerance)
        {
          ++n;
          break;
        }
    }
  return n;
}

TEST(ValueFieldPicture, DrawsInsideItsBoxAndLeavesNothingBehind)
{
  const std::string eighty(80, 'x');
  const struct
  {
    const char* name;
    float x, y; // the knob's centre
    std::string typed;
    float scale;
  } cases[] = {
      {"L-Ratio", 765.f, 279.f, "", 1.f},       // "10.00", wider than the field
      {"L-Offset", 836.f, 279.f, "", 1.f},      // "-10.0"
      {"MHXovr", 48.f, 97.5f, "", 1.f},         // "3000"
      {"M-Release", 694.f, 188.f, eighty, 1.f}, // eighty letters typed
      {"L-Ratio", 765.f, 279.f, "", 1.5f},      {"M-Release", 694.f, 188.f, eighty, 1.5f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.scale));
    DrawnEditor editor(c.scale);
    if (std::string(c.name) == "L-Offset") editor.plug->SetParameterFromHost(kLOffset, 0.0);
    const PixelImage before = editor.WholeFrame();

    editor.DoubleClick(c.x, c.y);
    ITextEntry& entry = editor.ui->GetTextEntry();
    ASSERT_TRUE(entry.IsActive());
    const IRECT field = entry.GetRECT();
    PixelImage open = editor.ChangedFrame();
    EXPECT_EQ(DifferentPixelsOutside(before, open, field, c.scale), 0) << "opened";
    open = editor.WholeFrame();
    EXPECT_EQ(DifferentPixelsOutside(before, open, field, c.scale), 0) << "opened, drawn whole";
    for (const char ch : c.typed)
    {
      entry.OnText(std::string(1, ch).c_str());
      open = editor.WholeFrame();
      ASSERT_EQ(DifferentPixelsOutside(before, open, field, c.scale), 0) << "typed";
    }
    WritePNGFile(std::string(QUORVALE_TEST_OUTPUT_DIR) + "/value-field-" + c.name + "-" +
                     std::to_string(static_cast<int>(c.scale * 10)) + ".png",
                 open);

    entry.OnKey(EKey::Escape);
    const PixelImage closed = editor.ChangedFrame();
    EXPECT_EQ(DifferentPixelsOutside(before, closed, IRECT{}, c.scale), 0) << "closed";
  }
}

} // namespace
