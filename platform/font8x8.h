// An 8 x 8 glyph for each printable ASCII character, for the large banners on
// the local console: one byte per glyph row, top row first, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The glyph of `ch`; characters outside 32-126 are blank.
const std::array<std::uint8_t, 8>& Glyph8x8(unsigned char ch);

}  // namespace platform
