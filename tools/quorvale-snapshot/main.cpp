// Draws the editor offscreen the way a host opens it: create and initialise the plug-in, open the editor,
// apply the preset and settings as host changes, optionally process a sound file, run one idle tick and
// write the frame at the requested scale.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "IBitmapControls.h"
#include "IDrawBackend.h"
#include "IGraphicsLinux.h"
#include "OutputFile.h"
#include "Quorvale.h"
#include "RenderError.h"
#include "SameFile.h"
#include "SnapshotOptions.h"
#include "SoundFiles.h"
#include "StartingPoint.h"
#include "ToolMain.h"

namespace
{
namespace fs = std::filesystem;

// Block size used only when --audio is processed.
constexpr int kBlockSize = 512;

// Compares the first bytes of the file with the PNG signature, leaving out the literal's
// terminating null. A file shorter than the signature fails the read and counts as not a PNG.
bool IsPNG(const std::string& path)
{
  constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  char start[sizeof kSignature - 1] = {};
  std::ifstream file(path, std::ios::binary);
  return file.read(start, sizeof start) && std::memcmp(start, kSignature, sizeof start) == 0;
}

/** Refuses, before any work is done, an output that cannot be written or whose loss the user did not ask
 * for: the audio being read, or a file that is not a picture. */
void RefuseOutput(const SnapshotOptions& options)
{
  const std::string& path = options.output;
  // IsSameFile is used instead of comparing names, so other paths to the audio file are refused as
  // well.
  if (options.audio && IsSameFile(path, *options.audio))
    throw RenderError("the output \"" + path + "\" is the --audio file \"" + *options.audio +
                      "\"; give another OUTPUT, so the recording is kept");
  CheckOutputPath(path);
  std::error_code error;
  // A missing or regular file counts as replaced. Only then is write access to its folder needed.
  // An existing device is written in place, so it only needs write access to itself.
  const bool replaced = !fs::exists(path, error) || fs::is_regular_file(path, error);
  // A bare name such as "out.png" has an empty parent, so the current folder is checked instead.
  const fs::path parent = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  if ((replaced && access(parent.c_str(), W_OK) != 0) ||
      (fs::exists(path, error) && access(path.c_str(), W_OK) != 0))
    throw RenderError("cannot write \"" + path + "\": permission denied");
  // An existing regular file that is not a PNG is kept unless --force is given.
  if (fs::is_regular_file(path, error) && !options.force && !IsPNG(path))
    throw RenderError("\"" + path +
                      "\" exists and is not a PNG picture; give another OUTPUT, or --force to replace it");
}

// The plug-in takes four input channels. Only the first two are filled from the file, and the
// side-chain pair stays at zero. The output is discarded: only the meters' state is wanted.
void ProcessFile(Quorvale& plug, SoundFileReader& input)
{
  plug.SetupProcessing(input.SampleRate(), kBlockSize);
  plug.SetActive(true);
  std::vector<double> in[4], out[2];
  for (auto& b : in)
    b.assign(kBlockSize, 0.0);
  for (auto& b : out)
    b.assign(kBlockSize, 0.0);
  double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  for (;;)
  {
    const int n = input.Read(inputs[0], inputs[1], kBlockSize);
    if (n == 0) break;
    plug.Process(inputs, outputs, n);
    // A short block is the file's last, so the loop ends without another read.
    if (n < kBlockSize) break;
  }
}

int Run(int argc, char** argv)
{
  const SnapshotOptions options = ParseSnapshotOptions(argc, argv);

  // The preset and settings are checked, and the audio file opened, before the output checks. A
  // bad preset or a missing audio file is therefore reported first.
  const StartingPoint start = CreatePlugin("quorvale-snapshot", options.preset, options.settings);
  Quorvale* const plug = start.plug.get();
  std::unique_ptr<SoundFileReader> audio =
      options.audio ? std::make_unique<SoundFileReader>(*options.audio) : nullptr;
  RefuseOutput(options);

  plug->SetResourceFolder(QUORVALE_BUNDLE_RESOURCES);
  plug->OpenWindow(nullptr);
  auto* graphics = static_cast<iplug::igraphics::IGraphicsLinux*>(plug->GetUI());
  // A missing or empty background bitmap means the resources were not loaded. Drawing then would
  // give a blank picture, so the run is refused.
  if (!graphics->GetBackgroundControl() ||
      !static_cast<const iplug::igraphics::IBitmapControl*>(graphics->GetBackgroundControl())
           ->GetBitmap()
           .IsValid())
    throw RenderError("the editor's resources were not found (looked in " +
                      std::string(QUORVALE_BUNDLE_RESOURCES) +
                      ", ~/Music/Quorvale/Resources and the current folder)");

  // Unlike quorvale-render, settings reach the plug-in here as host changes, after the editor is
  // open.
  ApplyPresetAndSettings(start, SettingRoute::kFromHost);
  if (audio) ProcessFile(*plug, *audio);
  // One idle tick hands the meters' state from processing to the editor's controls before drawing.
  plug->OnTimer();

  // Resize keeps the base size and changes only the scale, so the picture is 1010*S x 440*S.
  graphics->Resize(graphics->Width(), graphics->Height(), options.scale);
  graphics->Draw();
  const std::vector<unsigned char> png = iplug::igraphics::EncodePNG(graphics->ReadPixels());
  if (png.empty()) throw RenderError("cannot encode the editor's picture");
  // The report stream is chosen before the output file is opened.
  std::FILE* const report = ReportStream(options.output);
  OutputFile output(options.output);
  output.Write(png.data(), png.size());
  // Commit follows the whole write. A failed write throws before it, so the earlier picture stays
  // whole.
  output.Commit();
  std::fprintf(report, "Wrote \"%s\": %d x %d pixels, scale %g\n", options.output.c_str(),
               graphics->WindowWidth(), graphics->WindowHeight(), static_cast<double>(options.scale));
  // The window is closed only on success. A throw before this point leaves it to process exit.
  plug->CloseWindow();
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  return RunTool("quorvale-snapshot", SnapshotUsageText(), &Run, argc, argv);
}
