// Day serials, the century window and the expiry texts.
#include "purchase/dates.h"

#include <gtest/gtest.h>

#include "dropfile/century.h"

namespace purchase {
namespace {

// Pins the date functions with tables of fixed cases, in the order they build on each other. Plain
// serials come first, checked against literal numbers in both directions; later tables then use
// DaySerial itself to state what a text should give. After that come the century window, the
// printed texts, the forms that are read and written back, and the mark for no expiry. Years are
// passed in as arguments, so no result depends on the day the tests run.
TEST(Dates, DaySerialsCountFrom30December1899) {
  struct Case { int y, m, d; std::int32_t serial; };
  const Case cases[] = {
      {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2},
      {1900, 3, 1, 61},  // 1900 had no 29 February
      {1996, 6, 20, 35236}, {2000, 2, 29, 36585}, {2026, 12, 22, 46378},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaySerial(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    auto date = DateOfSerial(c.serial);
    EXPECT_EQ(static_cast<int>(date.year()), c.y);
    EXPECT_EQ(static_cast<unsigned>(date.month()), static_cast<unsigned>(c.m));
    EXPECT_EQ(static_cast<unsigned>(date.day()), static_cast<unsigned>(c.d));
  }
}

TEST(Dates, ExpiryTextsAndTheCenturyWindow) {
  struct Case { const char* text; bool yearFirst; std::int32_t serial; };
  // All are read as if in 2026, when the window runs from 1976 to 2075; "75" and "76" sit at its
  // two ends. The last rows are refusals, where 0 is the answer and not a day.
  const Case cases[] = {
      {"06-20-96", false, DaySerial(1996, 6, 20)},
      {"06/20/96", false, DaySerial(1996, 6, 20)},
      {"01-01-80", false, DaySerial(1980, 1, 1)},
      {"12-31-75", false, DaySerial(2075, 12, 31)},  // 49 years on from 2026
      {"01-01-76", false, DaySerial(1976, 1, 1)},    // 50 years back
      {"03-15-00", false, DaySerial(2000, 3, 15)},
      {"960620", true, DaySerial(1996, 6, 20)},
      {"270115", true, DaySerial(2027, 1, 15)},
      {"00-00-00", false, 0},
      {"000000", true, 0},
      {"02-30-96", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SerialOfExpiryText(c.text, 2026, c.yearFirst), c.serial) << c.text;
}

// The window slides with today: each two-digit year lands within 50 years
// back and 49 on, wherever today is.
TEST(Dates, TheCenturyWindowSlidesWithToday) {
  // Calls FullYear directly, so that a wrong window shows apart from any fault in reading texts.
  // The rows sit at the window's ends: for 2080 it runs from 2030 to 2129, so 29 gives 2129 and 30
  // gives 2030.
  struct Case { int yy, currentYear, year; };
  const Case cases[] = {
      {26, 2026, 2026}, {75, 2026, 2075}, {76, 2026, 1976}, {99, 2026, 1999},
      {80, 2026, 1980}, {0, 2026, 2000},  {79, 2026, 1979},
      // A purchase in 2080: this year and a 30-year item stay right.
      {80, 2080, 2080}, {10, 2080, 2110}, {29, 2080, 2129}, {30, 2080, 2030},
      {96, 1996, 1996}, {45, 1996, 2045}, {46, 1996, 1946},
      {0, 2050, 2000},  {99, 2050, 2099}, {0, 2049, 2000}, {99, 2049, 1999},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dropfile::FullYear(c.yy, c.currentYear), c.year)
        << c.yy << " in " << c.currentYear;
  // The same window seen through the text reader: "10" read in 2080 is 2110, not 2010.
  EXPECT_EQ(SerialOfExpiryText("06-01-10", 2080), DaySerial(2110, 6, 1));
  // The last day moves with the year it is asked in: 2026 + 49 is 2075, and 2080 + 49 is 2129.
  EXPECT_EQ(LastExpressibleDay(2026), DaySerial(2075, 12, 31));
  EXPECT_EQ(LastExpressibleDay(2080), DaySerial(2129, 12, 31));
}

TEST(Dates, TextsOfADaySerial) {
  EXPECT_EQ(ShortDateText(DaySerial(1996, 7, 20)), "07-20-96");
  EXPECT_EQ(ShortDateText(DaySerial(2003, 1, 5)), "01-05-03");
  EXPECT_EQ(YearFirstDateText(DaySerial(2027, 1, 15)), "270115");
  // A month and a day of one digit, so that a missing leading zero would show in the three texts
  // below.
  platform::CivilTime t{2026, 3, 7, 9, 5, 1, 0};
  EXPECT_EQ(ShortDateText(t), "03-07-26");
  EXPECT_EQ(LongDateText(t), "03-07-2026");
  EXPECT_EQ(ReceiptDateText(t), "Mar 07,2026");
  // 20 June 1996 is serial 35236, so the 15th is 35231, and noon adds the half.
  EXPECT_DOUBLE_EQ(DaySerialWithTime({1996, 6, 15, 12, 0, 0, 0}), 35231.5);
}

// Every form a BBS writes a month-first date in is read, and a date is
// written back in the form it came in.
TEST(Dates, TheFormsBbsesWriteReadAndWrittenBack) {
  struct Case {
    const char* text;
    std::int32_t serial;    // read in 2026
    const char* writtenBack;  // 14 February 2028 in the text's form
  };
  // A different day from those in the table, so that a written text can only match when it was
  // built from the serial and the form, not copied from the input.
  const std::int32_t later = DaySerial(2028, 2, 14);
  const Case cases[] = {
      {"12-31-27", DaySerial(2027, 12, 31), "02-14-28"},
      {"12/31/27", DaySerial(2027, 12, 31), "02/14/28"},
      {"12-31-2027", DaySerial(2027, 12, 31), "02-14-2028"},
      {"12/31/2027", DaySerial(2027, 12, 31), "02/14/2028"},
      {"1/15/27", DaySerial(2027, 1, 15), "02/14/28"},
      {"01/5/27", DaySerial(2027, 1, 5), "02/14/28"},
      {"1-5-2027", DaySerial(2027, 1, 5), "02-14-2028"},
      {"06.20.96", DaySerial(1996, 6, 20), "02.14.28"},
      {"123127", DaySerial(2027, 12, 31), "021428"},
      {"12312027", DaySerial(2027, 12, 31), "02142028"},
      {" 7-4-27 ", DaySerial(2027, 7, 4), "02-14-28"},
      {"12-31-1999", DaySerial(1999, 12, 31), "02-14-2028"},
      // No date: refused (0), written back in the usual form.
      {"13-01-27", 0, "02-14-28"},
      {"02-30-2027", 0, "02-14-2028"},
      {"12-31-202", 0, "02-14-28"},
      {"12-31-20277", 0, "02-14-28"},
      {"123-1-27", 0, "02-14-28"},
      {"12-31", 0, "02-14-28"},
      {"12-31-27-", 0, "02-14-28"},
      {"12-31/27", 0, "02-14-28"},
      {"12 31 27", 0, "02-14-28"},
      {"1231", 0, "02-14-28"},
      {"12a31a27", 0, "02-14-28"},
      {"--", 0, "02-14-28"},
      {"", 0, "02-14-28"},
  };
  for (const Case& c : cases) {
    // Reading and form are checked on their own for each text, because they can differ:
    // "02-30-2027" gives no serial yet keeps its four-digit year, while "12-31-202" has no valid
    // shape and falls back to the usual form.
    EXPECT_EQ(SerialOfExpiryText(c.text, 2026), c.serial) << c.text;
    EXPECT_EQ(DateText(later, FormOfDateText(c.text)), c.writtenBack) << c.text;
  }
  // The zeros follow the same form as a real date would, down to no separator at all for "123127".
  EXPECT_EQ(NoDateText(FormOfDateText("1/5/2027")), "00/00/0000");
  EXPECT_EQ(NoDateText(FormOfDateText("123127")), "000000");
  EXPECT_EQ(NoDateText(FormOfDateText("no date")), "00-00-00");
}

TEST(IsNeverExpiryMark, TheLastDayOf99WithEitherSeparator) {
  // The four-digit "12-31-1999" is the near miss that matters: it names the same day but is not
  // the mark.
  const std::pair<const char*, bool> cases[] = {
      {"12-31-99", true},  {"12/31/99", true},  {"12-31-98", false},
      {"00-00-00", false}, {"12-31-1999", false}, {"", false},
  };
  for (const auto& [text, never] : cases) EXPECT_EQ(IsNeverExpiryMark(text), never) << text;
}

}  // namespace
}  // namespace purchase
