#pragma once

#include <string>

/** Whether both paths name one existing file (same device and inode), through links and relative paths. */
bool IsSameFile(const std::string& a, const std::string& b);
