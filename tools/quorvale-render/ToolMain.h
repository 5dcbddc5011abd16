#pragma once

/** Runs a command-line tool's body and turns its errors into messages and exit codes: a UsageError prints
 * the message and the usage and gives 2, any other RenderError prints the message and gives 1. */
int RunTool(const char* toolName, const char* usage, int (*run)(int argc, char** argv), int argc,
            char** argv);
