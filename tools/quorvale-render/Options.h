#pragma once

#include <optional>
#include <string>
#include <vector>

struct RenderOptions
{
  std::string input;
  std::string output;
  std::optional<std::string> sideChain;
  std::optional<std::string> preset;
  std::vector<std::string> settings; // "NAME=VALUE", in the order given
  int blockSize = 512;
  bool raw = false;
};

/** Throws HelpRequest for -h/--help, UsageError for anything it cannot take. */
RenderOptions ParseOptions(int argc, char** argv);

const char* UsageText();
