/*
 * Converts each parameter between its own unit, a normalised 0..1 position and display text. The
 * Init calls fix range, step, flags and shape, and every conversion reads them. Constrain snaps
 * and clamps, the shape maps, and ToNormalized and FromNormalized chain the two in opposite
 * orders. Text comes back through StringToValue: exact item text first, then a number read by
 * ReadNumber, then the numbered-item rule and the hertz suffix.
 */
#include "IParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace iplug
{

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * (param.GetMax() - param.GetMin());
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  return (value - param.GetMin()) / (param.GetMax() - param.GetMin());
}

// Both bounds need the same sign and must not be zero. With min 20, max 20000 and normalised 0.5,
// the value is 20 * 1000^0.5, about 632.5.
double IParam::ShapeExp::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() * std::pow(param.GetMax() / param.GetMin(), normalized);
}

double IParam::ShapeExp::ValueToNormalized(double value, const IParam& param) const
{
  return std::log(value / param.GetMin()) / std::log(param.GetMax() / param.GetMin());
}

namespace
{
// Decimals needed to show a multiple of the step: none for 1, one for 0.1, two for 0.01.
int PrecisionOfStep(double step)
{
  // Multiplies by ten until the step is whole, at most six times. 0.25 becomes 2.5 and then 25,
  // giving precision 2; a zero step gives 0.
  int precision = 0;
  double scaled = std::fabs(step);
  while (precision < 6 && scaled > 0.0 && std::fabs(scaled - std::round(scaled)) > 1e-6 * scaled)
  {
    scaled *= 10.0;
    ++precision;
  }
  return precision;
}
} // namespace

IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::InitCommon(EParamType type, const char* name, double defaultVal, double minVal, double maxVal,
                        double step, const char* label, int flags, const char* group, const Shape& shape,
                        EParamUnit unit)
{
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  // A maximum below the minimum collapses the range onto the minimum instead of reversing it.
  mMax = std::max(maxVal, minVal);
  mStep = step;
  mFlags = flags;
  mUnit = unit;
  // Range, step and flags are stored before this, because Init receives the parameter and
  // Constrain below reads those fields.
  mShape = shape.Clone();
  mShape->Init(*this);
  mDisplayPrecision = PrecisionOfStep(step);
  mDefault = Constrain(defaultVal);
  mValue.store(mDefault, std::memory_order_release);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  mDisplayFunc = displayFunc;
  mDisplayTexts.clear();
  InitCommon(kTypeDouble, name, defaultVal, minVal, maxVal, step, label, flags, group, shape, unit);
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, int flags,
                      const char* group, std::initializer_list<const char*> listItems)
{
  mDisplayFunc = nullptr;
  mDisplayTexts.clear();
  for (const char* item : listItems)
    if (static_cast<int>(mDisplayTexts.size()) < nEnums) mDisplayTexts.emplace_back(item ? item : "");
  mDisplayTexts.resize(static_cast<size_t>(std::max(nEnums, 0)));
  // The stepped flag is forced on and the shape is linear; an nEnums of zero or less gives the
  // range 0..0.
  InitCommon(kTypeEnum, name, defaultVal, 0.0, static_cast<double>(std::max(nEnums - 1, 0)), 1.0, label,
             flags | kFlagStepped, group, ShapeLinear(), kUnitCustom);
}

double IParam::Constrain(double value) const
{
  // A value that is no number (a corrupt state, a broken host) has no place in the range: the default.
  if (std::isnan(value)) return mDefault;
  // Steps count from zero, not from the minimum: with step 0.5, 1.3 becomes round(2.6) * 0.5 = 1.5
  // before the clamp.
  if (GetStepped() && mStep != 0.0) value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

double IParam::ToNormalized(double value) const
{
  return std::clamp(mShape->ValueToNormalized(Constrain(value), *this), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  return Constrain(mShape->NormalizedToValue(normalized, *this));
}

double IParam::LimitNormalized(double normalized) const
{
  // A NaN goes through FromNormalized, whose Constrain replaces NaN with the default. A stepped
  // value snaps: with three items, 0.4 gives value 0.8, rounds to 1 and returns 0.5.
  if (std::isnan(normalized) || GetStepped()) return ToNormalized(FromNormalized(normalized));
  return std::clamp(normalized, 0.0, 1.0);
}

const char* IParam::GetDisplayText(int index) const
{
  // An out-of-range index gives an empty string, never a null pointer.
  if (index < 0 || index >= NDisplayTexts()) return "";
  return mDisplayTexts[static_cast<size_t>(index)].c_str();
}

void IParam::GetDisplay(double value, WDL_String& display) const
{
  if (mDisplayFunc)
  {
    mDisplayFunc(value, display);
    return;
  }
  if (mType == kTypeEnum)
  {
    display.Set(GetDisplayText(static_cast<int>(std::lround(value))));
    return;
  }
  // The precision comes from the step, so with a step of 0.25 the value 1.5 shows as "1.50".
  display.SetFormatted(64, "%.*f", mDisplayPrecision, value);
}

void IParam::GetDisplayWithLabel(WDL_String& display) const
{
  GetDisplay(display);
  if (!mLabel.empty())
  {
    display.Append(" ");
    display.Append(mLabel.c_str());
  }
}

namespace
{
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

char Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/** Whether text starts with word, ignoring case, and nothing but blanks follow it. */
bool IsWordAtEnd(std::string_view text, std::string_view word)
{
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[i]) != Lower(word[i])) return false;
  for (size_t i = word.size(); i < text.size(); ++i)
    if (!IsBlank(text[i])) return false;
  return true;
}

/** Reads a decimal number, in the C locale whatever the host's: an optional sign, digits with an optional
 * fraction and exponent. A comma between digits is a decimal comma ("0,7"), except where it may group
 * thousands ("1,000"), which is no number. rest receives the text after the number. */
double ReadNumber(std::string_view text, std::string_view& rest)
{
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;
  // The sign is consumed here and applied again at the end, because from_chars takes no leading
  // plus.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t start = i;
  // Digits first: no "inf", "nan" or hexadecimal.
  const bool fractionFirst = i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]);
  if (i >= text.size() || (!IsDigit(text[i]) && !fractionFirst)) return kNoNumber;

  // The copy lets a decimal comma become a point without touching text. It keeps its length, so
  // offsets in digits match offsets from start in text.
  std::string digits(text.substr(start));
  size_t intEnd = 0;
  while (intEnd < digits.size() && IsDigit(digits[intEnd]))
    ++intEnd;
  if (intEnd > 0 && intEnd + 1 < digits.size() && digits[intEnd] == ',' && IsDigit(digits[intEnd + 1]))
  {
    size_t fractionEnd = intEnd + 1;
    while (fractionEnd < digits.size() && IsDigit(digits[fractionEnd]))
      ++fractionEnd;
    // A possible thousands group has exactly three digits after the comma and one to three digits
    // before it, other than "0". So "1,000" is no number, "0,500" reads 0.5 and "1234,567" reads
    // 1234.567.
    const bool mayGroup = fractionEnd - intEnd - 1 == 3 && digits.compare(0, intEnd, "0") != 0 && intEnd <= 3;
    if (mayGroup) return kNoNumber;
    digits[intEnd] = '.';
  }

  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const size_t used = static_cast<size_t>(end - digits.data());
  // On this error from_chars leaves value unchanged but still reports where the number ends. The
  // exponent's sign then decides: "1e-400" reads 0 and "1e400" reads infinity.
  if (error == std::errc::result_out_of_range)
  {
    // Beyond a double: an exponent below zero makes it nothing, above zero more than any range.
    const std::string_view number(digits.data(), used);
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  else if (error != std::errc())
    return kNoNumber;
  rest = text.substr(start + used);
  return negative ? -value : value;
}

/** A parameter in hertz takes "k" or "kHz" after its number for thousands. */
bool IsInHertz(const IParam& param)
{
  return param.Unit() == IParam::kUnitFrequency || IsWordAtEnd(param.GetLabel(), "Hz");
}
} // namespace

double IParam::StringToValue(const char* text) const
{
  if (!text) return kNoNumber;
  // Exact item text is tried before any number, so an item whose text is "10" gives its index, not
  // 10.
  for (int i = 0; i < NDisplayTexts(); ++i)
    if (mDisplayTexts[static_cast<size_t>(i)] == text) return static_cast<double>(i);
  std::string_view rest;
  double value = ReadNumber(text, rest);
  if (std::isnan(value)) return value;
  // In a numbered list a number names an item; a number that begins no item gives no number, not a
  // position.
  if (const std::optional<int> item = NumberedItem(value)) return *item < 0 ? kNoNumber : *item;
  while (!rest.empty() && IsBlank(rest.front()))
    rest.remove_prefix(1);
  // The suffix, in any case, must be all that follows apart from blanks: "1.5 kHz" gives 1500. Any
  // other trailing text, such as " dB", is ignored.
  if (IsInHertz(*this) && (IsWordAtEnd(rest, "k") || IsWordAtEnd(rest, "kHz"))) value *= 1000.0;
  return value;
}

std::optional<int> IParam::NumberedItem(double number) const
{
  // A parameter set up by InitDouble has no texts, so it never counts as numbered.
  if (mDisplayTexts.empty()) return std::nullopt;
  int item = -1;
  for (int i = 0; i < NDisplayTexts(); ++i)
  {
    const std::string& text = mDisplayTexts[static_cast<size_t>(i)];
    int leading = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), leading);
    // A single item that does not start with an integer makes the whole list unnumbered.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    // When several items begin with the same number, the last one wins. For "3-Bands | 2-Bands |
    // 1-Band", typing 1 gives index 2 and typing 4 gives -1.
    if (static_cast<double>(leading) == number) item = i;
  }
  return item;
}

} // namespace iplug
