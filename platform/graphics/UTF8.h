// UTF-8 encoding of code points, for the text that window layers and the value field hand around.
#pragma once

#include <cstddef>
#include <string>

namespace iplug::igraphics
{

/** Bytes that code point c takes in UTF-8. */
inline size_t UTF8Length(char32_t c)
{
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

/** Appends code point c to out in UTF-8. */
inline void AppendUTF8(std::string& out, char32_t c)
{
  const size_t n = UTF8Length(c);
  if (n == 1)
  {
    out += static_cast<char>(c);
    return;
  }
  constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[n] | (c >> (6 * (n - 1))));
  for (size_t i = n - 1; i-- > 0;)
    out += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
}

} // namespace iplug::igraphics
