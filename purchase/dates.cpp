// Day serials through <chrono>: day 0 is 30 December 1899, so a serial is the
// days since the system epoch plus the days from 1899-12-30 to 1970-01-01.
#include "purchase/dates.h"

#include <array>
#include <cstdio>

#include "dropfile/century.h"
#include "dropfile/number.h"
#include "platform/time_text.h"

namespace purchase {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Turns dates into day serials and back, and reads and prints the texts that stand for them. A
// text is first cut into numbers by shape alone, then its year is completed and the calendar
// checks it, and only then is it counted from this day. The printing functions go the other way,
// from serial to calendar date to padded digits. The text readers answer 0 for anything that is no
// date, so 0 from them means refusal. Nothing is kept between calls; the current year is handed in
// wherever a two-digit year needs it.
const sys_days kDayZero{year{1899} / 12 / 30};

// The remainder lets callers pass a full year: 2027 gives "27", and 5 gives "05".
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes digits only and checks nothing; PartsOf limits each group to four digits before it calls,
// so the value cannot overflow.
int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of blanks alone ends here, since there is no first character to count from.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A month-first date text cut into its parts, as BBSes write them: month and
// day of one or two digits and a year of two or four, between two single
// separators ("12-31-2027", "1/15/27", "01/5/27"), or the six or eight digits
// of "MMDDYY" and "MMDDYYYY" without any. Anything else is no date.
struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
  DateForm form;
  // Tells of the shape only: "02-30-2027" is ok here and is refused later by the calendar check.
  // It starts false, so each early return of PartsOf is a refusal.
  bool ok = false;
};

DateParts PartsOf(std::string_view text) {
  text = Trimmed(text);
  DateParts parts;
  std::string_view groups[3];
  std::size_t count = 0;
  std::size_t at = 0;
  char separator = 0;
  // Each round takes one run of digits and the separator after it. "1/15/27" gives "1", "15" and
  // "27"; an empty text never enters and is refused below with a count of 0.
  while (at < text.size() && count < 3) {
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end == at) return parts;  // no digits where a group belongs
    groups[count++] = text.substr(at, end - at);
    if (end == text.size()) { at = end; break; }
    const char c = text[end];
    // A third group must end the text, so "12-31-27-" is refused here.
    if ((c != '-' && c != '/' && c != '.') || count == 3) return parts;
    if (separator == 0) separator = c;
    // The first separator binds the second: "12-31/27" is no date.
    if (c != separator) return parts;
    at = end + 1;
  }
  if (at != text.size()) return parts;
  // One unbroken run: "123127" splits into 12, 31 and 27, "12312027" into 12, 31 and 2027. The
  // separator stays 0, which makes DateText write the date back unbroken. A run of any other
  // length, such as "1231", is refused.
  if (count == 1 && (groups[0].size() == 6 || groups[0].size() == 8)) {
    const std::string_view all = groups[0];
    groups[0] = all.substr(0, 2);
    groups[1] = all.substr(2, 2);
    groups[2] = all.substr(4);
    count = 3;
  } else if (count != 3 || groups[0].size() > 2 || groups[1].size() > 2) {
    return parts;
  }
  if (groups[2].size() != 2 && groups[2].size() != 4) return parts;
  parts.month = DigitsValue(groups[0]);
  parts.day = DigitsValue(groups[1]);
  parts.year = DigitsValue(groups[2]);
  parts.form = {separator, groups[2].size() == 4};
  parts.ok = true;
  return parts;
}

// PCBoard's "YYMMDD": three two-digit groups, with or without separators.
std::int32_t SerialOfYearFirstText(std::string_view text, int currentYear) {
  text = Trimmed(text);
  // The distance from one group to the next: "27-01-15" is read at 0, 3 and 6, "270115" at 0, 2
  // and 4.
  const std::size_t step = text.size() >= 8 ? 3 : 2;
  auto number = [&](std::size_t at) {
    // A group past the end counts as 0 instead of making substr throw; a month or day of 0 then
    // fails the calendar check.
    return at >= text.size() ? 0 : static_cast<int>(dropfile::NumberValue(text.substr(at, 2)));
  };
  const year_month_day date{year{dropfile::FullYear(number(0), currentYear)},
                            month{static_cast<unsigned>(number(step))},
                            day{static_cast<unsigned>(number(2 * step))}};
  // Must come before the conversion to sys_days, which does not refuse a bad date.
  if (!date.ok()) return 0;
  return static_cast<std::int32_t>((sys_days{date} - kDayZero).count());
}

}  // namespace

// Unlike the text readers this does not check the date. The month must be 1 to 12; a day past the
// month's end runs on into the next, so 30 February 2026 counts as 2 March.
std::int32_t DaySerial(int y, int m, int d) {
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
  // Noon is 43200 of 86400 seconds, a fraction of 0.5. The divisor is a double, as whole numbers
  // would drop the fraction.
  return DaySerial(time) + time.SecondsOfDay() / 86400.0;
}

std::int32_t SerialOfExpiryText(std::string_view text, int currentYear, bool yearFirst) {
  if (yearFirst) return SerialOfYearFirstText(text, currentYear);
  const DateParts parts = PartsOf(text);
  if (!parts.ok) return 0;
  // Only a two-digit year goes through the window; "12-31-1999" stays 1999 in whatever year it is
  // read.
  const int fullYear =
      parts.form.fourDigitYear ? parts.year : dropfile::FullYear(parts.year, currentYear);
  const year_month_day date{year{fullYear}, month{static_cast<unsigned>(parts.month)},
                            day{static_cast<unsigned>(parts.day)}};
  if (!date.ok()) return 0;
  return static_cast<std::int32_t>((sys_days{date} - kDayZero).count());
}

DateForm FormOfDateText(std::string_view text) {
  const DateParts parts = PartsOf(text);
  // The form survives an impossible date: "02-30-2027" still gives dashes and a four-digit year.
  return parts.ok ? parts.form : DateForm{};
}

std::string DateText(std::int32_t serial, const DateForm& form) {
  const year_month_day date = DateOfSerial(serial);
  const int y = static_cast<int>(date.year());
  std::string text = TwoDigits(static_cast<unsigned>(date.month()));
  // A separator of 0 must be skipped, or a NUL character would land in the text.
  if (form.separator) text += form.separator;
  text += TwoDigits(static_cast<unsigned>(date.day()));
  if (form.separator) text += form.separator;
  if (form.fourDigitYear) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", y);
    text += digits;
  } else {
    text += TwoDigits(y);
  }
  return text;
}

std::string NoDateText(const DateForm& form) {
  std::string text = "00";
  if (form.separator) text += form.separator;
  text += "00";
  if (form.separator) text += form.separator;
  text += form.fourDigitYear ? "0000" : "00";
  return text;
}

std::int32_t LastExpressibleDay(int currentYear) {
  return DaySerial(dropfile::LastWindowYear(currentYear), 12, 31);
}

// SerialOfExpiryText does not know this mark: in 2026 it reads "12-31-99" as 31 December 1999, so
// a caller has to ask here first. The four-digit "12-31-1999" is an ordinary date.
bool IsNeverExpiryMark(std::string_view text) {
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

// SerialOfExpiryText reads this text back when yearFirst is set.
std::string YearFirstDateText(std::int32_t serial) {
  const year_month_day date = DateOfSerial(serial);
  return TwoDigits(static_cast<int>(date.year())) +
         TwoDigits(static_cast<unsigned>(date.month())) +
         TwoDigits(static_cast<unsigned>(date.day()));
}

std::string IsoDateText(std::int32_t serial) {
  const year_month_day date = DateOfSerial(serial);
  platform::CivilTime time;
  time.year = static_cast<int>(date.year());
  // A chrono month converts to unsigned only, hence the two casts.
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return platform::IsoDateText(time);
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
  // Month 3 takes entry 2, "Mar". No blank follows the comma.
  return std::string(kMonths[(time.month - 1) % 12]) + " " +
         TwoDigits(time.day) + "," + std::to_string(time.year);
}

}  // namespace purchase
