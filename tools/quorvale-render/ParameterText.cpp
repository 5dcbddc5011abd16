/*
 * Reads the text of --set and --preset against kParamDefinitions and the plug-in's presets, and
 * writes values back as text for the report. Names match exactly first, then ignoring case and
 * spaces; each failure throws RenderError whose message lists what would be taken. ParseSetting
 * splits at the first '=', finds the parameter, then reads the value as an item of an enumerated
 * parameter or a number within a continuous one's range.
 */
#include "ParameterText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "IPluginBase.h"
#include "Parameters.h"
#include "RenderError.h"

namespace
{
std::string Trim(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  // Blank or empty text trims to the empty string.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Case and spaces do not matter: "2-bands", ":1" and "hz" are taken.
std::string Folded(const std::string& text)
{
  std::string folded;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// A whole number from 0 to count - 1, and nothing else.
std::optional<int> IndexIn(const std::string& text, int count)
{
  int index = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The end check refuses trailing text and from_chars refuses '+' and blanks, so text such as
  // "1x", " 1" or "+1" is no index.
  if (error == std::errc() && end == text.data() + text.size() && index >= 0 && index < count) return index;
  return std::nullopt;
}

// The first of count names that matches exactly or, failing that, ignoring case and spaces; -1 if none.
template <typename NameOf> int FindByName(int count, NameOf nameOf, const std::string& wanted)
{
  // The exact pass covers all names before the folded one, so an exact match wins over an earlier
  // name that matches only when folded.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < count; ++i)
    {
      const std::string candidate = nameOf(i);
      if (pass == 0 ? candidate == wanted : Folded(candidate) == Folded(wanted)) return i;
    }
  return -1;
}

std::string FormatNumber(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string ItemList(const ParamDefinition& def)
{
  std::string list;
  for (int i = 0; i < def.nItems; ++i)
    list += (i ? ", \"" : "\"") + std::string(def.items[static_cast<size_t>(i)]) + "\"";
  return list;
}

// A ratio reads "4:1"; other units follow the number after a space.
std::string WithUnit(const ParamDefinition& def, double value)
{
  // An empty label gives the bare number; with the label ":1", 4 reads "4:1", and with "%", 150
  // reads "150 %".
  if (!*def.label) return FormatNumber(value);
  if (def.label[0] == ':') return FormatNumber(value) + ":" + Trim(def.label + 1);
  return FormatNumber(value) + " " + def.label;
}

std::string RangeText(const ParamDefinition& def)
{
  // A ratio carries its unit on both ends ("1:1 to 10:1"), any other unit only on the maximum ("0
  // to 200 %").
  if (def.label[0] == ':') return WithUnit(def, def.minValue) + " to " + WithUnit(def, def.maxValue);
  return FormatNumber(def.minValue) + " to " + WithUnit(def, def.maxValue);
}

int FindParameter(const std::string& name)
{
  const int idx = FindByName(
      kNumParams, [](int i) { return kParamDefinitions[static_cast<size_t>(i)].name; }, name);
  if (idx >= 0) return idx;
  std::string names;
  for (const auto& def : kParamDefinitions)
    names += (names.empty() ? "" : ", ") + std::string(def.name);
  throw RenderError("unknown parameter \"" + name + "\"; the parameters are: " + names);
}

// The number an item begins with ("1-Band": 1), if it begins with one.
std::optional<int> LeadingNumber(const char* item)
{
  int number = -1;
  const char* const end = item + std::char_traits<char>::length(item);
  const auto [next, error] = std::from_chars(item, end, number);
  // from_chars stops at the first non-digit, so "2-Bands" gives 2, while "Out", with no digit at
  // its start, gives none.
  if (error != std::errc() || next == item) return std::nullopt;
  return number;
}

// A list whose items all begin with a number ("3-Bands | 2-Bands | 1-Band"): there a typed number means the
// item that begins with it, since reading it as a position would give another item.
bool IsNumberedList(const ParamDefinition& def)
{
  for (int i = 0; i < def.nItems; ++i)
    if (!LeadingNumber(def.items[static_cast<size_t>(i)])) return false;
  return true;
}

double ParseEnumerated(const ParamDefinition& def, const std::string& text)
{
  // Item texts are tried first, exactly and then folded, so "2-bands" is found without any number
  // reading.
  const int item = FindByName(
      def.nItems, [&](int i) { return def.items[static_cast<size_t>(i)]; }, text);
  if (item >= 0) return item;
  // Only when every item begins with a number is a typed number read as that number; in other
  // lists it is a place from 0, so with two items "1" is the second and "2" is refused.
  const bool numbered = IsNumberedList(def);
  if (numbered)
  {
    // Any whole number from 0 up is read and matched against each item's leading number: in
    // "3-Bands | 2-Bands | 1-Band", "1" is item 2, while "0" matches none and reaches the error.
    if (const auto number = IndexIn(text, std::numeric_limits<int>::max()))
      for (int i = 0; i < def.nItems; ++i)
        if (LeadingNumber(def.items[static_cast<size_t>(i)]) == number) return i;
  }
  else if (const auto index = IndexIn(text, def.nItems))
    return *index;
  throw RenderError("\"" + text + "\" is not a setting of " + def.name + "; its settings are " +
                    ItemList(def) +
                    (numbered ? " (or the number an item begins with)"
                              : " (or 0 to " + std::to_string(def.nItems - 1) + ")"));
}

double ParseContinuous(const ParamDefinition& def, const std::string& text)
{
  char* end = nullptr;
  // strtod skips leading blanks and stops where the number ends; the rest, folded, must be empty
  // or the folded label, so "150%" and "150 %" pass for "%", and "4:1" for ":1".
  const double value = std::strtod(text.c_str(), &end);
  const std::string unit = Folded(end);
  if (end == text.c_str() || (!unit.empty() && unit != Folded(def.label)))
    throw RenderError("\"" + text + "\" is not a value of " + def.name + "; give a number from " +
                      RangeText(def));
  // Written as a negated range test so that NaN, which strtod reads from "nan", is refused too.
  if (!(value >= def.minValue && value <= def.maxValue))
    throw RenderError(std::string(def.name) + "=" + text + " is out of range: " + RangeText(def));
  return value;
}
} // namespace

ParameterSetting ParseSetting(const std::string& text)
{
  // The first '=' splits name from value, and each side is trimmed of spaces and tabs.
  const auto equals = text.find('=');
  if (equals == std::string::npos) throw RenderError("--set takes \"NAME=VALUE\", not \"" + text + "\"");
  const int idx = FindParameter(Trim(text.substr(0, equals)));
  const ParamDefinition& def = kParamDefinitions[static_cast<size_t>(idx)];
  const std::string valueText = Trim(text.substr(equals + 1));
  return {idx, def.IsEnum() ? ParseEnumerated(def, valueText) : ParseContinuous(def, valueText)};
}

int FindPreset(const iplug::IPluginBase& plugin, const std::string& nameOrIndex)
{
  const int idx = FindByName(
      plugin.NPresets(), [&](int i) { return plugin.GetPresetName(i); }, nameOrIndex);
  if (idx >= 0) return idx;
  // A number picks a preset by its place only when no preset name matches the text.
  if (const auto index = IndexIn(Trim(nameOrIndex), plugin.NPresets())) return *index;
  std::string names;
  for (int i = 0; i < plugin.NPresets(); ++i)
    names += (i ? ", " : "") + std::to_string(i) + " \"" + plugin.GetPresetName(i) + "\"";
  throw RenderError("unknown preset \"" + nameOrIndex + "\"; the factory presets are: " + names);
}

std::string DescribeSetting(int paramIdx, double value)
{
  const ParamDefinition& def = kParamDefinitions[static_cast<size_t>(paramIdx)];
  // The value is an item index; lround turns it into one, so 1.0 names item 1.
  if (def.IsEnum()) return std::string(def.name) + "=" + def.items[static_cast<size_t>(std::lround(value))];
  return std::string(def.name) + "=" + WithUnit(def, value);
}
