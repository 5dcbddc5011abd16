/*
 * Reads the snapshot tool's command line into SnapshotOptions and holds its usage text.
 * ReadArguments walks the arguments and passes each option to takeOption. Options takeOption does
 * not know are left to ReadArguments. ExpectPositional then requires exactly the one OUTPUT.png
 * name. The --scale value is range-checked here, so a bad scale is a usage error.
 */
#include "SnapshotOptions.h"

#include <charconv>
#include <string_view>

#include "CommandLine.h"
#include "RenderError.h"

namespace
{
// The editor's own scale limits: the corner handle cannot go further either.
constexpr float kMinScale = 0.67f;
constexpr float kMaxScale = 1.5f;

// The whole text must be a number: "1.5x" stops early and is refused. The range test is written
// negated so that a NaN, which fails every comparison, is refused too.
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
  // Returns false for options it does not know, leaving them to ReadArguments. It calls value()
  // only for options that take an argument, so --force consumes nothing after it.
  const auto takeOption = [&](std::string_view option, const OptionValue& value)
  {
    if (option == "--scale")
      options.scale = ParseScale(value());
    else if (option == "--preset")
      options.preset = value();
    else if (option == "--set")
      options.settings.push_back(value());
    else if (option == "--audio")
      options.audio = value();
    else if (option == "--force")
      options.force = true;
    else
      return false;
    return true;
  };
  // After ExpectPositional, positional holds one entry, so taking the first one cannot run past
  // the end.
  const std::vector<std::string> positional = ReadArguments(argc, argv, takeOption);
  ExpectPositional(positional, {"OUTPUT.png"});
  options.output = positional[0];
  return options;
}

// Each line of this text should match what ParseSnapshotOptions and the tool do; the tests check
// that it starts with "usage: quorvale-snapshot".
const char* SnapshotUsageText()
{
  return R"(usage: quorvale-snapshot [options] OUTPUT.png

Opens Quorvale's editor offscreen as a host would and writes it as a PNG of 1010*S x 440*S pixels. An
existing OUTPUT is replaced only once the picture is complete, and only when it is a PNG picture (or with
--force); it may not be the --audio file.

options:
  --scale S             the editor's scale, 0.67 to 1.5 (default 1)
  --preset NAME|INDEX   start from a factory preset (name or number)
  --set "NAME=VALUE"    set a parameter as the host would, after the preset; repeatable. NAME as the
                        host sees it ("L-Width", "#Bands", ...); VALUE in the parameter's unit or an item
                        text ("#Bands=2-Bands"). Where a list's items begin with numbers, a number
                        names the item that begins with it ("#Bands=1" is "1-Band"); in other lists it
                        is the item's place, from 0 ("Bass Mono=1" is "Out")
  --audio FILE          render FILE (stereo or mono, any format libsndfile reads) through the plug-in;
                        the meters show its last block
  --force               replace OUTPUT even when it exists and is not a PNG picture
  -h, --help            this text
)";
}
