// The local screen saved as the PC's text-mode video memory holds it, and
// replayed to both screens: the shell and chat put the caller's screen back
// this way when they are done.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video_screen.h"

namespace door {

// 80 x 25 cells, one 16-bit word each: the character in the low byte, the
// attribute in the high byte (foreground bits 0-3, background 4-6, blink 7).
inline constexpr int kSavedCells =
    platform::kScreenCols * platform::kScreenRows;
using SavedScreen = std::array<std::uint16_t, kSavedCells>;

// A cell as its word of video memory, and the word as its cell.
constexpr std::uint16_t CellWord(platform::Cell cell) {
  return static_cast<std::uint16_t>(cell.ch | cell.attr << 8);
}
constexpr platform::Cell WordCell(std::uint16_t word) {
  return {static_cast<std::uint8_t>(word & 0xFF),
          static_cast<std::uint8_t>(word >> 8)};
}

// The character to print for a cell: the bytes a terminal acts on (NUL,
// BEL, BS, HT, LF, FF, CR, ESC) are shown as a blank.
std::uint8_t PrintableChar(std::uint8_t ch);

// Copies text page `page` of the local display into `buffer`. Only page 0 is
// ever drawn on; the others read as blank. There is no retrace to wait for,
// so `fast` makes no difference.
void ScreenSave(SavedScreen& buffer, int page = 0, bool fast = true);

// Clears both screens and prints rows 1-23 of `buffer` on them.
void ReplayScreen(const SavedScreen& buffer);

}  // namespace door
