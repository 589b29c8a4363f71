// PCBoard's day numbers and its caller log: the dates PCBoard keeps as
// numbers in USERS.SYS, and the fixed-length lines of a call's end.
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

std::vector<std::string> CallerLogLines(const door::DoorState& door,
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
