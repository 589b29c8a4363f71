// How the door reads a text as a number, and the forms it writes numbers in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace dropfile {

// The number rule: blanks ignored, an optional sign, digits with an optional
// fraction and exponent; reading stops at the first character that cannot
// continue the numeral; no digits gives 0. Rounded to the nearest integer,
// halves to the even neighbour, saturated to the 64-bit range.
std::int64_t NumberValue(std::string_view text);

// The same numeral cut to its whole part (toward zero), not rounded: an item
// number of 2.7 is two records.
std::int64_t WholeNumberValue(std::string_view text);

// The number rule stored in a field's width (values beyond it saturate).
std::int16_t Number16(std::string_view text);
std::int32_t Number32(std::string_view text);

// The text helpers of the platform layer (platform/text.h), by their old
// names here too.
using platform::Trim;
using platform::TrimUpper;
using platform::Upper;

// Minute of day of a time text: number(first two characters) * 60 +
// number(last two characters).
int MinuteOfDay(std::string_view timeText);

// "-5", "0", "12": the canonical decimal form.
std::string NumberText(std::int64_t value);

// " 100", "-5": a blank before a value that is not negative.
std::string SpacedNumber(std::int64_t value);

// " 53 ", "-5 ": the print form, a sign position before and one blank after.
std::string PrintNumber(std::int64_t value);

}  // namespace dropfile
