// UTF-8 encoding of code points, for the text that window layers and the value field hand around.
#pragma once

#include <cstddef>
#include <string>

namespace iplug::igraphics
{

/** What stands for a code point that has no UTF-8 form: U+FFFD, the replacement character. */
constexpr char32_t kReplacementCharacter = 0xFFFD;

/** Whether c is a code point of its own: not above U+10FFFF and not half of a UTF-16 surrogate pair. */
constexpr bool IsScalarValue(char32_t c)
{
  return c < 0xD800 || (c > 0xDFFF && c < 0x110000);
}

/** Bytes that code point c takes in UTF-8 (as U+FFFD when it has no form of its own). */
inline size_t UTF8Length(char32_t c)
{
  if (!IsScalarValue(c)) return 3;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

/** Appends code point c to out in UTF-8; a surrogate half or a value beyond U+10FFFF as U+FFFD. */
inline void AppendUTF8(std::string& out, char32_t c)
{
  if (!IsScalarValue(c)) c = kReplacementCharacter;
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

/** Decodes the UTF-8 sequence at the start of text into c and returns its length, or 0 when it is malformed
 * (a stray byte, a cut sequence, an overlong form, a surrogate, a value beyond U+10FFFF). text is not at its
 * terminating zero. */
inline size_t DecodeUTF8(const char* text, char32_t& c)
{
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = p[0];
  const size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 0;
  if (n <= 1)
  {
    c = lead;
    return n;
  }
  char32_t value = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i)
  {
    if ((p[i] & 0xC0) != 0x80) return 0; // also stops at the terminating zero
    value = value << 6 | (p[i] & 0x3F);
  }
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[n] || !IsScalarValue(value)) return 0;
  c = value;
  return n;
}

/** Whether the zero-terminated text is well-formed UTF-8. */
inline bool IsWellFormedUTF8(const char* text)
{
  char32_t c = 0;
  for (size_t n = 0; *text; text += n)
    if ((n = DecodeUTF8(text, c)) == 0) return false;
  return true;
}

/** The text with each malformed byte replaced by U+FFFD. */
inline std::string WellFormedUTF8(const char* text)
{
  std::string out;
  char32_t c = 0;
  while (*text)
  {
    const size_t n = DecodeUTF8(text, c);
    if (n == 0)
    {
      AppendUTF8(out, kReplacementCharacter);
      ++text;
      continue;
    }
    out.append(text, n);
    text += n;
  }
  return out;
}

} // namespace iplug::igraphics
