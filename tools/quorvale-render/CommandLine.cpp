/*
 * Splits a command line into positional arguments and options, and checks the positional count a
 * tool wants. An option's value is read only when the taker calls value(), which consumes the next
 * argument, so flags such as --raw take none.
 */
#include "CommandLine.h"

#include "RenderError.h"

std::vector<std::string> ReadArguments(int argc, char** argv, const OptionTaker& takeOption)
{
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    const OptionValue value = [&]() -> std::string
    {
      if (i + 1 >= argc) throw UsageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help")
      throw HelpRequest{};
    else if (arg.size() > 1 && arg[0] == '-')
    {
      if (!takeOption || !takeOption(arg, value)) throw UsageError("unknown option " + std::string(arg));
    }
    else
      positional.emplace_back(arg);
  }
  return positional;
}

void ExpectPositional(const std::vector<std::string>& positional, std::initializer_list<const char*> names)
{
  if (positional.size() < names.size())
    throw UsageError(std::string("missing ") + names.begin()[positional.size()]);
  if (positional.size() > names.size())
    throw UsageError("unexpected argument \"" + positional[names.size()] + "\"");
}
