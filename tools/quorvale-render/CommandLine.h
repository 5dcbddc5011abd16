#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/** The value of the option at hand: the next argument; throws UsageError when there is none. */
using OptionValue = std::function<std::string()>;

/** Takes an option the tool knows, reading its value when it has one; false for one it does not know. */
using OptionTaker = std::function<bool(std::string_view option, const OptionValue& value)>;

/** Thrown where "-h" or "--help" stands: the tool shows its usage and does nothing else. */
struct HelpRequest
{
};

/** Walks the command line in order and returns the positional arguments: "-h" or "--help" throws
 * HelpRequest, "-" and anything not starting with '-' is positional, any other option goes to takeOption
 * (none when it is empty). Throws UsageError for an option nobody knows. */
std::vector<std::string> ReadArguments(int argc, char** argv, const OptionTaker& takeOption = {});

/** Throws UsageError unless there is exactly one positional argument for each of the names, naming the
 * first one missing or the first one too many. */
void ExpectPositional(const std::vector<std::string>& positional, std::initializer_list<const char*> names);
