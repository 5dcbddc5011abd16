// The default editor at scale 1, drawn by the Linux graphics object with the committed resources, against
// a committed picture. Anti-aliasing may differ slightly between library versions: a pixel counts as
// different only beyond a small channel difference, and a few such pixels are allowed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "IDrawBackend.h"
#include "IGraphics.h"
#include "Quorvale.h"

namespace
{
using namespace iplug::igraphics;

constexpr int kChannelTolerance = 40;
constexpr double kDifferentPixelShare = 0.00005; // about 22 pixels: one switch in the wrong frame is 86

TEST(EditorPicture, DefaultEditorMatchesTheCommittedPicture)
{
  auto plug = std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug({})));
  plug->Initialize("");
  plug->SetResourceFolder(QUORVALE_RESOURCES_DIR);
  plug->OpenWindow(nullptr);
  IGraphics& ui = *plug->GetUI();
  ui.Draw();
  const PixelImage drawn = ui.ReadPixels();
  plug->CloseWindow();

  PixelImage expected;
  ASSERT_TRUE(DecodePNGFile(std::string(QUORVALE_GOLDEN_DIR) + "/default-editor.png", expected));
  ASSERT_EQ(drawn.width, 1010);
  ASSERT_EQ(drawn.height, 440);
  ASSERT_EQ(expected.width, drawn.width);
  ASSERT_EQ(expected.height, drawn.height);

  long different = 0;
  for (size_t i = 0; i < drawn.rgba.size(); i += 4)
    for (size_t c = 0; c < 4; ++c)
      if (std::abs(drawn.rgba[i + c] - expected.rgba[i + c]) > kChannelTolerance)
      {
        ++different;
        break;
      }
  const double share = static_cast<double>(different) / (drawn.width * drawn.height);
  if (share > kDifferentPixelShare)
    WritePNGFile(std::string(QUORVALE_TEST_OUTPUT_DIR) + "/default-editor-drawn.png", drawn);
  EXPECT_LE(share, kDifferentPixelShare)
      << different << " pixels differ; the drawing is in " << QUORVALE_TEST_OUTPUT_DIR;
}

} // namespace
