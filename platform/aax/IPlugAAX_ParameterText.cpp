/*
 * Converts between parameter values and the short texts that an AAX host shows or that a user
 * types. ValueTextOfLength fits the display text and its unit into a character bound, dropping the
 * unit first. A plain decimal that ReadDecimalText accepts is then shortened by rounding its digit
 * strings through ShortNumberText and Rounded; any other text is cut by CutText. ValueOfText
 * matches the item texts exactly, then reads a number with an optional trailing unit and maps it
 * to an item through NumberedItem.
 */
#include "IPlugAAX_ParameterText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "WDL_String.h"

namespace iplug
{

namespace
{
bool IsSpace(char c)
{
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

/** A plain decimal number as the display writes it: a sign, the integer digits and those after the point. */
struct DecimalText
{
  std::string sign;
  std::string whole;
  std::string fraction;
};

// Accepts only an optional sign, one or more digits and, after a point, one or more digits, with
// nothing else: "-12.50" is read, "1e3", ".5" and "5." are not.
std::optional<DecimalText> ReadDecimalText(const std::string& text)
{
  DecimalText number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.sign = text[i++];
  const size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  number.whole = text.substr(wholeStart, i - wholeStart);
  if (number.whole.empty()) return std::nullopt;
  if (i < text.size() && text[i] == '.')
  {
    const size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    number.fraction = text.substr(fractionStart, i - fractionStart);
    if (number.fraction.empty()) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return number;
}

/** number with `decimals` digits after the point (at most those it has), rounded half away from zero on its
 * decimal digits, so that no second rounding of a binary value creeps in. */
std::string Rounded(const DecimalText& number, size_t decimals)
{
  // Rounds the digits as one string: keep counts the whole digits plus the kept decimals, and the
  // first dropped digit decides. 9.96 to one decimal: digits 996, keep 2, the 6 rounds up, both 9s
  // carry to 0 and a 1 is inserted, giving 100, then "10.0".
  std::string digits = number.whole + number.fraction;
  const size_t keep = number.whole.size() + std::min(decimals, number.fraction.size());
  const bool up = keep < digits.size() && digits[keep] >= '5';
  digits.resize(keep);
  if (up)
  {
    size_t k = keep;
    for (; k > 0 && digits[k - 1] == '9'; --k)
      digits[k - 1] = '0';
    if (k > 0)
      ++digits[k - 1];
    else
      digits.insert(digits.begin(), '1');
  }
  // The kept decimals stay at the end, so a carry into a new leading digit lengthens only the
  // whole part.
  const size_t wholeSize = digits.size() - (keep - number.whole.size());
  std::string text = number.sign + digits.substr(0, wholeSize);
  if (wholeSize < digits.size()) text += "." + digits.substr(wholeSize);
  return text;
}

/** The most precise rounding of number that fits in bound characters, or nothing. */
std::optional<std::string> ShortNumberText(const DecimalText& number, size_t bound)
{
  // The post-decrement starts one decimal below the full count, which the caller already found too
  // long, and goes down to zero.
  for (size_t decimals = number.fraction.size(); decimals-- > 0;)
    if (std::string text = Rounded(number, decimals); text.size() <= bound) return text;
  const std::string integer = Rounded(number, 0);
  if (integer.size() <= bound) return integer;
  // In thousands, only where the integer has four digits or more.
  if (integer.size() - number.sign.size() < 4) return std::nullopt;
  // The last three whole digits move into the fraction: 3712.4 becomes 3 and 7124, tried from 4
  // decimals down to 0 with "k". With bound 4 that gives "3.7k".
  const size_t thousandsAt = number.whole.size() - std::min<size_t>(3, number.whole.size());
  DecimalText thousands{number.sign, number.whole.substr(0, thousandsAt),
                        number.whole.substr(thousandsAt) + number.fraction};
  // Rounding can reach four digits from three: for 999.6 the whole 999 moves into the fraction and
  // "0" stands before the point, giving 0.9996k, 1.000k, 1.00k, 1.0k or 1k.
  if (thousands.whole.empty()) thousands.whole = "0";
  for (size_t decimals = thousands.fraction.size() + 1; decimals-- > 0;)
    if (std::string text = Rounded(thousands, decimals) + "k"; text.size() <= bound) return text;
  return std::nullopt;
}

bool EqualIgnoringCase(const char* a, size_t aLength, const std::string& b)
{
  if (aLength != b.size()) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
} // namespace

std::string CutText(const std::string& text, int maxLength)
{
  // A negative maxLength counts as zero, giving an empty text.
  const size_t bound = static_cast<size_t>(std::max(maxLength, 0));
  if (text.size() <= bound) return text;
  std::string cut = text.substr(0, bound);
  // Trailing spaces and points are dropped: "Hall. Large" cut to 5 gives "Hall".
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '.'))
    cut.pop_back();
  return cut;
}

std::optional<std::string> ValueTextOfLength(const IParam& param, double value, int maxLength)
{
  const size_t bound = static_cast<size_t>(std::max(maxLength, 0));
  WDL_String display;
  param.GetDisplay(value, display);
  std::string text = display.Get();
  const std::string label = param.GetLabel();
  // The unit goes in only together with its space inside the bound: "250 ms" needs 6.
  if (!label.empty() && text.size() + 1 + label.size() <= bound) return text + " " + label;
  if (text.size() <= bound) return text;
  // A cut number would show another value ("4000" cut to "400").
  if (const std::optional<DecimalText> number = ReadDecimalText(text)) return ShortNumberText(*number, bound);
  return CutText(text, maxLength);
}

std::optional<double> ValueOfText(const IParam& param, const char* text)
{
  if (!text) return std::nullopt;
  // Item texts are matched first and exactly, case included; a match gives the item's position.
  for (int i = 0; i < param.NDisplayTexts(); ++i)
    if (std::strcmp(param.GetDisplayText(i), text) == 0) return static_cast<double>(i);

  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Text with no number, or with an infinite or NaN value, is rejected.
  if (end == text || !std::isfinite(value)) return std::nullopt;
  while (IsSpace(*end))
    ++end;
  size_t restLength = std::strlen(end);
  while (restLength > 0 && IsSpace(end[restLength - 1]))
    --restLength;
  // Whatever follows the number, with spaces trimmed, must be empty or the unit in any case: "250
  // MS" with unit ms gives 250.
  if (restLength != 0 && !EqualIgnoringCase(end, restLength, param.GetLabel())) return std::nullopt;
  if (const std::optional<int> item = param.NumberedItem(value))
  {
    // A negative item rejects the text; any other item replaces the number with its position.
    if (*item < 0) return std::nullopt;
    return static_cast<double>(*item);
  }
  return value;
}

} // namespace iplug
