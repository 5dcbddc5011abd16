#pragma once

#include <optional>
#include <string>
#include <vector>

struct SnapshotOptions
{
  std::string output;
  float scale = 1.f;
  std::optional<std::string> preset;
  std::vector<std::string> settings; // "NAME=VALUE", in the order given
  std::optional<std::string> audio;
  bool force = false; // replace an existing file that is not a PNG picture
};

/** Throws HelpRequest for -h/--help, UsageError for anything it cannot take. */
SnapshotOptions ParseSnapshotOptions(int argc, char** argv);

const char* SnapshotUsageText();
