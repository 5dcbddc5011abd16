#include "SnapshotOptions.h"

#include <charconv>
#include <string_view>

#include "RenderError.h"

namespace
{
// The editor's own scale limits: the corner handle cannot go further either.
constexpr float kMinScale = 0.67f;
constexpr float kMaxScale = 1.5f;

float ParseScale(std::string_view text)
{
  float value = 0.f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !(value >= kMinScale && value <= kMaxScale))
    throw UsageError("--scale takes a number from 0.67 to 1.5, not \"" + std::string(text) + "\"");
  return value;
}
} // namespace

SnapshotOptions ParseSnapshotOptions(int argc, char** argv)
{
  SnapshotOptions options;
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
    else if (arg == "--scale")
      options.scale = ParseScale(value());
    else if (arg == "--preset")
      options.preset = value();
    else if (arg == "--set")
      options.settings.push_back(value());
    else if (arg == "--audio")
      options.audio = value();
    else if (arg.size() > 1 && arg[0] == '-')
      throw UsageError("unknown option " + std::string(arg));
    else
      positional.emplace_back(arg);
  }
  if (options.help) return options;
  if (positional.size() != 1) throw UsageError("expected one OUTPUT.png");
  options.output = positional[0];
  return options;
}

const char* SnapshotUsageText()
{
  return R"(usage: quorvale-snapshot [options] OUTPUT.png

Opens Quorvale's editor offscreen as a host would and writes it as a PNG of 1010*S x 440*S pixels.

options:
  --scale S             the editor's scale, 0.67 to 1.5 (default 1)
  --preset NAME|INDEX   start from a factory preset (name or number)
  --set "NAME=VALUE"    set a parameter as the host would, after the preset; repeatable. NAME as the
                        host sees it ("L-Width", "#Bands", ...); VALUE in the parameter's unit or an item
                        text ("#Bands=2-Bands")
  --audio FILE          render FILE (stereo or mono, any format libsndfile reads) through the plug-in;
                        the meters show its last block
  -h, --help            this text
)";
}
