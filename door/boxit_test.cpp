// Boxes: the frame characters of every style, titles, fill, and shadows that
// shade what the local screen already shows.
#include "door/boxit.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using platform::MakeAttr;

// Takes ints so that codes above 127 and plain character literals can share one list; each is
// narrowed to a single CP437 byte.
std::string Cp(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += static_cast<char>(code);
  return text;
}

std::string Repeat(int count, int code) { return std::string(count, static_cast<char>(code)); }

// BoxIt prints to both screens, so the tests check single cells on the local one and then compare
// it with the caller's.
class BoxItTest : public ::testing::Test {
 protected:
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }
  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }

  // Columns `from`..`to` of a row of the local screen.
  std::string Cells(int row, int from, int to) {
    // Characters only; colours are checked apart, through attr. Rows and columns count from 1, and
    // both ends are included.
    std::string text;
    for (int col = from; col <= to; ++col) text += static_cast<char>(local().At(row, col).ch);
    return text;
  }

  // Compares characters and colours of the caller's 23 rows; the status rows below are left out. A
  // failed ASSERT leaves this helper at the first differing cell, but the calling test goes on.
  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(local().At(row, col), caller().At(row, col)) << row << "," << col;
  }

  testing_fakes::DoorFixture fixture;
};

TEST(BoxCharsTest, EveryStyleHasItsCornersSidesAndTitleBrackets) {
  struct Case {
    int style;
    BoxChars chars;
  };
  // The values follow the field order of BoxChars: four corners, vertical, horizontal, then the
  // title brackets. Styles 0, 5 and -2 reach the default branch from both sides of 1-4.
  const Case cases[] = {
      {1, {218, 191, 192, 217, 179, 196, 180, 195}},  {2, {201, 187, 200, 188, 186, 205, 181, 198}},
      {3, {214, 183, 211, 189, 186, 196, 180, 195}},  {4, {213, 184, 212, 190, 179, 205, 181, 198}},
      {0, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},  {5, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
      {-2, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxCharsOf(c.style), c.chars) << c.style;
}

TEST(BoxCharsTest, AShadowDimsBrightColoursAndGreysTheRest) {
  struct Case {
    std::uint8_t attr;
    int shadow;
    std::uint8_t shaded;
  };
  // Foreground 9 is the lowest that loses 8, while 8 itself stays 8, because 8 - 8 would turn it
  // black. The third case shows that nothing but the low four bits of the old attribute survives.
  const Case cases[] = {
      {MakeAttr(14, 1), 0, MakeAttr(6, 0)},       {MakeAttr(9, 0), 4, MakeAttr(1, 4)},
      {MakeAttr(15, 7, true), 1, MakeAttr(7, 1)}, {MakeAttr(8, 0), 0, MakeAttr(8, 0)},
      {MakeAttr(7, 0), 0, MakeAttr(8, 0)},        {MakeAttr(0, 7), 7, MakeAttr(8, 7)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShadowAttr(c.attr, c.shadow), c.shaded) << int(c.attr) << " " << c.shadow;
}

// The odd remainder of the top line goes to the right of the title.
TEST_F(BoxItTest, ATitleSitsBetweenBracketsInTheTopLine) {
  BoxIt({.top = 8,
         .left = 22,
         .bottom = 12,
         .right = 57,
         .style = 2,
         .borderFg = 14,
         .borderBg = 1,
         .titleFg = 15,
         .titleBg = 4},
        "Main Menu");
  // The inner width is 57 - 22 - 1 = 34 and the title with its two blanks takes 11, leaving 23.
  // The left run is 23 / 2 - 1 = 10, the right one 10 + 1 = 11.
  EXPECT_EQ(Cells(8, 22, 57), Cp({201}) + Repeat(10, 205) + Cp({181}) + " Main Menu " + Cp({198}) +
                                  Repeat(11, 205) + Cp({187}));
  EXPECT_EQ(local().At(8, 22).attr, MakeAttr(14, 1));
  // Column 34 is the blank before the title, just after the bracket in 33; the title ends in 44,
  // and the bracket in 45 is back in the border colours.
  EXPECT_EQ(local().At(8, 34).attr, MakeAttr(15, 4)) << "the title's own colours";
  EXPECT_EQ(local().At(8, 45).attr, MakeAttr(14, 1));
  for (int row = 9; row <= 11; ++row) {
    EXPECT_EQ(local().At(row, 22).ch, 186);
    EXPECT_EQ(local().At(row, 57).ch, 186);
  }
  EXPECT_EQ(Cells(12, 22, 57), Cp({200}) + Repeat(34, 205) + Cp({188}));
  ExpectScreensAgree();
}

TEST_F(BoxItTest, ATitleTooLongForTheLineIsDroppedAndTheCallersTextEmptied) {
  // One more than the limit of 34 - 4 = 30. It is a std::string variable because the overload for
  // string views works on a copy and could not show the emptying.
  std::string longTitle(31, 'T');
  BoxIt({.top = 2, .left = 22, .bottom = 4, .right = 57, .style = 1}, longTitle);
  EXPECT_EQ(longTitle, "");
  EXPECT_EQ(Cells(2, 22, 57), Cp({218}) + Repeat(34, 196) + Cp({191}));

  // Exactly at the limit: with its blanks the title takes 32 of 34 cells, so both runs have length
  // 0 and the brackets touch the corners.
  std::string fits(30, 'F');
  BoxIt({.top = 6, .left = 22, .bottom = 8, .right = 57, .style = 1}, fits);
  EXPECT_EQ(fits, std::string(30, 'F'));
  EXPECT_EQ(Cells(6, 22, 57), Cp({218, 180}) + " " + fits + " " + Cp({195, 191}));
}

TEST_F(BoxItTest, TheInsideIsFilledOnlyWhenAFillColourIsGiven) {
  // The text lies inside the next box, in columns 12 to 18. With both fill colours 0, only the
  // frame cells are printed, so it must survive.
  PrintText("keep me", {.row = 3, .col = 12});
  BoxIt({.top = 2, .left = 10, .bottom = 4, .right = 30, .style = 3});
  EXPECT_EQ(Cells(3, 10, 30),
            Cp({186, ' ', 'k', 'e', 'e', 'p', ' ', 'm', 'e'}) + std::string(11, ' ') + Cp({186}));
  EXPECT_EQ(Cells(2, 10, 12), Cp({214, 196, 196}));
  EXPECT_EQ(Cells(4, 29, 30), Cp({196, 189}));

  // A background alone is enough to switch the fill on, even with foreground 0.
  BoxIt({.top = 6,
         .left = 10,
         .bottom = 8,
         .right = 30,
         .style = 4,
         .fillFg = 0,
         .fillBg = 2,
         .fillChar = 176});
  EXPECT_EQ(Cells(7, 11, 29), Repeat(19, 176));
  EXPECT_EQ(local().At(7, 11).attr, MakeAttr(0, 2));
  EXPECT_EQ(Cells(6, 10, 11), Cp({213, 205}));
  ExpectScreensAgree();
  // Text written to the console next comes out in the fill colours.
  fixture.door().console.Write("x");
  // The cursor has moved past the x, so the cell just written is one column back.
  EXPECT_EQ(local().At(local().cursorRow, local().cursorCol - 1).attr, MakeAttr(0, 2));
}

TEST_F(BoxItTest, AnyOtherStyleDrawsBlanks) {
  // The row of marks shows that an unknown style still prints its frame, as blanks over what was
  // there, and does not skip it.
  PrintText(std::string(20, '#'), {.row = 5, .col = 1});
  BoxIt({.top = 5, .left = 1, .bottom = 7, .right = 20, .style = 9});
  EXPECT_EQ(Cells(5, 1, 20), std::string(20, ' '));
}

// The shadow keeps the characters beside and below the box and only dims
// them, so earlier text shows through it.
TEST_F(BoxItTest, TheShadowReprintsWhatTheLocalScreenShowsInTheShadowColours) {
  // Each row has its own letter, so a cell copied from the wrong row would show. Rows 1 to 4 are
  // bright (14, shaded to 6) and the others dark (3, shaded to 8), which covers both branches of
  // ShadowAttr.
  for (int row = 1; row <= 10; ++row)
    PrintText(std::string(40, static_cast<char>('a' + row)),
              {.fg = row < 5 ? 14 : 3, .row = row, .col = 1});
  BoxIt({.top = 2, .left = 5, .bottom = 6, .right = 20, .style = 1, .shadow = 0});
  for (int row = 3; row <= 6; ++row) {
    for (int col : {21, 22}) {
      EXPECT_EQ(local().At(row, col).ch, 'a' + row) << row << "," << col;
      EXPECT_EQ(local().At(row, col).attr, row < 5 ? MakeAttr(6, 0) : MakeAttr(8, 0));
    }
    EXPECT_EQ(local().At(row, 23).attr, MakeAttr(row < 5 ? 14 : 3, 0)) << "one column too far";
  }
  EXPECT_EQ(local().At(2, 21).attr, MakeAttr(14, 0)) << "none beside the top line";
  // The lower shadow starts two columns in from the left edge, 5 + 2 = 7, and ends two past the
  // right one, 20 + 2 = 22.
  for (int col = 7; col <= 22; ++col) {
    EXPECT_EQ(local().At(7, col).ch, 'h');
    EXPECT_EQ(local().At(7, col).attr, MakeAttr(8, 0));
  }
  EXPECT_EQ(local().At(7, 6).attr, MakeAttr(3, 0));
  ExpectScreensAgree();
}

TEST_F(BoxItTest, AShadowStopsAtTheLastColumnAndTheCallersLastRow) {
  // The shadow would need columns 80 and 81 and row 24. Shade cuts the columns off at 80 and skips
  // a row below the caller's last.
  BoxIt({.top = 20, .left = 60, .bottom = 23, .right = 79, .style = 2, .shadow = 1});
  EXPECT_EQ(local().At(21, 80).attr, MakeAttr(8, 1));
  EXPECT_EQ(local().At(22, 1).attr, MakeAttr(7, 0)) << "nothing wraps to the next row";
  EXPECT_EQ(Cells(23, 60, 79), Cp({200}) + Repeat(18, 205) + Cp({188}))
      << "no shadow row below the caller's screen lands on it";
  EXPECT_EQ(local().At(23, 80).attr, MakeAttr(8, 1));
  ExpectScreensAgree();
}

}  // namespace
}  // namespace door
