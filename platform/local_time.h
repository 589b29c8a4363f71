// Moments as the machine's own calendar counts them, for a BBS that stores
// dates as Unix times.
#pragma once

#include <cstdint>

namespace platform {

// The Unix time of the start of a local calendar day (midnight, or the
// first moment of the day where daylight saving skips midnight), in the
// machine's time zone.
std::int64_t LocalDayStartUnixTime(int year, int month, int day);

}  // namespace platform
