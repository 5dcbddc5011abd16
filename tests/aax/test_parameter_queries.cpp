// What an AAX host reads of the parameters besides names and values: steps, automation, defaults, display
// texts bounded to a length, typed texts, shortened names, and the errors for what it should not ask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IPlugAAX.h"
#include "Quorvale.h"
#include "RecordingHost.h"

namespace
{
using iplug::AAX_CIPlugParameters;
using iplug::IPlugAAX;

// Ends the instance through its own Release, as a host does, rather than deleting it.
struct EffectDeleter
{
  void operator()(AAX_IEffectParameters* effect) const { effect->Release(); }
};
using EffectPtr = std::unique_ptr<AAX_IEffectParameters, EffectDeleter>;

// The wrapper's own identifier for the host bypass parameter, which is listed before every plug-in
// parameter.
constexpr const char* kBypassID = IPlugAAX::kMasterBypassID;

class AAXParameterQueries : public testing::Test
{
protected:
  // The controller stands in for the host at 44100 Hz. Until Initialize hands it over, the
  // instance has no parameters to answer for, as the last test shows.
  AAXParameterQueries() : controller(44100.f), effect(AAX_CIPlugParameters::Create())
  {
    EXPECT_EQ(effect->Initialize(&controller), AAX_SUCCESS);
  }

  /** Every host parameter's identifier, in the host's order. */
  std::vector<std::string> IDs() const
  {
    // Asks for the count, then for each index in turn, so the result is in the order the host
    // sees.
    int32_t count = 0;
    EXPECT_EQ(effect->GetNumberOfParameters(&count), AAX_SUCCESS);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < count; ++i)
    {
      // 32 bytes is room for every identifier here; a failed call leaves the buffer unset and the
      // expectation reports it.
      char id[32];
      EXPECT_EQ(effect->GetParameterIDFromIndex(i, id, sizeof id), AAX_SUCCESS);
      ids.emplace_back(id);
    }
    return ids;
  }

  std::string Text(const std::string& id, double normalized, int32_t maxLength = 64) const
  {
    // The 128-byte buffer is well above the default maximum of 64, so the length asked, not the
    // buffer, bounds the text.
    char text[128];
    EXPECT_EQ(effect->GetParameterValueString(id.c_str(), normalized, maxLength, text, sizeof text),
              AAX_SUCCESS)
        << id << " " << normalized;
    return text;
  }

  double FromText(const std::string& id, const char* text) const
  {
    // Starts at -1, outside 0..1, so an answer that was never written cannot pass as a value.
    double normalized = -1.0;
    EXPECT_EQ(effect->GetParameterValueFromString(id.c_str(), text, &normalized), AAX_SUCCESS)
        << id << " '" << text << "'";
    return normalized;
  }

  aaxtest::RecordingController controller;
  EffectPtr effect;
};

TEST_F(AAXParameterQueries, StepsAutomationAndDefaults)
{
  // Defaults of the logarithmic frequency parameters, with normalized = log(f/min) / log(max/min).
  // For example, 300 Hz in 80..4000 gives ln 3.75 / ln 50 ≈ 0.338, 3000 Hz in 160..8000 gives ≈
  // 0.749, and 90 Hz in 20..325 gives ≈ 0.540.
  const double lmxover = std::log(300.0 / 80.0) / std::log(4000.0 / 80.0);
  const double mhxover = std::log(3000.0 / 160.0) / std::log(8000.0 / 160.0);
  const double bassMono = std::log(90.0 / 20.0) / std::log(325.0 / 20.0);
  // One row per host parameter, in the host's order, so the table also checks the order of
  // identifiers.
  const struct
  {
    const char* id;
    int32_t steps; // values of a stepped parameter, 0 for a continuous one
    bool automatable;
    double defaultNormalized;
  } rows[] = {
      {kBypassID, 2, true, 0.0}, {"1", 3, false, 0.0},  {"2", 3, false, 0.0},      {"3", 0, true, lmxover},
      {"4", 0, true, mhxover},   {"5", 0, true, 0.5},   {"6", 0, true, 0.5},       {"7", 0, true, 0.5},
      {"8", 2, true, 0.0},       {"9", 2, true, 0.0},   {"10", 2, true, 0.0},      {"11", 2, true, 0.0},
      {"12", 2, true, 0.0},      {"13", 2, true, 0.0},  {"14", 0, true, 0.5},      {"15", 0, true, 0.5},
      {"16", 0, true, 0.5},      {"17", 0, true, 1.0},  {"18", 0, true, 1.0},      {"19", 0, true, 1.0},
      {"20", 0, true, 0.4},      {"21", 0, true, 0.4},  {"22", 0, true, 0.4},      {"23", 2, true, 0.0},
      {"24", 2, true, 0.0},      {"25", 2, true, 0.0},  {"26", 0, true, 0.5},      {"27", 0, true, 0.5},
      {"28", 0, true, 0.5},      {"29", 2, true, 0.0},  {"30", 0, true, bassMono}, {"31", 2, true, 0.0},
      {"32", 2, true, 0.0},      {"33", 2, false, 0.0}, {"34", 2, false, 0.0},     {"35", 2, true, 0.0},
      {"36", 2, true, 0.0},      {"37", 0, true, 0.5},
  };

  const std::vector<std::string> ids = IDs();
  ASSERT_EQ(ids.size(), std::size(rows));
  for (size_t i = 0; i < ids.size(); ++i)
  {
    const auto& row = rows[i];
    ASSERT_EQ(ids[i], row.id);
    int32_t steps = -1;
    // Values no answer can give (7 is neither true nor false), so an output that was not written
    // fails.
    AAX_CBoolean automatable = 7;
    double defaultNormalized = -1.0;
    ASSERT_EQ(effect->GetParameterNumberOfSteps(row.id, &steps), AAX_SUCCESS);
    ASSERT_EQ(effect->GetParameterIsAutomatable(row.id, &automatable), AAX_SUCCESS);
    ASSERT_EQ(effect->GetParameterDefaultNormalizedValue(row.id, &defaultNormalized), AAX_SUCCESS);
    EXPECT_EQ(steps, row.steps) << row.id;
    EXPECT_EQ(automatable, row.automatable ? 1 : 0) << row.id;
    // A tolerance of 1e-15 demands the same formula as the one used by the parameter, not a
    // rounded constant.
    EXPECT_NEAR(defaultNormalized, row.defaultNormalized, 1e-15) << row.id;
  }
}

TEST_F(AAXParameterQueries, ValueTextsAreTheDisplayTextsWithTheirUnits)
{
  // Full texts are the display text followed by its unit. Bypass at 0.49 still reads "bypass", and
  // items are named by their text ("1.0" on parameter "1" is "1-Band").
  const struct
  {
    const char* id;
    double normalized;
    const char* text;
  } cases[] = {
      {kBypassID, 0.0, "bypass"}, {kBypassID, 0.49, "bypass"}, {kBypassID, 1.0, "on"},  {"1", 0.5, "2-Bands"},
      {"1", 1.0, "1-Band"},       {"3", 0.0, "80 Hz"},         {"3", 1.0, "4000 Hz"},   {"5", 0.5, "100 %"},
      {"14", 0.25, "0.25"},       {"17", 1.0, "10.00 : 1"},    {"20", 0.0, "-10.0 dB"}, {"29", 1.0, "Bypass"},
      {"30", 0.0, "20 Hz"},       {"34", 1.0, "External SC"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(c.id, c.normalized), c.text) << c.id << " " << c.normalized;
}

TEST_F(AAXParameterQueries, TextsAreBoundedToTheLengthAsked)
{
  // maxLength is what the host allows and capacity is the buffer it gives; the text must respect
  // both.
  const struct
  {
    const char* id;
    double normalized;
    int32_t maxLength;
    int32_t capacity;
    const char* text;
  } cases[] = {
      {"3", 1.0, 7, 32, "4000 Hz"},   {"3", 1.0, 6, 32, "4000"}, // the unit goes first
      {"20", 0.0, 4, 32, "-10"},                                 // and no point is left hanging
      {"17", 1.0, 6, 32, "10.00"},    {"34", 1.0, 8, 32, "External"},
      {"34", 1.0, 32, 5, "Exte"}, // the buffer bounds it too
      {kBypassID, 0.0, 3, 32, "byp"},
  };
  for (const auto& c : cases)
  {
    char text[40];
    // Filling the buffer with '#' before each call makes any write at or past `capacity` visible.
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(effect->GetParameterValueString(c.id, c.normalized, c.maxLength, text, c.capacity),
              AAX_SUCCESS);
    // When the full text is too long the unit is dropped first. A trailing point is not left
    // either: "-10.0" at four characters becomes "-10", not "-10.".
    EXPECT_STREQ(text, c.text) << c.id << " max " << c.maxLength;
    // The terminator has to fall inside the buffer, so the byte at index capacity must still be
    // '#'.
    EXPECT_EQ(text[c.capacity], '#') << "written past the buffer";
  }

  // Every name of every parameter, at every length a host may ask.
  for (const std::string& id : IDs())
    for (int32_t length = 1; length <= 12; ++length)
    {
      char name[64];
      ASSERT_EQ(effect->GetParameterNameOfLength(id.c_str(), length, name, sizeof name), AAX_SUCCESS);
      EXPECT_LE(std::strlen(name), static_cast<size_t>(length)) << id << " " << name;
    }

  // Shortened names keep whole words where they fit ("Master Bypass" at 6 gives "Master").
  const struct
  {
    const char* id;
    int32_t length;
    const char* name;
  } names[] = {
      {kBypassID, 32, "Master Bypass"}, {kBypassID, 6, "Master"}, {"10", 8, "H-Width"}, {"3", 4, "LMXo"}};
  for (const auto& n : names)
  {
    char name[32];
    ASSERT_EQ(effect->GetParameterNameOfLength(n.id, n.length, name, sizeof name), AAX_SUCCESS);
    EXPECT_STREQ(name, n.name);
  }
}

/** The number a short text shows: a number, "k" for thousands, nothing else. Its value and half a unit of its
 * last digit. */
struct ShownNumber
{
  // The number the text shows, with a trailing "k" multiplied out to thousands.
  double value;
  // Half of one unit in the last digit shown, so any true value within this distance rounds to the
  // text.
  double halfUnit;
};

// Reads a leading number with strtod, then accepts only a bare "k" or nothing after it. For "0.76"
// there are two digits after the point, so halfUnit = 0.005. For "4k" the value is 4000 and
// halfUnit is 500. Texts such as "4000 Hz" or "1-Band" give nullopt.
std::optional<ShownNumber> ReadShortNumber(const std::string& text)
{
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod leaves end at the start when no number begins the text.
  if (end == text.c_str()) return std::nullopt;
  const size_t point = text.find('.');
  const size_t numberEnd = static_cast<size_t>(end - text.c_str());
  // numberEnd - point - 1 counts the digits after the point; without a point the half unit is 0.5.
  double halfUnit =
      0.5 * std::pow(10.0, -static_cast<double>(point == std::string::npos ? 0 : numberEnd - point - 1));
  if (std::string(end) == "k")
  {
    value *= 1000.0;
    halfUnit *= 1000.0;
  }
  else if (*end != '\0')
    return std::nullopt;
  return ShownNumber{value, halfUnit};
}

TEST_F(AAXParameterQueries, ShortTextsShowTheValueOrNothing)
{
  // Reaches the plug-in's own parameters through the effect. A null result would mean Create built
  // some other type.
  iplug::IPlugAAX* plug = dynamic_cast<Quorvale*>(effect.get());
  ASSERT_NE(plug, nullptr);
  const auto normalizedOf = [&](int paramIdx, double value)
  { return plug->GetParam(paramIdx)->ToNormalized(value); };
  // A null entry expects a refusal with the buffer left untouched.
  constexpr const char* kNone = nullptr; // no text fits
  const struct
  {
    const char* id;
    double normalized;
    std::vector<const char*> texts; // at lengths 1, 2, ...
  } cases[] = {
      {"3", 1.0, {kNone, "4k", "4k", "4000", "4000", "4000", "4000 Hz"}},
      {"4", 1.0, {kNone, "8k", "8k", "8000"}},
      {"4", normalizedOf(kMHXover, 3658.0), {kNone, "4k", "4k", "3658", "3658", "3658", "3658 Hz"}},
      {"4", normalizedOf(kMHXover, 3450.0), {kNone, "3k", "3k", "3450"}}, // 3.45k rounds to 3k
      {"20", 0.0, {kNone, kNone, "-10", "-10", "-10.0", "-10.0", "-10.0", "-10.0 dB"}},
      {"20", 1.0, {kNone, "15", "15", "15.0", "15.0", "15.0", "15.0 dB"}},
      {"17", 1.0, {kNone, "10", "10", "10.0", "10.00", "10.00", "10.00", "10.00", "10.00 : 1"}},
      {"17", normalizedOf(kLRatio, 9.96), {kNone, "10", "10", "9.96"}}, // rounding carries into the tens
      {"14", 0.76, {"1", "1", "0.8", "0.76"}},
      {"14", 0.25, {"0", "0", "0.3", "0.25"}}, // half away from zero
      {"5", 1.0, {kNone, kNone, "200", "200", "200 %"}},
      {"26", 0.0, {kNone, "-3", "-3", "-3.0", "-3.0", "-3.0", "-3.0 dB"}},
      {"30", 1.0, {kNone, kNone, "325", "325", "325", "325 Hz"}},
  };
  for (const auto& c : cases)
    for (size_t i = 0; i < c.texts.size(); ++i)
    {
      // Entry i is the text expected at length i + 1.
      const int32_t length = static_cast<int32_t>(i + 1);
      // Pre-filled so a refusal can be checked to write nothing.
      char text[32] = "untouched";
      const AAX_Result result =
          effect->GetParameterValueString(c.id, c.normalized, length, text, sizeof text);
      if (c.texts[i])
      {
        EXPECT_EQ(result, AAX_SUCCESS) << c.id << " at " << length;
        EXPECT_STREQ(text, c.texts[i]) << c.id << " at " << length;
      }
      else
      {
        EXPECT_EQ(result, AAX_ERROR_INVALID_ARGUMENT) << c.id << " at " << length << ": " << text;
        EXPECT_STREQ(text, "untouched");
      }
    }
}

TEST_F(AAXParameterQueries, EveryShortTextShowsTheValueItStandsFor)
{
  // Every text of every parameter at every length a host may ask: a text that fits is given as it is; a
  // shorter one is the display text or its item's text cut, or a number that rounds the displayed value.
  for (const std::string& id : IDs())
    for (double normalized = 0.0; normalized <= 1.0; normalized += 1.0 / 64.0)
    {
      const std::string full = Text(id, normalized);
      // The display text: a number without its unit, or the whole text of an item.
      const size_t space = full.find(' ');
      // The first word is taken as the display only when it is a number: "4000 Hz" gives "4000",
      // while "External SC" stays whole because "External" is not a number.
      const bool numberThenUnit = space != std::string::npos && ReadShortNumber(full.substr(0, space));
      const std::string display = numberThenUnit ? full.substr(0, space) : full;
      // `shown` is empty for item texts; only numbers may be refused or rounded.
      const std::optional<ShownNumber> shown = ReadShortNumber(display);
      // Stays true while every shorter length has been refused. A refusal after any success would
      // break the rule that refusals only come below the lengths that succeed.
      bool refusedBefore = true;
      for (int32_t length = 1; length <= 12; ++length)
      {
        SCOPED_TRACE(id + " '" + full + "' at " + std::to_string(length));
        char text[64] = "untouched";
        const AAX_Result result =
            effect->GetParameterValueString(id.c_str(), normalized, length, text, sizeof text);
        // A full text that fits is returned unchanged.
        if (full.size() <= static_cast<size_t>(length))
        {
          ASSERT_EQ(result, AAX_SUCCESS);
          EXPECT_EQ(text, full);
          continue;
        }
        if (result != AAX_SUCCESS)
        {
          // Only a number goes without a text, and then at every shorter length too.
          EXPECT_EQ(result, AAX_ERROR_INVALID_ARGUMENT);
          EXPECT_TRUE(shown.has_value());
          EXPECT_TRUE(refusedBefore);
          EXPECT_STREQ(text, "untouched");
          continue;
        }
        refusedBefore = false;
        EXPECT_LE(std::strlen(text), static_cast<size_t>(length));
        EXPECT_GT(std::strlen(text), 0u);
        // Checked from the most exact form down: the bare display when it fits, then a cut item
        // text, then a rounded number.
        if (display.size() <= static_cast<size_t>(length))
          EXPECT_EQ(text, display);
        else if (!shown)
          EXPECT_EQ(display.rfind(text, 0), 0u) << text; // an item's text, cut
        else
        {
          const std::optional<ShownNumber> read = ReadShortNumber(text);
          ASSERT_TRUE(read.has_value()) << text;
          // The number shown must lie within half a unit of its last digit from the displayed
          // value, with 1e-12 relative slack for floating error. For example, "3k" for 3450 has
          // halfUnit 500, and |3000 - 3450| = 450 passes.
          EXPECT_LE(std::fabs(read->value - shown->value), read->halfUnit * (1.0 + 1e-12)) << text;
        }
      }
    }
}

TEST_F(AAXParameterQueries, TextsTurnBackIntoTheirValues)
{
  // What the host shows reads back as the value it shows, for every parameter.
  for (const std::string& id : IDs())
    for (const double normalized : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
      // Texts are compared rather than values, since one text stands for a range of values.
      const std::string text = Text(id, normalized);
      EXPECT_EQ(Text(id, FromText(id, text.c_str())), text) << id;
    }

  iplug::IPlugAAX* plug = dynamic_cast<Quorvale*>(effect.get());
  ASSERT_NE(plug, nullptr);
  const auto normalizedOf = [&](int paramIdx, double value)
  { return plug->GetParam(paramIdx)->ToNormalized(value); };
  const struct
  {
    const char* id;
    const char* text;
    double normalized;
  } typed[] = {
      {kBypassID, "bypass", 0.0},
      {kBypassID, "on", 1.0},
      {kBypassID, "1", 1.0},
      {"1", "1-Band", 1.0},
      {"1", "1", 1.0}, // a number names the item that begins with it
      {"1", "3", 0.0},
      {"1", "2", 0.5},
      {"3", "1000 Hz", normalizedOf(kLMXover, 1000.0)},
      {"3", " 1000hz ", normalizedOf(kLMXover, 1000.0)},
      {"3", "1000", normalizedOf(kLMXover, 1000.0)},
      {"3", "5000 Hz", 1.0}, // beyond the range: its end
      {"3", "-3", 0.0},
      {"17", "4 : 1", normalizedOf(kLRatio, 4.0)},
      {"20", "2.5dB", normalizedOf(kLOffset, 2.5)},
  };
  for (const auto& t : typed)
    EXPECT_DOUBLE_EQ(FromText(t.id, t.text), t.normalized) << t.id << " '" << t.text << "'";
}

TEST_F(AAXParameterQueries, BadQueriesAreRefusedAndWriteNothing)
{
  // Every call below must refuse, and none may touch the sentinel outputs checked at the end.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  char text[32] = "untouched";
  double value = -7.0;
  int32_t steps = -7;
  AAX_CBoolean flag = 7;

  // Unknown identifiers include numbers outside the parameter range, an empty string, a lookalike
  // of the bypass name, and null.
  for (const char* unknown : {"0", "38", "", "MasterBypass", static_cast<const char*>(nullptr)})
  {
    SCOPED_TRACE(unknown ? unknown : "null");
    EXPECT_EQ(effect->GetParameterNumberOfSteps(unknown, &steps), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect->GetParameterIsAutomatable(unknown, &flag), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect->GetParameterDefaultNormalizedValue(unknown, &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect->GetParameterValueString(unknown, 0.5, 8, text, sizeof text),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect->GetParameterValueFromString(unknown, "1", &value), AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_EQ(effect->GetParameterNameOfLength(unknown, 8, text, sizeof text),
              AAX_ERROR_INVALID_PARAMETER_ID);
  }

  EXPECT_EQ(effect->GetParameterNumberOfSteps("1", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterIsAutomatable("1", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterDefaultNormalizedValue("1", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterValueString("1", 0.5, 8, nullptr, 8), AAX_ERROR_NULL_OBJECT);
  // A zero capacity is refused like a null buffer, since there is not even room for the
  // terminator.
  EXPECT_EQ(effect->GetParameterValueString("1", 0.5, 8, text, 0), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterValueFromString("1", nullptr, &value), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterValueFromString("1", "1", nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(effect->GetParameterNameOfLength("1", 8, nullptr, 8), AAX_ERROR_NULL_OBJECT);

  // Normalized values must be finite and within 0..1; the small overshoots on both sides are
  // refused as well.
  for (const double bad : {nan, -inf, inf, -0.01, 1.01})
    EXPECT_EQ(effect->GetParameterValueString("3", bad, 8, text, sizeof text), AAX_ERROR_INVALID_ARGUMENT)
        << bad;
  // A length below 1 cannot hold any text and is refused.
  for (const int32_t bad : {0, -1})
  {
    EXPECT_EQ(effect->GetParameterValueString("3", 0.5, bad, text, sizeof text), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(effect->GetParameterNameOfLength("3", bad, text, sizeof text), AAX_ERROR_INVALID_ARGUMENT);
  }

  const struct
  {
    const char* id;
    const char* text;
  } noValue[] = {{"3", ""},    {"3", "Hz"},  {"3", "abc"},       {"3", "300 kHz"},  {"3", "300 Hz x"},
                 {"3", "nan"}, {"3", "inf"}, {"3", "1e309"},     {"1", "3-bands"},  {"1", "Two"},
                 {"1", "0"},   {"1", "4"},   {kBypassID, "off"}, {kBypassID, "On"}, {kBypassID, "-nan"}};
  for (const auto& t : noValue)
    EXPECT_EQ(effect->GetParameterValueFromString(t.id, t.text, &value), AAX_ERROR_INVALID_STRING_CONVERSION)
        << t.id << " '" << t.text << "'";

  // After every refusal above, no output has been written.
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(value, -7.0);
  EXPECT_EQ(steps, -7);
  EXPECT_EQ(flag, 7);

  // Before the host initialises the instance there are no parameters to ask about.
  EffectPtr uninitialised(AAX_CIPlugParameters::Create());
  // An instance that is created but never initialised knows no parameter identifiers.
  EXPECT_EQ(uninitialised->GetParameterNumberOfSteps("1", &steps), AAX_ERROR_INVALID_PARAMETER_ID);
}

} // namespace
