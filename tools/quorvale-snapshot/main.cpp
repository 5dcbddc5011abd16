// Draws the editor offscreen the way a host opens it: create and initialise the plug-in, open the editor,
// apply the preset and settings as host changes, optionally process a sound file, run one idle tick and
// write the frame at the requested scale.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "IBitmapControls.h"
#include "IGraphicsLinux.h"
#include "Quorvale.h"
#include "RenderError.h"
#include "SnapshotOptions.h"
#include "SoundFiles.h"
#include "StartingPoint.h"
#include "ToolMain.h"

namespace
{
namespace fs = std::filesystem;

constexpr int kBlockSize = 512;

/** Refuses an output that cannot be written before any work is done. */
void CheckWritable(const std::string& path)
{
  const fs::path parent = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  std::error_code error;
  if (!fs::is_directory(parent, error)) throw RenderError("cannot write \"" + path + "\": no such folder");
  if (fs::is_directory(path, error)) throw RenderError("cannot write \"" + path + "\": it is a folder");
  if (access(parent.c_str(), W_OK) != 0 || (fs::exists(path, error) && access(path.c_str(), W_OK) != 0))
    throw RenderError("cannot write \"" + path + "\": permission denied");
}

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
    if (n < kBlockSize) break;
  }
}

int Run(int argc, char** argv)
{
  const SnapshotOptions options = ParseSnapshotOptions(argc, argv);

  const StartingPoint start = CreatePlugin("quorvale-snapshot", options.preset, options.settings);
  Quorvale* const plug = start.plug.get();
  std::unique_ptr<SoundFileReader> audio =
      options.audio ? std::make_unique<SoundFileReader>(*options.audio) : nullptr;
  CheckWritable(options.output);

  plug->SetResourceFolder(QUORVALE_BUNDLE_RESOURCES);
  plug->OpenWindow(nullptr);
  auto* graphics = static_cast<iplug::igraphics::IGraphicsLinux*>(plug->GetUI());
  if (!graphics->GetBackgroundControl() ||
      !static_cast<const iplug::igraphics::IBitmapControl*>(graphics->GetBackgroundControl())
           ->GetBitmap()
           .IsValid())
    throw RenderError("the editor's resources were not found (looked in " +
                      std::string(QUORVALE_BUNDLE_RESOURCES) +
                      ", ~/Music/Quorvale/Resources and the current folder)");

  ApplyPresetAndSettings(start, SettingRoute::kFromHost);
  if (audio) ProcessFile(*plug, *audio);
  plug->OnTimer();

  graphics->Resize(graphics->Width(), graphics->Height(), options.scale);
  if (!graphics->WriteFramePNG(options.output)) throw RenderError("cannot write \"" + options.output + "\"");
  std::printf("Wrote \"%s\": %d x %d pixels, scale %g\n", options.output.c_str(), graphics->WindowWidth(),
              graphics->WindowHeight(), static_cast<double>(options.scale));
  plug->CloseWindow();
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  return RunTool("quorvale-snapshot", SnapshotUsageText(), &Run, argc, argv);
}
