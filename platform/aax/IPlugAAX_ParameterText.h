#pragma once

#include <optional>
#include <string>

#include "IParam.h"

namespace iplug
{

/** The text an AAX host shows for a value of param: the display text and the unit, as a VST 3 host sees
 * them, joined by a space. Where that is longer than maxLength the unit goes first. A number then loses
 * decimals, and one of four digits or more is told in thousands ("4k", "3.7k"), each rounded half away from
 * zero; no integer digit is dropped, so nothing when even that is too long. Any other text is cut at its
 * end. */
std::optional<std::string> ValueTextOfLength(const IParam& param, double value, int maxLength);

/** The value of a text a user typed for param: one of its item texts, or a finite number optionally
 * followed by its unit (in any case). A number is an item's position, except in a list whose items all begin
 * with numbers, where it names the item that begins with it ("1" is "1-Band"). Nothing for any other text;
 * the value is not constrained. */
std::optional<double> ValueOfText(const IParam& param, const char* text);

/** text cut to at most maxLength characters, without the spaces and points a cut leaves at its end. */
std::string CutText(const std::string& text, int maxLength);

} // namespace iplug
