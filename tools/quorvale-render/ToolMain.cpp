#include "ToolMain.h"

#include <cstdio>

#include "RenderError.h"

int RunTool(const char* toolName, const char* usage, int (*run)(int argc, char** argv), int argc, char** argv)
{
  try
  {
    return run(argc, argv);
  }
  catch (const UsageError& error)
  {
    std::fprintf(stderr, "%s: %s\n\n%s", toolName, error.what(), usage);
    return 2;
  }
  catch (const RenderError& error)
  {
    std::fprintf(stderr, "%s: error: %s\n", toolName, error.what());
    return 1;
  }
}
