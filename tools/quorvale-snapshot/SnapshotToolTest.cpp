// The snapshot tool as a user runs it: picture sizes by scale, meters that move with audio, and refusals
// that leave no picture behind.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IDrawBackend.h"

namespace
{
namespace fs = std::filesystem;
using iplug::igraphics::PixelImage;

// Each test gets its own folder under the temp directory and removes it afterwards, so Files()
// sees only what the tool leaves.
class SnapshotTool : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    mDir = fs::temp_directory_path() / ("quorvale-snapshot-test-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
  }
  void TearDown() override { fs::remove_all(mDir); }

  fs::path At(const char* name) const { return mDir / name; }

  /** Runs the tool in the test's folder after the shell commands in prelude. */
  int Run(const std::string& args, const std::string& prelude = "")
  {
    const fs::path errors = mDir / "stderr.txt";
    const fs::path output = mDir / "stdout.txt";
    // The shell first moves into the test's folder, so relative names in args resolve there. The
    // prelude runs in the same shell, so limits it sets (ulimit, trap) apply to the tool.
    const std::string command = "cd '" + mDir.string() + "' && " + prelude + " " + QUORVALE_SNAPSHOT + " " +
                                args + " 2>" + errors.string() + " >" + output.string();
    const int status = std::system(command.c_str());
    mErrors = Text(errors);
    mOutput = Text(output);
    // The capture files are removed so they never show up in Files().
    fs::remove(errors);
    fs::remove(output);
    // A run ended by a signal gives -1, which no expected status equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string Text(const fs::path& path)
  {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
  }

  // Writes half a second of stereo noise at 48000 Hz. Each sample, left or right, comes from its
  // own step of a linear congruential generator. The top 24 bits of the seed are scaled to [0, 1),
  // shifted to [-0.5, 0.5) and halved, so samples lie in [-0.25, 0.25). The channels are
  // uncorrelated, which gives a wide stereo image.
  void WriteWideNoise(const fs::path& path)
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(2 * 24000);
    unsigned seed = 1;
    for (float& s : samples)
    {
      seed = seed * 1664525u + 1013904223u;
      s = 0.5f * (static_cast<float>(seed >> 8) / 16777216.f - 0.5f);
    }
    sf_writef_float(file, samples.data(), 24000);
    sf_close(file);
  }

  /** The names in the test's folder. */
  std::vector<std::string> Files() const
  {
    // Sorted, so the list can be compared with a literal vector.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path mDir;
  std::string mErrors;
  std::string mOutput;
};

// The decoder's result is not checked. A file that fails to decode gives an image whose width the
// size checks then reject.
PixelImage Load(const fs::path& path)
{
  PixelImage image;
  iplug::igraphics::DecodePNGFile(path.string(), image);
  return image;
}

// The rectangle is half-open: columns l up to r, rows t up to bottom. Both images are read as four
// bytes per pixel with rows of a.width pixels, so they must have the same width.
bool RegionDiffers(const PixelImage& a, const PixelImage& b, int l, int t, int r, int bottom)
{
  for (int y = t; y < bottom; ++y)
    for (int x = l; x < r; ++x)
      for (int c = 0; c < 4; ++c)
      {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4 + c;
        if (a.rgba[i] != b.rgba[i]) return true;
      }
  return false;
}

// Widths and heights are 1010 x 440 times the scale, rounded: 0.67 gives 676.7 x 294.8, which
// becomes 677 x 295.
TEST_F(SnapshotTool, PictureSizeFollowsTheScale)
{
  const struct
  {
    const char* scale;
    int width, height;
  } cases[] = {{"0.67", 677, 295}, {"1", 1010, 440}, {"1.5", 1515, 660}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(Run(std::string("--scale ") + c.scale + " '" + At("out.png").string() + "'"), 0) << mErrors;
    const PixelImage image = Load(At("out.png"));
    EXPECT_EQ(image.width, c.width) << c.scale;
    EXPECT_EQ(image.height, c.height) << c.scale;
  }
}

TEST_F(SnapshotTool, AudioMovesTheMetersAndSettingsMoveTheControls)
{
  WriteWideNoise(At("noise.wav"));
  ASSERT_EQ(Run("'" + At("still.png").string() + "'"), 0) << mErrors;
  ASSERT_EQ(Run("--audio '" + At("noise.wav").string() + "' '" + At("moving.png").string() + "'"), 0)
      << mErrors;
  // --set comes before --preset on the command line, yet the setting is still applied after the
  // preset.
  ASSERT_EQ(Run("--set 'H-Width=150' --preset 0 '" + At("wide.png").string() + "'"), 0) << mErrors;
  const PixelImage still = Load(At("still.png")), moving = Load(At("moving.png")),
                   wide = Load(At("wide.png"));
  // Noise moves the meters but leaves a knob as drawn. H-Width=150 moves the high-band slider.
  EXPECT_TRUE(RegionDiffers(still, moving, 455, 397, 684, 406)); // correlation meter
  EXPECT_TRUE(RegionDiffers(still, moving, 103, 244, 343, 309)); // low-band width meter
  EXPECT_FALSE(RegionDiffers(still, moving, 664, 63, 724, 123)); // a knob
  EXPECT_TRUE(RegionDiffers(still, wide, 369, 72, 611, 140));    // the high-band slider
}

TEST_F(SnapshotTool, RefusesWhatItCannotDoAndWritesNothing)
{
  // A leading space lets out be pasted after other arguments.
  const std::string out = " '" + At("out.png").string() + "'";
  const struct
  {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"--bogus" + out, 2, "unknown option"},
      {"--scale 3" + out, 2, "--scale"},
      {"--scale" + out, 2, "--scale"},
      {"", 2, "OUTPUT"},
      {out + " extra.png", 2, "extra.png"},
      {"--set 'Nope=1'" + out, 1, "Nope"},
      {"--set 'L-Width=wide'" + out, 1, "L-Width"},
      {"--preset 'No Such Preset'" + out, 1, "No Such Preset"},
      {"--audio '" + At("missing.wav").string() + "'" + out, 1, "missing.wav"},
      {"'" + At("no/such/folder/out.png").string() + "'", 1, "no such folder"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Run(c.args), c.status) << c.args;
    EXPECT_NE(mErrors.find(c.says), std::string::npos) << c.args << "\n" << mErrors;
    // Usage errors must say what is wrong in exactly one line.
    if (c.status == 2)
    {
      EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1) << c.args << "\n" << mErrors;
    }
    // Every refusal must leave no picture.
    EXPECT_FALSE(fs::exists(At("out.png"))) << c.args;
  }
  // Help: the usage on stdout, nothing else done.
  for (const std::string& help : {std::string("-h"), "--help" + out, out + " --help"})
  {
    EXPECT_EQ(Run(help), 0) << help;
    EXPECT_EQ(mOutput.rfind("usage: quorvale-snapshot", 0), 0u) << help << "\n" << mOutput;
    EXPECT_EQ(mErrors, "") << help;
    EXPECT_FALSE(fs::exists(At("out.png"))) << help;
  }
}

// The audio being read is never the picture's output, however it is named; nor is any other file that is
// not a picture, unless the user says so.
TEST_F(SnapshotTool, OutputThatIsTheAudioOrNotAPictureIsRefused)
{
  WriteWideNoise(At("rec.wav"));
  fs::create_directory(At("sub"));
  // The hard link, the symbolic link and the ./sub/../ path all name rec.wav under another name.
  // Each of them must be recognised as the audio file.
  fs::create_hard_link(At("rec.wav"), At("hard.wav"));
  fs::create_symlink(At("rec.wav"), At("sub/link.wav"));
  const std::string original = Text(At("rec.wav"));
  const struct
  {
    const char* args;
    const char* says;
  } cases[] = {
      {"--audio rec.wav rec.wav", "is the --audio file"},
      {"--audio rec.wav ./sub/../rec.wav", "is the --audio file"},
      {"--audio rec.wav hard.wav", "is the --audio file"},
      {"--audio sub/link.wav rec.wav", "is the --audio file"},
      {"--audio rec.wav sub/link.wav", "is the --audio file"},
      {"--force --audio rec.wav rec.wav", "is the --audio file"},
      {"rec.wav", "is not a PNG picture"},
      {"--audio hard.wav sub/link.wav", "is the --audio file"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Run(c.args), 1) << c.args;
    EXPECT_NE(mErrors.find(c.says), std::string::npos) << c.args << "\n" << mErrors;
    EXPECT_EQ(mOutput, "") << c.args;
    EXPECT_TRUE(Text(At("rec.wav")) == original) << c.args;
    // No temporary or partial file may be left behind by a refused run.
    EXPECT_EQ(Files(), (std::vector<std::string>{"hard.wav", "rec.wav", "sub"})) << c.args;
  }
  // Asked for, the file gives way to the picture; an existing picture is replaced without asking.
  std::ofstream(At("notes.txt")) << "notes";
  // With --force the text file is replaced. After that it is a PNG, so the next run replaces it
  // without --force.
  ASSERT_EQ(Run("--force notes.txt"), 0) << mErrors;
  EXPECT_EQ(Load(At("notes.txt")).width, 1010);
  ASSERT_EQ(Run("--scale 1.5 notes.txt"), 0) << mErrors;
  EXPECT_EQ(Load(At("notes.txt")).width, 1515);
}

// A write that fails (a full disk, a file-size limit) is reported in one line with status 1, and the
// picture that was there stays whole. A device is written in place, never replaced.
TEST_F(SnapshotTool, FailedWriteKeepsThePictureThatWasThere)
{
  ASSERT_EQ(Run("editor.png"), 0) << mErrors;
  const std::string original = Text(At("editor.png"));
  // ulimit -f 1 caps file size at one block. Ignoring SIGXFSZ turns the oversized write into a
  // failed write instead of killing the tool.
  EXPECT_EQ(Run("--scale 1.5 editor.png", "ulimit -f 1; trap '' XFSZ;"), 1) << mOutput;
  EXPECT_NE(mErrors.find("cannot write \"editor.png\""), std::string::npos) << mErrors;
  EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1) << mErrors;
  EXPECT_EQ(mOutput, "");
  EXPECT_TRUE(Text(At("editor.png")) == original);
  EXPECT_EQ(Files(), std::vector<std::string>{"editor.png"});

  // Creating device nodes needs privileges the test may lack; without them the device half is
  // skipped.
  if (::mknod(At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
      ::mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod is refused here (not root): the device nodes were not tried";
  // Writing to the node named full must fail with the system's message. Writing to the node named
  // null must succeed.
  EXPECT_EQ(Run("full"), 1);
  EXPECT_NE(mErrors.find("No space left on device"), std::string::npos) << mErrors;
  EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1) << mErrors;
  EXPECT_EQ(Run("null"), 0) << mErrors;
  for (const char* node : {"full", "null"})
  {
    struct stat info
    {
    };
    // Both nodes must still be character devices, so the tool wrote into them rather than
    // replacing them with a regular file.
    EXPECT_TRUE(::stat(At(node).c_str(), &info) == 0 && S_ISCHR(info.st_mode)) << node;
  }
}

} // namespace
