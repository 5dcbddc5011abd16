// Renders a sound file through the plug-in the way a host does: create, initialise, apply the preset and
// settings as a user would, reset at the file's sample rate, activate, process in blocks.
#include <cstdio>
#include <memory>

#include "Options.h"
#include "OutputFile.h"
#include "ParameterText.h"
#include "Render.h"
#include "RenderError.h"
#include "SameFile.h"
#include "SoundFiles.h"
#include "StartingPoint.h"
#include "ToolMain.h"

namespace
{
// Notices go to stderr with the tool's name, so stdout stays free for whatever ReportStream picks.
void Notice(const std::string& text)
{
  std::fprintf(stderr, "quorvale-render: %s\n", text.c_str());
}

// A side chain at another sample rate is refused. A mono or short side chain is only noted, and
// rendering goes on.
std::unique_ptr<SoundFileReader> OpenSideChain(const std::string& path, const SoundFileReader& input)
{
  auto sideChain = std::make_unique<SoundFileReader>(path);
  if (sideChain->SampleRate() != input.SampleRate())
    throw RenderError("the side chain \"" + path + "\" runs at " + std::to_string(sideChain->SampleRate()) +
                      " Hz and the input at " + std::to_string(input.SampleRate()) +
                      " Hz; give a side chain at the input's rate");
  if (sideChain->Channels() == 1)
    Notice("the side chain \"" + path + "\" is mono: it feeds both side-chain channels");
  if (sideChain->Frames() < input.Frames())
    Notice("the side chain \"" + path + "\" is shorter than the input: padded with silence");
  return sideChain;
}

// Lists only parameters whose value differs from their default; if none do, it says so. Latency is
// shown in samples and in milliseconds at the input's rate, e.g. 480 samples at 48000 Hz gives
// 10.00 ms.
void PrintReport(std::FILE* stream, const Quorvale& plug, const RenderOptions& options,
                 const SoundFileReader& input, const RenderReport& report)
{
  const double rate = input.SampleRate();
  std::fprintf(stream, "Rendered \"%s\" to \"%s\": %lld frames at %d Hz, blocks of %d, 32-bit float WAV\n",
               options.input.c_str(), options.output.c_str(), static_cast<long long>(report.outputFrames),
               input.SampleRate(), options.blockSize);
  std::string settings;
  for (int i = 0; i < plug.NParams(); ++i)
  {
    const iplug::IParam* param = plug.GetParam(i);
    if (param->Value() != param->GetDefault())
      settings += (settings.empty() ? "" : ", ") + DescribeSetting(i, param->Value());
  }
  std::fprintf(stream, "Settings: %s\n", settings.empty() ? "all at their defaults" : settings.c_str());
  std::fprintf(stream, "Latency: %d samples (%.2f ms), %s\n", report.latency, 1000.0 * report.latency / rate,
               options.raw ? "kept in the output (--raw)" : "removed, tail flushed");
  std::fprintf(stream,
               "Meters after the last block: band min gain L %.4f  M %.4f  H %.4f, correlation %+.4f\n",
               report.lastBandMinGain[0], report.lastBandMinGain[1], report.lastBandMinGain[2],
               report.lastCorrelation);
  std::fprintf(stream, "Lowest band gain over the render: L %.4f  M %.4f  H %.4f\n", report.lowestBandGain[0],
               report.lowestBandGain[1], report.lowestBandGain[2]);
}

// Rendering reads the source while the output is written: writing over it would destroy the recording.
void RefuseOutputOverSource(const RenderOptions& options)
{
  if (IsSameFile(options.output, options.input))
    throw RenderError("the output \"" + options.output + "\" is the input file \"" + options.input +
                      "\"; give another OUTPUT, so the recording is kept");
  if (options.sideChain && IsSameFile(options.output, *options.sideChain))
    throw RenderError("the output \"" + options.output + "\" is the side-chain file \"" + *options.sideChain +
                      "\"; give another OUTPUT, so the recording is kept");
}

// The order matters: every refusal (usage, output over a source, output path, preset, settings)
// comes before the output file is created, so a refused run leaves nothing behind.
int Run(int argc, char** argv)
{
  const RenderOptions options = ParseOptions(argc, argv);

  // Everything that can be refused is checked before the output file is created.
  RefuseOutputOverSource(options);
  CheckOutputPath(options.output);
  // The preset and settings are read and checked here, before any sound file is opened.
  const StartingPoint start = CreatePlugin("quorvale-render", options.preset, options.settings);
  Quorvale* const plug = start.plug.get();

  SoundFileReader input(options.input);
  // Only a notice: a mono input is still rendered.
  if (input.Channels() == 1) Notice("\"" + options.input + "\" is mono: duplicated to both channels");
  const std::unique_ptr<SoundFileReader> sideChain =
      options.sideChain ? OpenSideChain(*options.sideChain, input) : nullptr;

  // Settings go in as a user's edits from the editor, after the preset, in command-line order.
  ApplyPresetAndSettings(start, SettingRoute::kFromEditor);
  // These two notices cover the two mismatches between the ExtSC parameter and --sidechain.
  // Neither one stops the render.
  if (plug->GetParam(kExtSC)->Value() != 0.0 && !sideChain)
    Notice("\"ExtSC\" is on without --sidechain: the limiters follow the input itself");
  if (plug->GetParam(kExtSC)->Value() == 0.0 && sideChain)
    Notice("the side chain \"" + *options.sideChain +
           "\" is not used while \"ExtSC\" is \"Normal\"; --set \"ExtSC=External SC\" uses it");

  // The rate comes from the input file. SetupProcessing runs before SetActive, as a host resets
  // before it activates.
  plug->SetupProcessing(input.SampleRate(), options.blockSize);
  plug->SetActive(true);
  plug->SetSideChainConnected(sideChain != nullptr);

  std::FILE* const reportStream = ReportStream(options.output);
  // The writer is created only after every check has passed and both inputs are open.
  SoundFileWriter output(options.output, input.SampleRate(), input.Frames());
  const RenderReport report =
      RenderFile(*plug, input, sideChain.get(), output, options.blockSize, options.raw);
  // Commit runs only after RenderFile returns. A throw while rendering skips it and also skips the
  // report.
  output.Commit();
  PrintReport(reportStream, *plug, options, input, report);
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  // Run does the work. RunTool turns its exceptions into the exit status.
  return RunTool("quorvale-render", UsageText(), &Run, argc, argv);
}
