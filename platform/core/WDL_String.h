/*
 * Keeps display text in a std::string; a null pointer given to the constructor, Set or Append
 * counts as empty text.
 */
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

/** Growable text buffer used for display strings. */
class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* text) : mText(text ? text : "") {}

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  void Set(const char* text) { mText = text ? text : ""; }
  void Append(const char* text) { mText += text ? text : ""; }

  void SetFormatted(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)))
  {
    /* Cuts output to maxLength characters: with maxLength 3, "%d" and 12345, vsnprintf reports 5
       and the text becomes "123"; a negative result leaves it empty. */
    mText.assign(static_cast<size_t>(maxLength) + 1, '\0');
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(mText.data(), mText.size(), format, args);
    va_end(args);
    mText.resize(
        written < 0 ? 0 : std::min<size_t>(static_cast<size_t>(written), static_cast<size_t>(maxLength)));
  }

private:
  std::string mText;
};
