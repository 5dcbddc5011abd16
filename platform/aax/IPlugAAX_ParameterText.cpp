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
  const size_t bound = static_cast<size_t>(std::max(maxLength, 0));
  if (text.size() <= bound) return text;
  std::string cut = text.substr(0, bound);
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '.'))
    cut.pop_back();
  return cut;
}

std::string ValueTextOfLength(const IParam& param, double value, int maxLength)
{
  WDL_String display;
  param.GetDisplay(value, display);
  std::string text = display.Get();
  const std::string label = param.GetLabel();
  if (!label.empty() && text.size() + 1 + label.size() <= static_cast<size_t>(std::max(maxLength, 0)))
    text += " " + label;
  return CutText(text, maxLength);
}

std::optional<double> ValueOfText(const IParam& param, const char* text)
{
  if (!text) return std::nullopt;
  for (int i = 0; i < param.NDisplayTexts(); ++i)
    if (std::strcmp(param.GetDisplayText(i), text) == 0) return static_cast<double>(i);

  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || !std::isfinite(value)) return std::nullopt;
  while (IsSpace(*end))
    ++end;
  size_t restLength = std::strlen(end);
  while (restLength > 0 && IsSpace(end[restLength - 1]))
    --restLength;
  if (restLength != 0 && !EqualIgnoringCase(end, restLength, param.GetLabel())) return std::nullopt;
  return value;
}

} // namespace iplug
