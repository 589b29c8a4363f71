// The start of a local day as a Unix time, in the zone TZ names.
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/linux/test_support.h"

namespace platform {
namespace {

TEST(LocalTime, TheStartOfADayInTheMachinesZone) {
  struct ZoneCase {
    const char* tz;
    int year, month, day;
    std::int64_t expected;
  };
  const ZoneCase cases[] = {
      {"UTC0", 2025, 12, 31, 1767139200},
      {"EST5", 2025, 12, 31, 1767139200 + 5 * 3600},
      {"CET-1", 2025, 12, 31, 1767139200 - 3600},
      // Summer time: New York is four hours behind on 1 July.
      {"EST5EDT,M3.2.0,M11.1.0", 2027, 7, 1, 1814400000 + 4 * 3600},
      {"UTC0", 1970, 1, 1, 0},
  };
  for (const ZoneCase& c : cases) {
    {
      posix::test_support::ScopedEnv zone("TZ", c.tz);
      tzset();
      EXPECT_EQ(LocalDayStartUnixTime(c.year, c.month, c.day), c.expected) << c.tz;
    }
    tzset();
  }
}

}  // namespace
}  // namespace platform
