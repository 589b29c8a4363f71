// The texts of a moment, as a table.
#include "platform/time_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TimeText, EachFormOfAMoment) {
  struct Case {
    CivilTime time;
    const char* clock;
    const char* iso;
  };
  // Year 999 is zero-padded to 0999, and the 999 that closes the second row reaches neither text.
  const Case cases[] = {
      {{2026, 12, 21, 14, 0, 2, 0}, "14:00:02", "2026-12-21"},
      {{2027, 1, 4, 0, 0, 0, 999}, "00:00:00", "2027-01-04"},
      {{999, 3, 9, 23, 59, 59, 0}, "23:59:59", "0999-03-09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClockText(c.time), c.clock);
    EXPECT_EQ(IsoDateText(c.time), c.iso);
    // The joined form is checked against the row's own two columns with one space between, so it
    // needs no third.
    EXPECT_EQ(IsoDateAndClockText(c.time), std::string(c.iso) + " " + c.clock);
  }
}

}  // namespace
}  // namespace platform
