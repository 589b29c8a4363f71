// PCBoard's day numbers, without leap days and in 16 bits, and the caller
// log's fixed-length lines and where the next one goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/pcboard.h"

namespace dropfile {
namespace {

// The fixed moment the log lines print as 03-16-24 (10:20); the seconds have no place in that
// text.
const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 10, .minute = 20, .second = 5};

TEST(PcbDayNumber, CountsWithoutLeapDaysInSixteenBits) {
  struct DayCase {
    int year, month, day;
    int number;
  };
  // The year part drops its fraction: 2025 gives 125 * 365.25 = 45656.25, so 45656, and 1 January
  // makes 45657. Month 13 adds no month offset, only the day. Results outside 16 bits keep their
  // low 16 bits: 2080 gives 65746, stored as 210, and 1800 gives -36524, stored as 29012.
  const DayCase cases[] = {
      {1900, 1, 1, 1},
      {2000, 3, 1, 36525 + 59 + 1},
      {2024, 12, 31, 45656},
      {2025, 1, 1, 45657},
      {1999, 12, 31, 36524},
      {2000, 13, 5, 36525 + 5},
      {2080, 1, 1, 65746 - 65536},
      {1800, 1, 1, 65536 - 36524},
  };
  for (const DayCase& c : cases) {
    EXPECT_EQ(PcbDayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Two-digit years on the window around the current year (50 years back,
// 49 on). An empty or zero date is PCBoard's "none", day 0.
TEST(PcbDayNumber, OfAYymmddDateUsesTheCenturyWindow) {
  struct Case { const char* date; int currentYear; int number; };
  // Seen from 2024 the window runs from 1974 to 2073, so 73 and 74 fall a century apart. From 2030
  // it runs from 1980 to 2079, which moves 78 from 1978 to 2078: 65014 + 334 + 31 = 65379.
  const Case cases[] = {
      {"261231", 2024, 46386}, {"251231", 2024, 46021}, {"241231", 2024, 45656},
      {"991231", 2024, 36524}, {"800101", 2024, 29221}, {"000101", 2024, 36526},
      {"731231", 2024, PcbDayNumber(2073, 12, 31)},  // the window's last year
      {"741231", 2024, PcbDayNumber(1974, 12, 31)},  // its first
      {"781231", 2024, PcbDayNumber(1978, 12, 31)},
      {"781231", 2030, 65379},                        // 2078 once 2030 is today
      {"000000", 2024, 0},     {"", 2024, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcbDayNumberOf(c.date, c.currentYear), c.number) << c.date << " in " << c.currentYear;
  }
}

TEST(CallerLog, FourLinesOfSixtyFourBytes) {
  dropfile::DropFileState door;
  door.programTitle = "SAMPLE DOOR";
  door.timeOnMinutes = 25;
  door.node = 3;
  CallerRecord caller;
  caller.userFullName = " JOHN Q PUBLIC ";
  const std::vector<std::string> lines = CallerLogLines(door, caller, kNow);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      Logged off from (SAMPLE DOOR)");
  EXPECT_EQ(lines[1], "      Minutes Used: 25");
  EXPECT_EQ(lines[2], "03-16-24 (10:20) (3) JOHN Q PUBLIC Off Normally");
  EXPECT_EQ(lines[3], std::string(62, '*'));
  // A negative number puts its minus sign where a positive one has its leading blank.
  door.timeOnMinutes = -1;
  EXPECT_EQ(CallerLogLines(door, caller, kNow)[1], "      Minutes Used:-1");
  // The line has 35 characters, so 27 blanks bring it to 62 before CR LF makes 64.
  EXPECT_EQ(CallerLogRecord(lines[0]),
            lines[0] + std::string(27, ' ') + "\r\n");
  EXPECT_EQ(CallerLogRecord(std::string(70, 'x')),
            std::string(62, 'x') + "\r\n");
}

TEST(CallerLog, PathAndOffset) {
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", 3), "C:\\PCB\\CALLER3");
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", 0), "C:\\PCB\\CALLER");
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", -2), "C:\\PCB\\CALLER");
  // Whole records are counted by integer division: 130 / 64 is 2, so the next record goes to 128
  // and covers the two stray bytes.
  const std::pair<std::int64_t, std::int64_t> offsets[] = {
      {0, 0}, {63, 0}, {64, 64}, {130, 128}, {191, 128}, {192, 192}};
  for (const auto& [length, offset] : offsets) {
    EXPECT_EQ(CallerLogOffset(length), offset) << length;
  }
}

}  // namespace
}  // namespace dropfile
