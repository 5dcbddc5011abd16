// Where the Linux graphics object finds the editor's files: a folder the host harness names, the bundle
// (not a bundle here), the user's Music folder, then the name as given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "IGraphicsLinux.h"
#include "Quorvale.h"

namespace
{
namespace fs = std::filesystem;
using namespace iplug::igraphics;

// Each test runs with HOME pointed at a temporary folder named after this process, so the Music
// folder lookup resolves inside it and parallel test processes do not share files.
class ResourceLookup : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mDir = fs::temp_directory_path() / ("quorvale-resources-test-" + std::to_string(::getpid()));
    fs::create_directories(Shared());
    fs::create_directories(Named());
    // The old HOME is saved before it is overwritten, and an unset HOME is remembered as an empty
    // string.
    if (const char* home = std::getenv("HOME")) mHome = home;
    setenv("HOME", mDir.c_str(), 1);
    // The plug is created only after HOME points at the temporary folder.
    mPlug = std::unique_ptr<Quorvale>(static_cast<Quorvale*>(iplug::MakePlug({})));
  }
  void TearDown() override
  {
    // The plug goes first, before HOME is restored and its folder is deleted.
    mPlug.reset();
    if (mHome.empty())
      unsetenv("HOME");
    else
      setenv("HOME", mHome.c_str(), 1);
    fs::remove_all(mDir);
  }
  // Where a Music/Quorvale/Resources lookup ends up once HOME is the temporary folder.
  fs::path Shared() const { return mDir / "Music" / "Quorvale" / "Resources"; }
  fs::path Named() const { return mDir / "named"; }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  std::unique_ptr<IGraphics> Graphics()
  {
    return std::unique_ptr<IGraphics>(MakeGraphics(*mPlug, 1010, 440, 60, 1.f));
  }

  fs::path mDir;
  std::string mHome;
  std::unique_ptr<Quorvale> mPlug;
};

TEST_F(ResourceLookup, NamedFolderThenMusicFolderThenTheNameAsGiven)
{
  // The same name is placed in both folders, so each lookup shows which folder wins.
  Touch(Shared() / "Knob@2x.png");
  Touch(Named() / "Knob@2x.png");
  Touch(mDir / "Loose@2x.png");
  auto graphics = Graphics();
  // With no resource folder set, the Music folder copy is found.
  EXPECT_EQ(graphics->LocateResource("Knob@2x.png", "png"), (Shared() / "Knob@2x.png").string());
  mPlug->SetResourceFolder(Named().string());
  // Once a folder is named, it is searched before the Music folder.
  EXPECT_EQ(graphics->LocateResource("Knob@2x.png", "png"), (Named() / "Knob@2x.png").string());
  const std::string loose = (mDir / "Loose@2x.png").string();
  // A full path that exists is returned unchanged.
  EXPECT_EQ(graphics->LocateResource(loose, "png"), loose);
  EXPECT_EQ(graphics->LocateResource("Missing@2x.png", "png"), "");
  EXPECT_EQ(graphics->LocateResource("Knob@2x.png", "ttf"), ""); // the type must match the extension
  // An upper-case extension still finds the lower-case file in the named folder.
  EXPECT_EQ(graphics->LocateResource("Knob@2x.PNG", "png"), (Named() / "Knob@2x.png").string());
}

TEST_F(ResourceLookup, BitmapsAreFoundAtTheirTwiceScaleFile)
{
  mPlug->SetResourceFolder(QUORVALE_RESOURCES_DIR);
  auto graphics = Graphics();
  // Asking for Knob.png yields the @2x file, so the bitmap reports scale 2 while its width and
  // frame height are in points.
  const IBitmap knob = graphics->LoadBitmap("Knob.png", 101);
  ASSERT_TRUE(knob.IsValid());
  EXPECT_EQ(knob.GetScale(), 2);
  EXPECT_EQ(knob.W(), 60);
  EXPECT_EQ(knob.FH(), 60);
  const IBitmap button = graphics->LoadBitmap("limiterBtn.png", 2);
  EXPECT_EQ(button.FW(), 23);
  EXPECT_EQ(button.FH(), 23);
  EXPECT_FALSE(graphics->LoadBitmap("Missing.png", 1).IsValid());
}

} // namespace
