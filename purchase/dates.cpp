// Day serials through <chrono>: day 0 is 30 December 1899, so a serial is the
// days since the system epoch plus the days from 1899-12-30 to 1970-01-01.
#include "purchase/dates.h"

#include <array>
#include <cstdio>

#include "dropfile/century.h"
#include "dropfile/number.h"

namespace purchase {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Serials are differences from this day, so dates before it come out negative.
const sys_days kDayZero{year{1899} / 12 / 30};

std::string TwoDigits(int value) {
  char text[8];
  // The remainder drops the century, so 2026 gives "26" and 2003 gives "03".
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// A group that starts past the end counts as 0. A text too short for a date thus gets a month or
// day 0, which SerialOfExpiryText turns down.
int NumberAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return static_cast<int>(dropfile::NumberValue(text.substr(at, 2)));
}

// The three two-digit groups of a date text, with or without separators.
std::array<int, 3> DateGroups(std::string_view text) {
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the text
  // becomes empty; the min below then keeps remove_prefix within it.
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  // Length alone tells the two forms apart: "06-20-96" has 8 characters and is read at 0, 3 and 6,
  // "960620" has 6 and is read at 0, 2 and 4. The separators themselves are never looked at.
  const bool separated = text.size() >= 8;
  const std::size_t step = separated ? 3 : 2;
  return {NumberAt(text, 0), NumberAt(text, step), NumberAt(text, 2 * step)};
}

}  // namespace

std::int32_t DaySerial(int y, int m, int d) {
  // No check that the day exists: 30 February 1996 would count on to 1 March. Text from outside
  // goes through SerialOfExpiryText, which checks first.
  const sys_days date{year{y} / month{static_cast<unsigned>(m)} /
                      day{static_cast<unsigned>(d)}};
  return static_cast<std::int32_t>((date - kDayZero).count());
}

std::int32_t DaySerial(const platform::CivilTime& time) {
  return DaySerial(time.year, time.month, time.day);
}

year_month_day DateOfSerial(std::int32_t serial) {
  return year_month_day{kDayZero + std::chrono::days{serial}};
}

double DaySerialWithTime(const platform::CivilTime& time) {
  // Noon is 43200 / 86400, so 15 June 1996 at 12:00 gives 35231.5.
  return DaySerial(time) + time.SecondsOfDay() / 86400.0;
}

std::int32_t SerialOfExpiryText(std::string_view text, int currentYear, bool yearFirst) {
  auto [first, second, third] = DateGroups(text);
  const int yy = yearFirst ? first : third;
  const int mm = yearFirst ? second : first;
  const int dd = yearFirst ? third : second;
  const year_month_day date{year{dropfile::FullYear(yy, currentYear)},
                            month{static_cast<unsigned>(mm)},
                            day{static_cast<unsigned>(dd)}};
  // Must come before the conversion to sys_days, which would roll a day such as 02-30 over into
  // March instead of failing.
  if (!date.ok()) return 0;
  return static_cast<std::int32_t>((sys_days{date} - kDayZero).count());
}

std::int32_t LastExpressibleDay(int currentYear) {
  return DaySerial(dropfile::LastWindowYear(currentYear), 12, 31);
}

bool IsNeverExpiryMark(std::string_view text) {
  // Only the separators are evened out; the whole text must then match, so added blanks or a
  // four-digit year make it no mark.
  std::string plain(text);
  for (char& c : plain)
    if (c == '/') c = '-';
  return plain == "12-31-99";
}

std::string ShortDateText(std::int32_t serial) {
  const year_month_day date = DateOfSerial(serial);
  return TwoDigits(static_cast<unsigned>(date.month())) + "-" +
         TwoDigits(static_cast<unsigned>(date.day())) + "-" +
         TwoDigits(static_cast<int>(date.year()));
}

std::string YearFirstDateText(std::int32_t serial) {
  const year_month_day date = DateOfSerial(serial);
  return TwoDigits(static_cast<int>(date.year())) +
         TwoDigits(static_cast<unsigned>(date.month())) +
         TwoDigits(static_cast<unsigned>(date.day()));
}

std::string ShortDateText(const platform::CivilTime& time) {
  return TwoDigits(time.month) + "-" + TwoDigits(time.day) + "-" +
         TwoDigits(time.year);
}

std::string LongDateText(const platform::CivilTime& time) {
  return TwoDigits(time.month) + "-" + TwoDigits(time.day) + "-" +
         std::to_string(time.year);
}

std::string ReceiptDateText(const platform::CivilTime& time) {
  static constexpr std::array<const char*, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun",
      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months count from 1 and the table from 0, so March is kMonths[2].
  return std::string(kMonths[(time.month - 1) % 12]) + " " +
         TwoDigits(time.day) + "," + std::to_string(time.year);
}

}  // namespace purchase
