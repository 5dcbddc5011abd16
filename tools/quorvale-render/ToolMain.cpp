/*
 * Turns the way a tool's body ends into output and an exit code; exception types other than these
 * three pass through uncaught.
 */
#include "ToolMain.h"

#include <cstdio>

#include "CommandLine.h"
#include "RenderError.h"

int RunTool(const char* toolName, const char* usage, int (*run)(int argc, char** argv), int argc, char** argv)
{
  try
  {
    return run(argc, argv);
  }
  catch (const HelpRequest&)
  {
    std::fputs(usage, stdout);
    return 0;
  }
  catch (const UsageError& error)
  {
    // UsageError is caught before RenderError, so a usage fault gets status 2 even if it is also a
    // RenderError.
    std::fprintf(stderr, "%s: %s (see %s --help)\n", toolName, error.what(), toolName);
    return 2;
  }
  catch (const RenderError& error)
  {
    std::fprintf(stderr, "%s: error: %s\n", toolName, error.what());
    return 1;
  }
}
