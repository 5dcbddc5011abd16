// The render tool as a user runs it: alignment, mono input, side chain, and the refusals that must leave
// no output file behind.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A sound file read back whole: its rate, channel count and every sample as float, interleaved.
struct Audio
{
  int rate = 0;
  int channels = 0;
  std::vector<float> samples; // interleaved
  size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// Writes a 32-bit float WAV whose samples depend only on their interleaved index, so the channels
// differ and every call with the same sizes writes the same data.
void WriteAudio(const fs::path& path, int rate, int channels, size_t frames)
{
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // An ASSERT in a void helper returns from the helper only; the test goes on and fails later.
  ASSERT_NE(file, nullptr);
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4f * std::sin(0.013f * static_cast<float>(i)) *
                 std::cos(0.0007f * static_cast<float>(i * i % 9973));
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
}

Audio ReadAudio(const fs::path& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Audio audio;
  // A file libsndfile cannot open gives an Audio with no samples and rate and channels 0.
  if (!file) return audio;
  audio.rate = info.samplerate;
  audio.channels = info.channels;
  audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, audio.samples.data(), info.frames);
  sf_close(file);
  return audio;
}

/** A tool that writes a sound file, with its arguments before the output's. */
struct SoundWriter
{
  const char* program;
  std::string args;
};
// The render tool takes in.wav before its output; the demo-signal tool takes the output alone.
const SoundWriter kSoundWriters[] = {{QUORVALE_RENDER, "in.wav "}, {QUORVALE_DEMO_SIGNAL, ""}};

class RenderTool : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The process id keeps the folders of test processes running at once apart.
    mDir = fs::temp_directory_path() / ("quorvale-render-test-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
    // Every test starts with in.wav: 6000 stereo frames at 48000 Hz, 0.125 s.
    WriteAudio(In(), 48000, 2, 6000);
  }
  void TearDown() override { fs::remove_all(mDir); }

  fs::path In() const { return mDir / "in.wav"; }
  fs::path Out() const { return mDir / "out.wav"; }
  fs::path At(const char* name) const { return mDir / name; }

  /** Runs the tool with the arguments in the test's folder, after the shell commands in prelude; returns the
   * exit status (-1 when a signal ended it) and keeps what it wrote to stderr. */
  int Run(const std::string& args, const std::string& prelude = "")
  {
    return RunProgram(QUORVALE_RENDER, args, prelude);
  }

  int RunProgram(const char* program, const std::string& args, const std::string& prelude = "")
  {
    const fs::path errors = mDir / "stderr.txt";
    const fs::path output = mDir / "stdout.txt";
    // Waits for what the prelude started in the background (a FIFO's reader) before returning.
    const std::string command = "cd " + Quoted(mDir) + " && { " + prelude + " " + std::string(program) + " " +
                                args + " 2>" + errors.string() + " >" + output.string() +
                                "; status=$?; wait; exit $status; }";
    // The shell ends with the tool's status after wait, so the value here is the tool's, not the
    // background prelude's.
    const int status = std::system(command.c_str());
    mErrors = Bytes(errors);
    mOutput = Bytes(output);
    // Both capture files are removed at once so Files() sees only what the tool left.
    fs::remove(errors);
    fs::remove(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Single quotes keep the shell from splitting or expanding the folder's path.
  std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

  std::string Bytes(const fs::path& path) const
  {
    // A file that does not exist reads as an empty string.
    std::ifstream stream(path, std::ios::binary);
    std::stringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
  }

  /** The names in the test's folder. */
  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mDir))
      names.push_back(entry.path().filename().string());
    // Sorted so tests can compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  /** What a tool writes to a new regular file in the test's folder. */
  std::string WrittenToAFile(const SoundWriter& tool)
  {
    // These bytes are what the FIFO, pipe and device cases expect; removing out.wav keeps the
    // folder as the Files() checks expect it.
    EXPECT_EQ(RunProgram(tool.program, tool.args + "out.wav"), 0) << mErrors;
    const std::string bytes = Bytes(Out());
    fs::remove(Out());
    return bytes;
  }

  fs::path mDir;
  std::string mErrors;
  std::string mOutput;
};

bool IsCharacterDevice(const fs::path& path)
{
  struct stat info
  {
  };
  return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Reads size bytes from at as a little-endian number, last byte first: bytes 0x10 0x00 give 16.
uint32_t LittleEndian(const std::string& bytes, size_t at, int size)
{
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// Limiters and bass mono out: the plug-in passes the signal, delayed by its 500-sample latency at 48 kHz.
const std::string kNeutral =
    "--set 'L-Limiter=Out' --set 'M-Limiter=Out' --set 'H-Limiter=Out' --set 'Bass Mono=Out'";

TEST_F(RenderTool, OutputLinesUpWithTheInputUnlessRaw)
{
  const Audio in = ReadAudio(In());
  for (const bool raw : {false, true})
  {
    // The same neutral render, aligned and then raw, must keep the input's rate, channels and
    // frame count either way.
    ASSERT_EQ(Run(kNeutral + (raw ? " --raw " : " ") + Quoted(In()) + " " + Quoted(Out())), 0) << mErrors;
    const Audio out = ReadAudio(Out());
    ASSERT_EQ(out.rate, 48000);
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.Frames(), in.Frames());
    const size_t delay = raw ? 1000 : 0; // interleaved: 500 frames
    for (size_t i = 0; i < 1000; ++i)
      ASSERT_EQ(out.samples[i], raw ? 0.f : out.samples[i]) << i;
    for (size_t i = delay; i < out.samples.size(); ++i)
      ASSERT_NEAR(out.samples[i], in.samples[i - delay], 2e-6f) << i;
  }
}

TEST_F(RenderTool, BlockSizeAndTailDoNotChangeTheOutput)
{
  // Blocks of 7 and 4096 split the 6000 frames and the tail at different places; the two renders
  // must match sample for sample.
  ASSERT_EQ(Run("--preset 'Max Wide' --block 7 " + Quoted(In()) + " " + Quoted(At("a.wav"))), 0) << mErrors;
  ASSERT_EQ(Run("--preset 'Max Wide' --block 4096 " + Quoted(In()) + " " + Quoted(At("b.wav"))), 0)
      << mErrors;
  EXPECT_EQ(ReadAudio(At("a.wav")).samples, ReadAudio(At("b.wav")).samples);
}

TEST_F(RenderTool, MonoInputIsDuplicatedWithANotice)
{
  // A 2000-frame mono file at 44100 Hz.
  WriteAudio(At("mono.wav"), 44100, 1, 2000);
  ASSERT_EQ(Run(Quoted(At("mono.wav")) + " " + Quoted(Out())), 0) << mErrors;
  // The notice goes to stderr and mentions mono.
  EXPECT_NE(mErrors.find("mono"), std::string::npos) << mErrors;
  const Audio out = ReadAudio(Out());
  ASSERT_EQ(out.channels, 2);
  // Each frame's left and right must be equal.
  for (size_t i = 0; i < out.samples.size(); i += 2)
    ASSERT_EQ(out.samples[i], out.samples[i + 1]) << i;
}

TEST_F(RenderTool, ShorterSideChainIsPaddedWithANotice)
{
  // 1000 side-chain frames against 6000 input frames.
  WriteAudio(At("sc.wav"), 48000, 2, 1000);
  ASSERT_EQ(Run("--set 'ExtSC=External SC' --sidechain " + Quoted(At("sc.wav")) + " " + Quoted(In()) + " " +
                Quoted(Out())),
            0)
      << mErrors;
  EXPECT_NE(mErrors.find("padded with silence"), std::string::npos) << mErrors;
  // The output keeps the main input's 6000 frames, not the side chain's.
  EXPECT_EQ(ReadAudio(Out()).Frames(), 6000u);
}

// Every tool's command line: help on stdout, and a one-line refusal before anything is written.
TEST_F(RenderTool, EveryToolAnswersHelpAndRefusesABadCommandLineBeforeWriting)
{
  const struct
  {
    const char* program;
    const char* name;
    std::string enough; // the arguments the tool needs
  } tools[] = {
      {QUORVALE_RENDER, "quorvale-render", "in.wav out.wav"},
      {QUORVALE_DEMO_SIGNAL, "quorvale-demo-signal", "out.wav"},
      {QUORVALE_INFO, "quorvale-info", ""},
  };
  for (const auto& tool : tools)
  {
    // Help wins wherever it stands: alone, before an extra positional, or after all needed
    // arguments; it goes to stdout, exits 0, leaves stderr empty and writes no file.
    for (const std::string& help :
         {std::string("-h"), std::string("--help"), std::string("--help out.wav"), tool.enough + " -h"})
    {
      EXPECT_EQ(RunProgram(tool.program, help), 0) << tool.name << " " << help << ": " << mErrors;
      // rfind at position 0 tests that the output starts with the usage line.
      EXPECT_EQ(mOutput.rfind(std::string("usage: ") + tool.name, 0), 0u) << tool.name << " " << help;
      EXPECT_EQ(mErrors, "") << tool.name << " " << help;
      EXPECT_EQ(Files(), std::vector<std::string>{"in.wav"}) << tool.name << " " << help;
    }
    // The needed arguments up to their last space: "in.wav out.wav" gives "in.wav " and "out.wav"
    // gives "", one argument short.
    const std::string missing = tool.enough.substr(0, tool.enough.rfind(' ') + 1);
    for (const std::string& bad : {"--bogus " + tool.enough, "-x " + tool.enough, tool.enough + " extra.wav",
                                   tool.enough.empty() ? std::string("extra.wav") : missing})
    {
      // An unknown long or short option, an extra positional, or one too few (an extra one for
      // quorvale-info, which needs none) each exits 2 with one stderr line led by the tool's name,
      // and writes nothing.
      EXPECT_EQ(RunProgram(tool.program, bad), 2) << tool.name << " " << bad;
      EXPECT_EQ(mErrors.rfind(std::string(tool.name) + ": ", 0), 0u)
          << tool.name << " " << bad << ": " << mErrors;
      EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1)
          << tool.name << " " << bad << ": " << mErrors;
      EXPECT_EQ(mOutput, "") << tool.name << " " << bad;
      EXPECT_EQ(Files(), std::vector<std::string>{"in.wav"}) << tool.name << " " << bad;
    }
  }
}

TEST_F(RenderTool, RefusalsLeaveNoOutput)
{
  WriteAudio(At("sc44.wav"), 44100, 2, 6000);
  WriteAudio(At("three.wav"), 48000, 3, 100);
  std::ofstream(At("text.wav")) << "not audio";
  struct Case
  {
    std::string args;
    const char* said; // part of the message that tells the user what is valid
  };
  const Case cases[] = {
      {"--set 'Width=100' IN", "L-Width, M-Width"},
      {"--set 'L-Width=250' IN", "0 to 200 %"},
      {"--set 'L-Ratio=0.5' IN", "1:1 to 10:1"},
      {"--set '#Bands=4-Bands' IN", "\"2-Bands\""},
      {"--preset 'Loud' IN", "6 \"Max Wide\""},
      {"--preset 9 IN", "8 \"ExtSC Mod\""},
      {"--sidechain " + Quoted(At("sc44.wav")) + " IN", "44100 Hz"},
      {Quoted(At("missing.wav")), "cannot read"},
      {Quoted(At("text.wav")), "cannot read"},
      {Quoted(At("three.wav")), "3 channels"},
  };
  for (const Case& c : cases)
  {
    std::string args = c.args;
    // Only an IN that ends the arguments is replaced by the quoted input: the compare of up to 3
    // characters equals "IN" only when nothing follows it.
    if (const auto pos = args.find("IN"); pos != std::string::npos && args.compare(pos, 3, "IN") == 0)
      args.replace(pos, 2, Quoted(In()));
    // Each case is refused with exit 1, not the usage status 2, and a message naming what is
    // valid: parameter names, ranges with units, items, numbered presets, or what is wrong with a
    // file.
    EXPECT_EQ(Run(args + " " + Quoted(Out())), 1) << c.args;
    EXPECT_NE(mErrors.find(c.said), std::string::npos) << c.args << ": " << mErrors;
    // Neither out.wav nor any other new file may be left after a refusal.
    EXPECT_FALSE(fs::exists(Out())) << c.args;
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "sc44.wav", "text.wav", "three.wav"})) << c.args;
  }
  EXPECT_EQ(Run(Quoted(In())), 2); // no OUTPUT: usage
}

TEST_F(RenderTool, OutputThatIsASourceFileIsRefused)
{
  fs::create_directory(At("sub"));
  // A hard link and a symbolic link give other names for in.wav.
  fs::create_hard_link(In(), At("hard.wav"));
  fs::create_symlink(In(), At("sub/link.wav"));
  WriteAudio(At("sc.wav"), 48000, 2, 6000);
  const std::string original = Bytes(In()), originalSC = Bytes(At("sc.wav"));
  struct Case
  {
    std::string args;
    const char* said;
  };
  // Each case names the input's or side chain's file as the output: by the same path, through
  // sub/.., by hard link, or with a link on either side.
  const Case cases[] = {
      {"in.wav in.wav", "is the input file"},
      {Quoted(In()) + " ./sub/../in.wav", "is the input file"},
      {"in.wav hard.wav", "is the input file"},
      {"sub/link.wav in.wav", "is the input file"},
      {"in.wav sub/link.wav", "is the input file"},
      {"--sidechain sc.wav in.wav ./sc.wav", "is the side-chain file"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Run(c.args), 1) << c.args;
    EXPECT_NE(mErrors.find(c.said), std::string::npos) << c.args << ": " << mErrors;
    // The bytes, not only the names, must be unchanged after each refusal.
    EXPECT_TRUE(Bytes(In()) == original) << c.args;
    EXPECT_TRUE(Bytes(At("sc.wav")) == originalSC) << c.args;
    EXPECT_EQ(Files(), (std::vector<std::string>{"hard.wav", "in.wav", "sc.wav", "sub"})) << c.args;
  }
}

TEST_F(RenderTool, FailedOrInterruptedRenderKeepsTheExistingOutput)
{
  // A file-size limit far below the output's size: with the signal it raises the render is killed, with the
  // signal ignored the write fails. Either way the earlier output stays as it was and nothing is left over.
  WriteAudio(Out(), 44100, 1, 100);
  const std::string original = Bytes(Out());
  // An ignored SIGXFSZ leaves write to fail with EFBIG; either way the exit status must not be 0.
  for (const std::string prelude : {"ulimit -f 16;", "ulimit -f 16; trap '' XFSZ;"})
  {
    EXPECT_NE(Run("in.wav out.wav", prelude), 0) << prelude;
    EXPECT_TRUE(Bytes(Out()) == original) << prelude;
    // Only in.wav and out.wav may remain: no partly written file is left beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "out.wav"})) << prelude << ": " << mErrors;
  }
  // Without the limit the same command replaces the 100-frame mono file with the 6000-frame
  // render.
  ASSERT_EQ(Run("in.wav out.wav"), 0) << mErrors;
  EXPECT_EQ(ReadAudio(Out()).Frames(), 6000u);

  // An output that is a link is written through, as any program writing to it would: the link stays.
  fs::create_symlink("out.wav", At("link.wav"));
  // samples[2] is the second frame's left sample: not zero after the aligned render, zero inside a
  // raw render's latency.
  ASSERT_NE(ReadAudio(Out()).samples[2], 0.f);
  ASSERT_EQ(Run("--raw in.wav link.wav"), 0) << mErrors;
  EXPECT_TRUE(fs::is_symlink(At("link.wav")));
  EXPECT_EQ(ReadAudio(Out()).samples[2], 0.f); // the raw render starts with the latency's silence
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "link.wav", "out.wav"}));
}

TEST_F(RenderTool, HostileSamplesGiveFiniteOutputAndMeters)
{
  // A float file may hold anything: NaN, infinities, 1e30, subnormals; so may the side chain.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const char* name : {"hostile.wav", "hostile-sc.wav"})
  {
    SF_INFO info{};
    info.samplerate = 96000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(At(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(2 * 12000);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
    // name[7] follows "hostile": '-' only in hostile-sc.wav.
    const size_t offset = name[7] == '-' ? 900 : 0; // the side chain's stretches come at other times
    for (size_t i = 2000 + offset; i < 2010 + offset; ++i)
      samples[i] = i % 2 ? nan : -inf;
    for (size_t i = 4000 + offset; i < 4200 + offset; ++i)
      samples[i] = i % 4 < 2 ? 1e30f : -1e30f;
    for (size_t i = 6000 + offset; i < 9000 + offset; ++i)
      samples[i] = 1e-40f;
    sf_writef_float(file, samples.data(), 12000);
    sf_close(file);
  }
  // ExtSC=External SC puts the hostile side chain to use; under Normal the tool would only note
  // the file as not used.
  ASSERT_EQ(
      Run("--set 'ExtSC=External SC' --set '#Bands=2-Bands' --sidechain hostile-sc.wav hostile.wav out.wav"),
      0)
      << mErrors;
  const Audio out = ReadAudio(Out());
  ASSERT_EQ(out.Frames(), 12000u);
  for (size_t i = 0; i < out.samples.size(); ++i)
    ASSERT_TRUE(std::isfinite(out.samples[i])) << i;
  // The report on stdout must give the correlation and must not print nan or inf anywhere.
  EXPECT_NE(mOutput.find("correlation"), std::string::npos) << mOutput;
  EXPECT_EQ(mOutput.find("nan"), std::string::npos) << mOutput;
  EXPECT_EQ(mOutput.find("inf"), std::string::npos) << mOutput;
}

// A device or FIFO given as the output is written in place: renaming over it would leave a regular file
// where the system's node was. Only root may make device nodes: without them only the FIFO is checked.
TEST_F(RenderTool, DevicesAndFifosAreWrittenInPlace)
{
  // Making character devices needs privilege; when mknod fails, nodes is false and only the FIFO
  // and folder cases run.
  const bool nodes = ::mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                     ::mknod(At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  fs::create_directory(At("folder"));
  for (const SoundWriter& tool : kSoundWriters)
  {
    const std::string expected = WrittenToAFile(tool);

    // cat reads the FIFO in the background because opening it for writing waits for a reader;
    // timeout ends cat if the tool never opens it.
    ASSERT_EQ(RunProgram(tool.program, tool.args + "fifo", "timeout 60 cat fifo > got.wav &"), 0) << mErrors;
    EXPECT_TRUE(fs::is_fifo(At("fifo"))) << tool.program;
    // Through the FIFO the bytes must equal those written to a regular file.
    EXPECT_TRUE(Bytes(At("got.wav")) == expected) << tool.program;
    fs::remove(At("got.wav"));

    // A folder as output exits 1 and stays a folder.
    EXPECT_EQ(RunProgram(tool.program, tool.args + "folder"), 1) << tool.program;
    EXPECT_NE(mErrors.find("it is a folder"), std::string::npos) << mErrors;
    EXPECT_TRUE(fs::is_directory(At("folder"))) << tool.program;

    if (!nodes) continue;
    // The null node takes the output and stays a character device.
    EXPECT_EQ(RunProgram(tool.program, tool.args + "null"), 0) << tool.program << ": " << mErrors;
    EXPECT_TRUE(IsCharacterDevice(At("null"))) << tool.program;
    // Writing to the full node must fail with exit 1 and a single line giving the system's ENOSPC
    // text, leaving the node as it was.
    EXPECT_EQ(RunProgram(tool.program, tool.args + "full"), 1) << tool.program;
    EXPECT_NE(mErrors.find("No space left on device"), std::string::npos) << mErrors;
    EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1) << mErrors;
    EXPECT_TRUE(IsCharacterDevice(At("full"))) << tool.program;
    EXPECT_EQ(Files(), (std::vector<std::string>{"fifo", "folder", "full", "in.wav", "null"}))
        << tool.program;
  }
  // Skipping after the loop reports the untried device cases while the FIFO and folder checks
  // still count.
  if (!nodes) GTEST_SKIP() << "mknod is refused here (not root): the device nodes were not tried";
}

// A pipe given as /dev/stdout carries the sound alone: the report goes to standard error.
TEST_F(RenderTool, StandardOutputAsTheOutputCarriesTheSoundAlone)
{
  for (const SoundWriter& tool : kSoundWriters)
  {
    const std::string expected = WrittenToAFile(tool);
    const std::string command = "cd " + Quoted(mDir) + " && " + tool.program + " " + tool.args +
                                "/dev/stdout 2>report.txt | cat > piped.wav";
    // stderr goes to report.txt and stdout into the pipe, so piped.wav holds only what the tool
    // wrote as its output.
    ASSERT_EQ(std::system(command.c_str()), 0) << tool.program;
    EXPECT_TRUE(Bytes(At("piped.wav")) == expected) << tool.program;
    // The report, on stderr, names the output path in quotes.
    EXPECT_NE(Bytes(At("report.txt")).find("\"/dev/stdout\""), std::string::npos) << tool.program;
    fs::remove(At("piped.wav"));
    fs::remove(At("report.txt"));
  }
}

// The header of floating-point WAV that readers expect: the format chunk with its extension size (18 bytes)
// and a fact chunk with the frame count; or the extensible format.
TEST_F(RenderTool, OutputHasTheFloatHeaderReadersExpect)
{
  for (const auto& [program, args] :
       {std::pair{QUORVALE_RENDER, "in.wav out.wav"}, std::pair{QUORVALE_DEMO_SIGNAL, "out.wav"}})
  {
    ASSERT_EQ(RunProgram(program, args), 0) << mErrors;
    const std::string bytes = Bytes(Out());
    ASSERT_GT(bytes.size(), 12u);
    ASSERT_EQ(bytes.substr(0, 4) + bytes.substr(8, 4), "RIFFWAVE");
    // The RIFF size counts all bytes after its own 8.
    EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);
    uint32_t formatSize = 0, format = 0, factFrames = 0, dataSize = 0;
    bool fact = false;
    // Walks the chunks from offset 12 until data: each is a 4-byte tag, a 4-byte size and a body
    // padded to even length, so a 5-byte body takes 6.
    for (size_t at = 12; at + 8 <= bytes.size() && !dataSize;)
    {
      const std::string tag = bytes.substr(at, 4);
      const uint32_t size = LittleEndian(bytes, at + 4, 4);
      if (tag == "fmt ") formatSize = size, format = LittleEndian(bytes, at + 8, 2);
      if (tag == "fact") fact = true, factFrames = LittleEndian(bytes, at + 8, 4);
      if (tag == "data") dataSize = size;
      at += 8 + size + size % 2;
    }
    // WAVE format tag 3 is IEEE float, with an 18-byte format chunk; 0xFFFE is the extensible
    // format, with 40.
    EXPECT_TRUE((format == 3 && formatSize == 18) || (format == 0xFFFE && formatSize == 40))
        << program << ": format " << format << ", " << formatSize << " bytes";
    // The test takes a fact chunk as required with format 3 but not with the extensible format.
    EXPECT_TRUE(fact || format == 0xFFFE) << program;
    const Audio out = ReadAudio(Out());
    // Stereo 32-bit float is 8 bytes a frame.
    EXPECT_EQ(dataSize, out.Frames() * 8) << program;
    if (fact)
    {
      // The fact chunk's count must match the frames read back.
      EXPECT_EQ(factFrames, out.Frames()) << program;
    }
  }
}

// A list whose items begin with numbers takes a number as the item that begins with it; other lists take
// the item's place.
TEST_F(RenderTool, NumberedListItemsAreNamedByTheirNumber)
{
  const struct
  {
    const char* set;
    int status;
    const char* said;
  } cases[] = {
      {"#Bands=1", 0, "Settings: #Bands=1-Band"},
      {"#Bands=2", 0, "Settings: #Bands=2-Bands"},
      {"#Bands=3", 0, "Settings: all at their defaults"}, // 3-Bands
      {"#Bands=0", 1, "\"1-Band\" (or the number an item begins with)"},
      {"Bass Mono=1", 0, "Settings: Bass Mono=Out"},
      {"Bass Mono=2", 1, "(or 0 to 1)"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(Run("--set '" + std::string(c.set) + "' in.wav out.wav"), c.status) << c.set << ": " << mErrors;
    // Success is looked for in the report on stdout, a refusal in stderr.
    EXPECT_NE((c.status ? mErrors : mOutput).find(c.said), std::string::npos)
        << c.set << ": " << mOutput << mErrors;
  }
  EXPECT_EQ(RunProgram(QUORVALE_RENDER, "--help"), 0);
  // The usage text states the same rule with the #Bands example.
  EXPECT_NE(mOutput.find("\"#Bands=1\" is \"1-Band\""), std::string::npos) << mOutput;
}

TEST_F(RenderTool, SideChainThatIsNotUsedIsNoticed)
{
  WriteAudio(At("sc.wav"), 48000, 2, 6000);
  ASSERT_EQ(Run("--sidechain sc.wav in.wav out.wav"), 0) << mErrors;
  // A side chain given while ExtSC is Normal is used for nothing; the tool says so in a single
  // line and still renders.
  EXPECT_NE(mErrors.find("\"sc.wav\" is not used while \"ExtSC\" is \"Normal\""), std::string::npos)
      << mErrors;
  EXPECT_EQ(std::count(mErrors.begin(), mErrors.end(), '\n'), 1) << mErrors;
  ASSERT_EQ(Run("--set 'ExtSC=External SC' --sidechain sc.wav in.wav out.wav"), 0) << mErrors;
  // With ExtSC on the external side chain there is no notice at all.
  EXPECT_EQ(mErrors, "");
}

} // namespace
