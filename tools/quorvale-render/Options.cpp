/*
 * Builds RenderOptions from the render tool's command line and holds its usage text. ParseOptions
 * gives ReadArguments a taker for the render options, then requires exactly INPUT and OUTPUT.
 * Preset and --set texts are stored as typed; only --block is checked here.
 */
#include "Options.h"

#include <charconv>
#include <string_view>

#include "CommandLine.h"
#include "RenderError.h"

namespace
{
int ParseBlockSize(std::string_view text)
{
  int value = 0;
  // from_chars takes no '+' and no blanks, and end must reach the text's end, so "512k" and " 512"
  // fail; a number too large for int sets error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 1 << 16 is 65536, the largest block the usage text names.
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
  const auto takeOption = [&](std::string_view option, const OptionValue& value)
  {
    // value() takes the next argument whatever it is, so "--preset --raw" uses "--raw" as the
    // preset name; an option not listed returns false, and ReadArguments throws UsageError naming
    // it.
    if (option == "--raw")
      options.raw = true;
    else if (option == "--sidechain")
      options.sideChain = value();
    else if (option == "--preset")
      options.preset = value();
    else if (option == "--set")
      options.settings.push_back(value());
    else if (option == "--block")
      options.blockSize = ParseBlockSize(value());
    else
      return false;
    return true;
  };
  // ReadArguments calls takeOption in command-line order, so each --set lands in settings in the
  // order typed, and a repeated --block or --preset keeps the last value.
  const std::vector<std::string> positional = ReadArguments(argc, argv, takeOption);
  ExpectPositional(positional, {"INPUT", "OUTPUT"});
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
                        without the unit ("150", "150%"), or an item text ("#Bands=2-Bands"). Where
                        a list's items begin with numbers, a number names the item that begins with it
                        ("#Bands=1" is "1-Band"); in other lists it is the item's place, from 0
                        ("Bass Mono=1" is "Out")
  --sidechain FILE      feed FILE to the side-chain input (connected); used with "ExtSC=External SC"
  --block N             samples per block, 1 to 65536 (default 512)
  --raw                 keep the plug-in's latency: one output sample per input sample, as produced.
                        By default the latency is removed and the tail flushed, so OUTPUT lines up
                        with INPUT
  -h, --help            this text
)";
}
