// PCBoard's day numbers and its caller log: the dates PCBoard keeps as
// numbers in USERS.SYS, and the fixed-length lines of a call's end.
#include <chrono>
#include <cstdio>

#include "dropfile/century.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"
#include "dropfile/pcboard.h"

namespace dropfile {
namespace {

// Days before each month, with February always of 28 days.
constexpr int kMonthOffsets[] = {0,   31,  59,  90,  120, 151,
                                 181, 212, 243, 273, 304, 334};

}  // namespace

// PCBoard counts 365.25 days a year from 1900 and months as if February
// always had 28 days.
std::uint16_t PcbDayNumber(int year, int month, int day) {
  const std::int64_t offset =
      month >= 1 && month <= 12 ? kMonthOffsets[month - 1] : 0;
  const std::int64_t days =
      (std::int64_t{year} * 36525 - 69397500) / 100 + day + offset;
  return static_cast<std::uint16_t>(days);
}

// "000000" (or nothing) is how PCBoard writes no date; it stays day 0.
std::uint16_t PcbDayNumberOf(const std::string& yymmdd, int currentYear) {
  if (yymmdd.find_first_not_of("0 ") == std::string::npos) return 0;
  const auto part = [&](std::size_t pos) {
    return static_cast<int>(NumberValue(Mid(yymmdd, pos, 2)));
  };
  return PcbDayNumber(FullYear(part(0), currentYear), part(2), part(4));
}

namespace {

std::string ExactYymmdd(std::uint16_t dayNumber) {
  using namespace std::chrono;
  for (int y = 1980; y <= 2079; ++y) {
    // Within a year the number grows with the date, from 1 January to
    // 31 December.
    if (PcbDayNumber(y, 1, 1) > dayNumber || PcbDayNumber(y, 12, 31) < dayNumber) continue;
    for (unsigned m = 1; m <= 12; ++m) {
      for (unsigned d = 1; d <= 31; ++d) {
        if (!year_month_day{year{y}, month{m}, day{d}}.ok()) continue;
        if (PcbDayNumber(y, int(m), int(d)) != dayNumber) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%02d%02u%02u", y % 100, m, d);
        return text;
      }
    }
  }
  return "";
}

}  // namespace

// A BBS that counts a leap year's January and February one day lower
// (Synchronet does) writes the day after a year's 31 December as a number
// this count skips: it is read as that next day.
std::string YymmddOfPcbDayNumber(std::uint16_t dayNumber) {
  if (dayNumber == 0) return "000000";
  std::string date = ExactYymmdd(dayNumber);
  if (date.empty()) date = ExactYymmdd(static_cast<std::uint16_t>(dayNumber + 1));
  return date.empty() ? "000000" : date;
}

std::vector<std::string> CallerLogLines(const dropfile::DropFileState& door,
                                        const CallerRecord& caller,
                                        const platform::CivilTime& now) {
  const std::string node = NumberText(door.node);
  return {
      "      Logged off from (" + door.programTitle + ")",
      "      Minutes Used:" + SpacedNumber(door.timeOnMinutes),
      ShortDateText(now) + " (" + ClockText(now) + ") (" + node + ") " +
          Trim(caller.userFullName) + " Off Normally",
      std::string(62, '*'),
  };
}

std::string CallerLogRecord(std::string_view text) {
  std::string line(text.substr(0, kCallerLogLineLength - 2));
  line.resize(kCallerLogLineLength - 2, ' ');
  return line + "\r\n";
}

std::string CallerLogPath(const std::string& base, int node) {
  return node <= 0 ? base : base + NumberText(node);
}

std::int64_t CallerLogOffset(std::int64_t length) {
  const auto size = static_cast<std::int64_t>(kCallerLogLineLength);
  return length / size * size;
}

}  // namespace dropfile
