#include "Options.h"

#include <charconv>
#include <string_view>

#include "RenderError.h"

namespace
{
int ParseBlockSize(std::string_view text)
{
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  constexpr int kMaxBlock = 1 << 16;
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxBlock)
    throw UsageError("--block takes a whole number of samples from 1 to " + std::to_string(kMaxBlock) +
                     ", not \"" + std::string(text) + "\"");
  return value;
}
} // namespace

RenderOptions ParseOptions(int argc, char** argv)
{
  RenderOptions options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> std::string
    {
      if (i + 1 >= argc) throw UsageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help")
      options.help = true;
    else if (arg == "--raw")
      options.raw = true;
    else if (arg == "--sidechain")
      options.sideChain = value();
    else if (arg == "--preset")
      options.preset = value();
    else if (arg == "--set")
      options.settings.push_back(value());
    else if (arg == "--block")
      options.blockSize = ParseBlockSize(value());
    else if (arg.size() > 1 && arg[0] == '-')
      throw UsageError("unknown option " + std::string(arg));
    else
      positional.emplace_back(arg);
  }
  if (options.help) return options;
  if (positional.size() != 2) throw UsageError("expected an INPUT and an OUTPUT file");
  options.input = positional[0];
  options.output = positional[1];
  return options;
}

const char* UsageText()
{
  return R"(usage: quorvale-render [options] INPUT OUTPUT

Renders INPUT (any file libsndfile reads, stereo or mono) through Quorvale, as a host would, and writes
OUTPUT as a 32-bit float WAV file at the input's sample rate.

options:
  --preset NAME|INDEX   start from a factory preset (name or number)
  --set "NAME=VALUE"    set a parameter, after the preset; repeatable. NAME as the host sees it
                        ("L-Width", "#Bands", ...); VALUE a number in the parameter's unit, with or
                        without the unit ("150", "150%"), or an item text ("#Bands=2-Bands")
  --sidechain FILE      feed FILE to the side-chain input (connected); used with "ExtSC=External SC"
  --block N             samples per block, 1 to 65536 (default 512)
  --raw                 keep the plug-in's latency: one output sample per input sample, as produced.
                        By default the latency is removed and the tail flushed, so OUTPUT lines up
                        with INPUT
  -h, --help            this text
)";
}
