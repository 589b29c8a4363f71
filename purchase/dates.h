// Dates as the purchase records count them: day serial numbers from
// 30 December 1899 (day 0), the BBS's two-digit expiry texts, and the forms
// the records print. The calendar is <chrono>'s civil calendar.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace purchase {

// The day serial number of a calendar date.
std::int32_t DaySerial(int year, int month, int day);
std::int32_t DaySerial(const platform::CivilTime& time);

// The calendar date of a day serial number.
std::chrono::year_month_day DateOfSerial(std::int32_t serial);

// The moment as a day serial with the time of day as its fraction.
double DaySerialWithTime(const platform::CivilTime& time);

// How a BBS wrote a month-first date: the separator between its parts (0:
// none, "MMDDYY") and whether the year has four digits.
struct DateForm {
  char separator = '-';
  bool fourDigitYear = false;
  bool operator==(const DateForm&) const = default;
};

// The day serial of an expiry text, month first in the forms BBSes write:
// month and day of one or two digits and a year of two or four, between
// single separators ("12-31-2027", "1/15/27", "01/5/27"), or "MMDDYY" and
// "MMDDYYYY" without any; with `yearFirst`, PCBoard's "YYMMDD". Two-digit
// years take the century window around `currentYear`. A text that is no
// calendar date (a month 0, "00-00-00", a year of three digits) gives 0.
std::int32_t SerialOfExpiryText(std::string_view text, int currentYear,
                                bool yearFirst = false);

// The form of a month-first date text; "MM-DD-YY" for a text that is no
// date at all.
DateForm FormOfDateText(std::string_view text);

// A day serial, and no date (zeros), in a form: month and day always of two
// digits ("01/05/27", "12-31-2027", "123127").
std::string DateText(std::int32_t serial, const DateForm& form);
std::string NoDateText(const DateForm& form);

// The last day a two-digit year can say in `currentYear`: 31 December of the
// window's last year. No expiry may be moved past it.
std::int32_t LastExpressibleDay(int currentYear);

// "12-31-99" (or "12/31/99"): a BBS's mark for an expiry that never comes.
bool IsNeverExpiryMark(std::string_view text);

// "MM-DD-YY", "YYMMDD" and "YYYY-MM-DD" of a day serial.
std::string ShortDateText(std::int32_t serial);
std::string YearFirstDateText(std::int32_t serial);
std::string IsoDateText(std::int32_t serial);

// "MM-DD-YY", "MM-DD-YYYY" and "MMM DD,YYYY" of a wall-clock date.
std::string ShortDateText(const platform::CivilTime& time);
std::string LongDateText(const platform::CivilTime& time);
std::string ReceiptDateText(const platform::CivilTime& time);

}  // namespace purchase
