#pragma once

#include <stdexcept>

/** A failure the user can fix; the message says what and how. */
class RenderError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

/** A command line that cannot be understood; the usage follows the message. */
class UsageError : public RenderError
{
public:
  using RenderError::RenderError;
};
