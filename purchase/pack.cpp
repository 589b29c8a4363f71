// Packing an expiry into a DOS date-time stamp.
#include "purchase/pack.h"

#include "purchase/dates.h"

namespace purchase {

std::uint32_t PackDosDate(std::int32_t daySerial) {
  const auto date = DateOfSerial(daySerial);
  const int y = static_cast<int>(date.year());
  // Tested before the cast, since a negative difference would wrap to a huge unsigned year.
  const std::uint32_t years = y > 1980 ? static_cast<std::uint32_t>(y - 1980) : 0;
  // 22 December 2026 gives 46 * 512 + 12 * 32 + 22 = 0x5D96, returned as 0x5D960000.
  const std::uint32_t dosDate = (years << 9) |
                                (static_cast<unsigned>(date.month()) << 5) |
                                static_cast<unsigned>(date.day());
  return dosDate << 16;
}

}  // namespace purchase
