// The grid itself: clamped addressing, clearing, scrolling, row text.
#include "platform/video_screen.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Puts the row number's digit in column 1 of every row, so moves show.
VideoScreen NumberedRows() {
  VideoScreen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    // The digit repeats every ten rows (3, 13 and 23 all get '3'), but neighbouring rows always
    // differ, which is enough to show a move by one.
    screen.At(row, 1).ch = static_cast<std::uint8_t>('0' + row % 10);
  }
  return screen;
}

TEST(VideoScreen, StartsBlankInLightGrey) {
  VideoScreen screen;
  EXPECT_EQ(screen.At(13, 40), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.RowText(1), "");
}

TEST(VideoScreen, PositionsOffTheScreenLandOnItsEdge) {
  VideoScreen screen;
  // Addresses are compared because every cell of a new screen is equal, so comparing contents
  // would prove nothing.
  EXPECT_EQ(&screen.At(0, -5), &screen.At(1, 1));
  EXPECT_EQ(&screen.At(30, 99), &screen.At(25, 80));
  EXPECT_EQ(&screen.At(12, 81), &screen.At(12, 80));
  // Cell (1, 80) has index 79 and (2, 1) has index 80. Without the column clamp, column 81 would
  // spill into the next row in just this way.
  EXPECT_NE(&screen.At(1, 80), &screen.At(2, 1));
}

TEST(VideoScreen, ClearRowsFillsOnlyThoseRows) {
  VideoScreen screen = NumberedRows();
  screen.ClearRows(3, 4, 0x1E);
  EXPECT_EQ(screen.At(3, 1), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.At(4, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.RowText(2), "2");
  EXPECT_EQ(screen.RowText(5), "5");
}

TEST(VideoScreen, ScrollUpMovesRowsAndBlanksTheBottom) {
  VideoScreen screen = NumberedRows();
  // A mark in the last column with its own attribute shows that the full width moves, colours
  // included.
  screen.At(5, 80) = {'x', 0x4F};
  screen.ScrollUp(2, 5, 0x30);
  EXPECT_EQ(screen.RowText(1), "1");  // above: untouched
  EXPECT_EQ(screen.RowText(2), "3");
  EXPECT_EQ(screen.RowText(4), "5" + std::string(78, ' ') + "x");
  EXPECT_EQ(screen.At(4, 80).attr, 0x4F);
  EXPECT_EQ(screen.At(5, 1), (Cell{' ', 0x30}));
  EXPECT_EQ(screen.RowText(6), "6");  // below: untouched
}

TEST(VideoScreen, RowTextKeepsLeadingAndInnerBlanksAndRawBytes) {
  VideoScreen screen;
  screen.At(2, 3).ch = 'a';
  screen.At(2, 5).ch = 0xCD;
  EXPECT_EQ(screen.RowText(2), "  a \xCD");
}

TEST(VideoScreen, EqualityCoversCellsAndCursor) {
  VideoScreen a, b;
  EXPECT_EQ(a, b);
  b.At(25, 80).attr = 0x70;
  EXPECT_NE(a, b);
  // Copying makes the cells equal again, so the cursor column alone causes the next difference.
  b = a;
  b.cursorCol = 2;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace platform
