// Lines: caps and crossings as tables, then lines drawn over real frames on
// the local screen, the length rules and the direction error.
#include "door/lines.h"

#include <gtest/gtest.h>

#include "door/boxit.h"
#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

// Tests the lines in two layers. The tables compare LineCharsOf and CrossingOf directly with
// character codes, while the fixture's cases draw through the door and read the cells back from
// the console's screen model. Expected strings are put together from character codes so that they
// compare byte for byte with what the fixture collects from the cells. Within a case each call
// draws on what the earlier ones left, so the order of the calls decides which crossings appear.
std::string Cp(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += static_cast<char>(code);
  return text;
}

std::string Repeat(int count, int code) { return std::string(count, static_cast<char>(code)); }

TEST(LineCharsTest, CapsForEveryJoinAndLineStyle) {
  struct Case {
    bool horizontal;
    int join, line;
    LineChars chars;
  };
  // The four values are line, first cap, last cap and doubleLine. Join style 0 yields the same
  // caps as style 1 here; leaving the ends plain is up to DrawLine.
  const Case cases[] = {
      {true, 0, 1, {196, 195, 180, false}},
      {true, 0, 2, {205, 198, 181, true}},
      {true, 1, 1, {196, 195, 180, false}},
      {true, 1, 2, {205, 198, 181, true}},
      {true, 2, 1, {196, 199, 182, false}},
      {true, 2, 2, {205, 204, 185, true}},
      {false, 0, 1, {179, 194, 193, false}},
      {false, 0, 2, {186, 210, 208, true}},
      {false, 1, 1, {179, 194, 193, false}},
      {false, 1, 2, {186, 210, 208, true}},
      {false, 2, 1, {179, 209, 207, false}},
      {false, 2, 2, {186, 203, 202, true}},
      // Pairs the table does not list: a single line, single-frame caps.
      {true, 3, 2, {196, 195, 180, false}},
      {true, 2, 0, {196, 195, 180, false}},
      {false, -1, 2, {179, 194, 193, false}},
      {false, 1, 7, {179, 194, 193, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineCharsOf(c.horizontal, c.join, c.line), c.chars)
        << c.horizontal << " " << c.join << "/" << c.line;
}

TEST(LineCharsTest, CrossingsOverTheOtherDirectionsFrameLines) {
  struct Case {
    bool horizontal;
    int line;
    int existing;
    int result;
  };
  // Only a frame line of the other direction makes a crossing: a single horizontal line over 186
  // gives 215, but over 'x' or over 196 it stays 196.
  const Case cases[] = {
      {true, 1, 186, 215},  {true, 2, 186, 206},  {true, 1, 179, 197},  {true, 2, 179, 216},
      {true, 1, 'x', 196},  {true, 2, 205, 205},  {true, 1, 196, 196},  {false, 1, 205, 216},
      {false, 2, 205, 206}, {false, 1, 196, 197}, {false, 2, 196, 215}, {false, 1, ' ', 179},
      {false, 2, 186, 186}, {false, 1, 179, 179},
  };
  for (const Case& c : cases) {
    LineChars chars = LineCharsOf(c.horizontal, 1, c.line);
    EXPECT_EQ(CrossingOf(c.horizontal, chars, static_cast<std::uint8_t>(c.existing)), c.result)
        << c.horizontal << " " << c.line << " over " << c.existing;
  }
}

class DrawLineTest : public ::testing::Test {
 protected:
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }

  // Both ends are included and columns count from 1, so Cells(7, 10, 40) returns 31 characters.
  std::string Cells(int row, int from, int to) {
    std::string text;
    for (int col = from; col <= to; ++col) text += static_cast<char>(local().At(row, col).ch);
    return text;
  }
  std::string Column(int col, int from, int to) {
    std::string text;
    for (int row = from; row <= to; ++row) text += static_cast<char>(local().At(row, col).ch);
    return text;
  }

  // Rows 24 and 25 are left out because the status line is on the local console only. ASSERT_EQ
  // leaves the helper at the first differing cell instead of reporting up to 1840 of them.
  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(local().At(row, col), fixture.line().callerScreen.At(row, col))
            << row << "," << col;
  }

  testing_fakes::DoorFixture fixture;
};

// A single box split by a vertical line, then crossed by a double line from
// border to border.
TEST_F(DrawLineTest, LinesJoinTheFrameAndCrossEachOther) {
  BoxIt({.top = 5, .left = 10, .bottom = 10, .right = 40, .style = 1});
  // Six cells from row 5 end on row 10, so both caps land on the box's top and bottom borders.
  DrawLine({.row = 5, .col = 25, .length = 6, .direction = "v", .joinStyle = 1});
  EXPECT_EQ(Column(25, 5, 10), Cp({194, 179, 179, 179, 179, 193}));
  DrawLine({.row = 7,
            .col = 10,
            .length = 31,
            .direction = "H",
            .joinStyle = 1,
            .lineStyle = 2,
            .fg = 14,
            .bg = 1});
  // The vertical line in column 25 is the 16th of the 31 cells: 1 cap, 14 line characters, the
  // crossing, 14 more and the other cap.
  EXPECT_EQ(Cells(7, 10, 40),
            Cp({198}) + Repeat(14, 205) + Cp({216}) + Repeat(14, 205) + Cp({181}));
  EXPECT_EQ(local().At(7, 20).attr, platform::MakeAttr(14, 1));
  ExpectScreensAgree();
}

TEST_F(DrawLineTest, AVerticalLineJoinsADoubleFrameAndCrossesLinesOnTheWay) {
  BoxIt({.top = 2, .left = 30, .bottom = 12, .right = 50, .style = 2});
  DrawLine({.row = 5, .col = 30, .length = 21, .direction = "H", .joinStyle = 2});
  DrawLine({.row = 8, .col = 30, .length = 21, .direction = "H", .joinStyle = 2, .lineStyle = 2});
  DrawLine({.row = 2, .col = 40, .length = 11, .direction = "V", .joinStyle = 2});
  // The line covers rows 2 to 12 and meets the single line on row 5 (197) and the double one on
  // row 8 (216), so both must be drawn before it.
  EXPECT_EQ(Column(40, 2, 12), Cp({209, 179, 179, 197, 179, 179, 216, 179, 179, 179, 207}));
  EXPECT_EQ(Cells(5, 30, 31), Cp({199, 196}));
  EXPECT_EQ(Cells(8, 49, 50), Cp({205, 185}));
  DrawLine({.row = 3, .col = 45, .length = 9, .direction = "V", .lineStyle = 2});
  EXPECT_EQ(Column(45, 3, 11), Cp({186, 186, 215, 186, 186, 206, 186, 186, 186}))
      << "a plain line keeps its ends but still crosses";
  ExpectScreensAgree();
}

TEST_F(DrawLineTest, LengthsAndStartsAreKeptOnTheCallersScreen) {
  // The start row 30 is pulled up to 22 and the 20 cells are cut to the 10 that fit in columns 70
  // to 79.
  DrawLine({.row = 30, .col = 70, .length = 20, .direction = "H"});
  EXPECT_EQ(Cells(22, 69, 80), " " + Repeat(10, 196) + " ") << "row 22 at most, to column 79";
  DrawLine({.row = 20, .col = 5, .length = 10, .direction = "V"});
  EXPECT_EQ(Column(5, 19, 23), " " + Repeat(3, 179) + " ") << "rows 20-22 only";
  // With two cells there is room for the caps alone, so no 196 appears between them.
  DrawLine({.row = 2, .col = 3, .length = 0, .direction = "H", .joinStyle = 1});
  EXPECT_EQ(Cells(2, 2, 5), " " + Cp({195, 180}) + " ") << "at least two cells";
}

TEST_F(DrawLineTest, TheTrackedCursorStaysWhereItWas) {
  PrintText("abc", {.row = 4, .col = 7});
  DrawLine({.row = 12, .col = 1, .length = 40, .direction = "H", .lineStyle = 2});
  EXPECT_EQ(fixture.state().row, 4);
  EXPECT_EQ(fixture.state().col, 10);
}

TEST_F(DrawLineTest, AnyOtherDirectionShowsTheErrorAndDrawsNothing) {
  PrintText("before", {.row = 6, .col = 1});
  // This has to be a copy: local() returns a reference to the live screen, which would change
  // along with the drawing.
  platform::VideoScreen before = local();
  DrawLine({.row = 2, .col = 2, .length = 10, .direction = "x"});
  std::string error = "Invalid Direction! Must be H or V string variable.";
  EXPECT_EQ(local().RowText(7), std::string(14, ' ') + error) << "centred at column 15";
  EXPECT_EQ(local().At(7, 16).attr, platform::MakeAttr(12, 0, true));
  // Row 7 holds the error. Row 2, where the line was asked for, is among the rows compared, so a
  // stray cell there would fail.
  for (int row = 1; row <= 23; ++row) {
    if (row == 7) continue;
    EXPECT_EQ(local().RowText(row), before.RowText(row)) << row;
  }
  ExpectScreensAgree();
}

}  // namespace
}  // namespace door
