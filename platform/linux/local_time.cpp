// The time zone is the C library's (TZ, or the machine's own zone).
#include "platform/local_time.h"

#include <ctime>

namespace platform {

std::int64_t LocalDayStartUnixTime(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;  // whichever the zone has on that day
  return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace platform
