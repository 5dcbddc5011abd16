#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "IParam.h"
#include "WDL_String.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace iplug
{

/** Identifiers of the parameters that the VST 3 wrapper adds to the plug-in's own (0 .. NParams-1). */
enum EVST3ParamIDs
{
  kBypassParam = 65536,
  kPresetParam = 65537
};

namespace vst3detail
{
inline void CopyToString128(Steinberg::Vst::String128 dst, const char* src)
{
  Steinberg::UString(dst, 128).fromAscii(src ? src : "");
}
} // namespace vst3detail

/** How a VST 3 host sees one of the plug-in's parameters: identifier = index, title = name, units = label,
 * precision = display precision, step count 0 (continuous) or items - 1 (enumerated), default = normalised
 * default, automatable unless flagged otherwise, a list when enumerated, in the root unit. Conversions and
 * texts come from the plug-in's IParam. */
class IPlugVST3Parameter : public Steinberg::Vst::Parameter
{
public:
  IPlugVST3Parameter(IParam* param, Steinberg::Vst::ParamID tag, Steinberg::Vst::UnitID unitID)
      : mParam(param)
  {
    vst3detail::CopyToString128(info.title, param->GetName());
    vst3detail::CopyToString128(info.shortTitle, "");
    vst3detail::CopyToString128(info.units, param->GetLabel());
    precision = param->GetDisplayPrecision();
    const bool enumerated = param->Type() == IParam::kTypeEnum;
    info.stepCount = enumerated ? static_cast<Steinberg::int32>(std::lround(param->GetRange())) : 0;
    info.defaultNormalizedValue = valueNormalized = param->GetDefault(true);
    Steinberg::int32 flags = 0;
    if (param->GetCanAutomate()) flags |= Steinberg::Vst::ParameterInfo::kCanAutomate;
    if (enumerated) flags |= Steinberg::Vst::ParameterInfo::kIsList;
    info.flags = flags;
    info.id = tag;
    info.unitId = unitID;
  }

  void toString(Steinberg::Vst::ParamValue valueNormalized,
                Steinberg::Vst::String128 string) const SMTG_OVERRIDE
  {
    WDL_String display;
    mParam->GetDisplay(mParam->FromNormalized(valueNormalized), display);
    vst3detail::CopyToString128(string, display.Get());
  }

  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const SMTG_OVERRIDE
  {
    char text[128];
    Steinberg::UString(const_cast<Steinberg::Vst::TChar*>(string), 128).toAscii(text, 128);
    const double value = mParam->StringToValue(text);
    if (std::isnan(value)) return false;
    valueNormalized = mParam->ToNormalized(value);
    return true;
  }

  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const SMTG_OVERRIDE
  {
    return mParam->FromNormalized(valueNormalized);
  }

  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const SMTG_OVERRIDE
  {
    return mParam->ToNormalized(plainValue);
  }

  OBJ_METHODS(IPlugVST3Parameter, Parameter)

private:
  IParam* mParam;
};

/** "Preset": the program-change parameter (identifier 65537), step count presets - 1, plain value =
 * round(normalised x steps), normalised = plain / steps, default 0, flag program change, empty units. Its
 * display text is the preset's name, as hosts show a program change in their automation lanes. */
class IPlugVST3PresetParameter : public Steinberg::Vst::Parameter
{
public:
  explicit IPlugVST3PresetParameter(std::vector<std::string> presetNames)
      : Parameter(STR16("Preset"), kPresetParam, STR16(""), 0.0,
                  static_cast<Steinberg::int32>(presetNames.size()) - 1,
                  Steinberg::Vst::ParameterInfo::kIsProgramChange, Steinberg::Vst::kRootUnitId),
        mPresetNames(std::move(presetNames))
  {
  }

  void toString(Steinberg::Vst::ParamValue valueNormalized,
                Steinberg::Vst::String128 string) const SMTG_OVERRIDE
  {
    const double index = toPlain(valueNormalized);
    const bool named = index >= 0.0 && index < static_cast<double>(mPresetNames.size());
    vst3detail::CopyToString128(string, named ? mPresetNames[static_cast<size_t>(index)].c_str() : "");
  }

  /** A preset's name, or a normalised value limited to 0..1; false for any other text. */
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const SMTG_OVERRIDE
  {
    char text[128];
    Steinberg::UString(const_cast<Steinberg::Vst::TChar*>(string), 128).toAscii(text, 128);
    const std::string_view name(text);
    for (size_t i = 0; i < mPresetNames.size(); ++i)
    {
      if (mPresetNames[i] == name)
      {
        valueNormalized = toNormalized(static_cast<double>(i));
        return true;
      }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc() || end != name.data() + name.size() || !std::isfinite(value)) return false;
    valueNormalized = std::clamp(value, 0.0, 1.0);
    return true;
  }

  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const SMTG_OVERRIDE
  {
    return std::round(valueNormalized * info.stepCount);
  }

  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const SMTG_OVERRIDE
  {
    return info.stepCount > 0 ? plainValue / info.stepCount : 0.0;
  }

  OBJ_METHODS(IPlugVST3PresetParameter, Parameter)

private:
  std::vector<std::string> mPresetNames;
};

/** "Bypass": the host bypass (identifier 65536), a list "off", "on", default "off", automatable. */
class IPlugVST3BypassParameter : public Steinberg::Vst::StringListParameter
{
public:
  IPlugVST3BypassParameter()
      : StringListParameter(STR16("Bypass"), kBypassParam, nullptr,
                            Steinberg::Vst::ParameterInfo::kCanAutomate |
                                Steinberg::Vst::ParameterInfo::kIsBypass |
                                Steinberg::Vst::ParameterInfo::kIsList)
  {
    appendString(STR16("off"));
    appendString(STR16("on"));
  }

  OBJ_METHODS(IPlugVST3BypassParameter, StringListParameter)
};

} // namespace iplug
