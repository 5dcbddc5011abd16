#pragma once

/** Runs a command-line tool's body and turns the way it ends into output and an exit code: a HelpRequest
 * prints the usage to stdout and gives 0, a UsageError one line naming the fault and gives 2, any other
 * RenderError prints the message and gives 1. */
int RunTool(const char* toolName, const char* usage, int (*run)(int argc, char** argv), int argc,
            char** argv);
