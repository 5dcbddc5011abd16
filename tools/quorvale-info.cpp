// Prints the parameters and factory presets the plug-in exposes to hosts.
#include <cstdio>
#include <memory>

#include "CommandLine.h"
#include "Quorvale.h"
#include "ToolMain.h"

namespace
{
constexpr const char* kUsage = R"(usage: quorvale-info

Prints the parameters and factory presets that Quorvale shows to hosts.

options:
  -h, --help            this text
)";

int Run(int argc, char** argv)
{
  // No options and no positional arguments are taken: any option but -h or --help, or any
  // positional, throws UsageError before the plug-in is made.
  ExpectPositional(ReadArguments(argc, argv), {});
  std::unique_ptr<iplug::Plugin> plugin(iplug::MakePlug(iplug::InstanceInfo{}));
  const iplug::Config& config = plugin->GetConfig();
  // vendorVersion holds the major number from bit 16 up, then a byte each for minor and patch:
  // 0x010203 prints as 1.2.3.
  std::printf("%s by %s, version %d.%d.%d, channel I/O \"%s\"\n\n", config.pluginName, config.mfrName,
              config.vendorVersion >> 16, (config.vendorVersion >> 8) & 0xFF, config.vendorVersion & 0xFF,
              config.channelIOStr);

  std::printf("%-3s %-12s %-28s %-10s %s\n", "#", "Name", "Range", "Default", "Host");
  for (int i = 0; i < plugin->NParams(); ++i)
  {
    const iplug::IParam* param = plugin->GetParam(i);
    char range[64];
    // An enumerated parameter shows its item texts joined by " | ", any other its minimum, maximum
    // and unit; snprintf cuts either to 63 characters.
    if (param->Type() == iplug::IParam::kTypeEnum)
    {
      WDL_String items;
      for (int item = 0; item < param->NDisplayTexts(); ++item)
      {
        if (item) items.Append(" | ");
        items.Append(param->GetDisplayText(item));
      }
      std::snprintf(range, sizeof range, "%s", items.Get());
    }
    else
      std::snprintf(range, sizeof range, "%g to %g %s", param->GetMin(), param->GetMax(), param->GetLabel());
    WDL_String display;
    // The Default column is the parameter's value as text with its label; nothing has set it since
    // the plug-in was made.
    param->GetDisplayWithLabel(display);
    std::printf("%-3d %-12s %-28s %-10s %s\n", i, param->GetName(), range, display.Get(),
                param->GetCanAutomate() ? "automatable" : "fixed");
  }

  std::printf("\nFactory presets:\n");
  for (int i = 0; i < plugin->NPresets(); ++i)
    std::printf("  %d %s\n", i, plugin->GetPresetName(i));
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  return RunTool("quorvale-info", kUsage, &Run, argc, argv);
}
