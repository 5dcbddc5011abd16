#include "CommandLine.h"

#include "RenderError.h"

Arguments ReadArguments(int argc, char** argv, const OptionTaker& takeOption)
{
  Arguments arguments;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    const OptionValue value = [&]() -> std::string
    {
      if (i + 1 >= argc) throw UsageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help")
      arguments.help = true;
    else if (arg.size() > 1 && arg[0] == '-')
    {
      if (!takeOption(arg, value)) throw UsageError("unknown option " + std::string(arg));
    }
    else
      arguments.positional.emplace_back(arg);
  }
  return arguments;
}
