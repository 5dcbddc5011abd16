#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WDL_String.h"

namespace iplug
{

/** One plug-in parameter: definition, shape and the current value in its own unit.
 * The value is read and written from any thread, so it is held atomically. */
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagMeta = 0x10,
  };

  enum EParamUnit
  {
    kUnitPercentage,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitSamples,
    kUnitDB,
    kUnitLinearGain,
    kUnitPan,
    kUnitPhase,
    kUnitDegrees,
    kUnitMeters,
    kUnitRate,
    kUnitRatio,
    kUnitFrequency,
    kUnitOctaves,
    kUnitCents,
    kUnitAbsCents,
    kUnitSemitones,
    kUnitMIDINote,
    kUnitMIDICtrlNum,
    kUnitBPM,
    kUnitBeats,
    kUnitCustom
  };
  static_assert(kUnitFrequency == 12 && kUnitCustom == 21);

  /** Mapping between a value and its normalised position 0..1. */
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual void Init(const IParam&) {}
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  /** normalised = (value - min) / (max - min) */
  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  /** value = min * (max / min)^normalised, so normalised = ln(value / min) / ln(max / min) */
  struct ShapeExp : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeExp>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  using DisplayFunc = void (*)(double value, WDL_String& display);

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);

  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label, int flags, const char* group,
                std::initializer_list<const char*> listItems);

  // Value access; any thread.
  double Value() const { return mValue.load(std::memory_order_acquire); }
  double GetNormalized() const { return ToNormalized(Value()); }
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_release); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }

  /** Rounds to the step when stepped (half away from zero), then clamps to the range. */
  double Constrain(double value) const;
  /** Constrains, maps through the shape, and clamps to 0..1. */
  double ToNormalized(double value) const;
  /** Maps through the shape, then constrains. */
  double FromNormalized(double normalized) const;
  /** A normalised value as the parameter takes it, without the round trip through its shape where it has
   * no steps: limited to 0..1, on its step when stepped, and its default for no number. */
  double LimitNormalized(double normalized) const;

  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetCanAutomate() const { return !(mFlags & kFlagCannotAutomate); }
  bool GetStepped() const { return mFlags & kFlagStepped; }
  bool GetMeta() const { return mFlags & kFlagMeta; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayText(int index) const;
  const Shape& GetShape() const { return *mShape; }

  /** Text of a value: the item text of an enumerated parameter, else the number at display precision. */
  void GetDisplay(double value, WDL_String& display) const;
  void GetDisplay(WDL_String& display) const { GetDisplay(Value(), display); }
  /** GetDisplay followed by a space and the label, when there is a label. */
  void GetDisplayWithLabel(WDL_String& display) const;
  /** Parses item text (enumerated) or a number, with "k" or "kHz" after it for thousands of hertz; the
   * result is not constrained. NaN when the text holds no number. */
  double StringToValue(const char* text) const;
  /** In a list whose item texts all begin with numbers ("3-Bands | 2-Bands | 1-Band"), a typed number names
   * the item that begins with it, as reading it as a position would give another item: that item's index,
   * or -1 where no item begins with number. Nothing for any other parameter, where a number is a position. */
  std::optional<int> NumberedItem(double number) const;

private:
  void InitCommon(EParamType type, const char* name, double defaultVal, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group, const Shape& shape,
                  EParamUnit unit);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  int mFlags = 0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  std::atomic<double> mValue{0.0};
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  std::vector<std::string> mDisplayTexts;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc = nullptr;
};

} // namespace iplug
