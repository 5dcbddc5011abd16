#include "IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
  mMax = std::max(maxVal, minVal);
  mStep = step;
  mFlags = flags;
  mUnit = unit;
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
  InitCommon(kTypeEnum, name, defaultVal, 0.0, static_cast<double>(std::max(nEnums - 1, 0)), 1.0, label,
             flags | kFlagStepped, group, ShapeLinear(), kUnitCustom);
}

double IParam::Constrain(double value) const
{
  // A value that is no number (a corrupt state, a broken host) has no place in the range: the default.
  if (std::isnan(value)) return mDefault;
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
  if (std::isnan(normalized) || GetStepped()) return ToNormalized(FromNormalized(normalized));
  return std::clamp(normalized, 0.0, 1.0);
}

const char* IParam::GetDisplayText(int index) const
{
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

double IParam::StringToValue(const char* text) const
{
  if (!text) return 0.0;
  for (int i = 0; i < NDisplayTexts(); ++i)
    if (mDisplayTexts[static_cast<size_t>(i)] == text) return static_cast<double>(i);
  return std::strtod(text, nullptr);
}

} // namespace iplug
