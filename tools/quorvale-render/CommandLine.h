#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/** The value of the option at hand: the next argument; throws UsageError when there is none. */
using OptionValue = std::function<std::string()>;

/** Takes an option the tool knows, reading its value when it has one; false for one it does not know. */
using OptionTaker = std::function<bool(std::string_view option, const OptionValue& value)>;

struct Arguments
{
  std::vector<std::string> positional; // in the order given
  bool help = false;
};

/** Walks the command line in order: "-h" or "--help" asks for help, "-" and anything not starting with '-'
 * is positional, any other option goes to takeOption. Throws UsageError for an option nobody knows. */
Arguments ReadArguments(int argc, char** argv, const OptionTaker& takeOption);
