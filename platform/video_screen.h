// The 80 x 25 text-mode screen of the PC as a plain grid of cells: the one
// truth of what the local console shows. A cell is a CP437 character and an
// attribute byte (foreground bits 0-3, background bits 4-6, blink bit 7).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// The screen's size in columns and rows.
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;

// One cell: a CP437 character and its attribute.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The attribute of foreground `fg` (0-15), background `bg` (0-7) and blink.
constexpr std::uint8_t MakeAttr(int fg, int bg, bool blink = false) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) |
                                   (blink ? 0x80 : 0));
}

// The 80 x 25 grid of cells, with the cursor.
class VideoScreen {
 public:
  VideoScreen() = default;

  // Rows and columns count from 1; positions off the screen are ignored
  // (At clamps them, so a stray write lands on an edge, never outside).
  Cell& At(int row, int col);
  const Cell& At(int row, int col) const;

  // Fills rows `top`..`bottom` with blanks in `attr`.
  void ClearRows(int top, int bottom, std::uint8_t attr);

  // Moves rows `top`+1..`bottom` up by one and blanks row `bottom`.
  void ScrollUp(int top, int bottom, std::uint8_t attr);

  // The characters of one row as CP437 bytes, trailing blanks removed.
  std::string RowText(int row) const;

  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;

  friend bool operator==(const VideoScreen&, const VideoScreen&) = default;

 private:
  std::array<Cell, kScreenCols * kScreenRows> cells_{};
};

}  // namespace platform
