// The DOS date-time stamp the BBS user file keeps its expiry in.
#pragma once

#include <cstdint>

namespace purchase {

// The stamp of a day serial: the DOS date ((year - 1980) * 512 + month * 32 +
// day) in the high word, time 0 in the low word. Computed unsigned, so the
// seven year bits stay right up to 2107; a year before 1980 contributes 0.
std::uint32_t PackDosDate(std::int32_t daySerial);

}  // namespace purchase
