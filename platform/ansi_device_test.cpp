// The ANSI console driver: text, control characters, wrap and scrolling,
// each control sequence, and the malformed input that must never show.
#include "platform/ansi_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Feeds byte strings to an AnsiDevice and compares the VideoScreen beneath it, the cursor, the
// attribute and the callbacks with fixed expectations. Writes go through the device, while results
// are mostly read from the screen itself, so parsing and drawing are checked together. Within a
// test the device keeps its state from one write to the next, which is why loops over cases first
// put back the cursor or the attribute. ScrollRegionTest builds on the same fixture, narrowing the
// region and marking the rows below it so that stray scrolling or erasing shows.
class AnsiDeviceTest : public testing::Test {
 protected:
  void Write(std::string_view bytes) { device.Write(bytes); }
  std::string Row(int row) const { return screen.RowText(row); }
  std::pair<int, int> Cursor() const {
    return {screen.cursorRow, screen.cursorCol};
  }

  // Declared before the device, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  VideoScreen screen;
  AnsiDevice device{screen};
};

TEST_F(AnsiDeviceTest, TextGoesAtTheCursorInTheCurrentAttribute) {
  device.MoveCursor(3, 10);
  device.SetAttr(0x1E);
  Write("Hi");
  EXPECT_EQ(Row(3), std::string(9, ' ') + "Hi");
  EXPECT_EQ(screen.At(3, 11), (Cell{'i', 0x1E}));
  EXPECT_EQ(Cursor(), std::make_pair(3, 12));
}

struct CursorCase {
  std::string_view bytes;
  int row, col;
};

TEST_F(AnsiDeviceTest, ControlCharactersAndMovesPlaceTheCursor) {
  // A tab goes to the next stop of eight columns, so column 1 gives 9 and column 9 gives 17; from
  // column 75 it stops at the edge, 80. A line feed keeps the column. Missing or zero parameters
  // count as 1.
  const CursorCase cases[] = {
      {"abc\b", 1, 3},
      {"\b\b", 1, 1},
      {"\t", 1, 9},
      {"abcdefgh\t", 1, 17},
      {"\x1b[1;75H\t", 1, 80},
      {"\x1b[5;5H\r", 5, 1},
      {"\x1b[5;5H\n", 6, 5},
      {"\x1b[H", 1, 1},
      {"\x1b[5;10H", 5, 10},
      {"\x1b[5;10f", 5, 10},
      {"\x1b[99;99H", 25, 80},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[;7H", 1, 7},
      {"\x1b[12H", 12, 1},
      {"\x1b[10;10H\x1b[3A", 7, 10},
      {"\x1b[10;10H\x1b[A", 9, 10},
      {"\x1b[3;3H\x1b[9A", 1, 3},
      {"\x1b[20;3H\x1b[9B", 25, 3},
      {"\x1b[3;3H\x1b[5C", 3, 8},
      {"\x1b[3;3H\x1b[99C", 3, 80},
      {"\x1b[3;30H\x1b[4D", 3, 26},
      {"\x1b[3;3H\x1b[D\x1b[D\x1b[D", 3, 1},
      {"\x1b[4;4H\x1b[s\x1b[20;20H\x1b[u", 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    // Only the cursor is put back between cases; text drawn by earlier ones stays, which is
    // harmless because cells are not compared.
    device.MoveCursor(1, 1);
    Write(c.bytes);
    EXPECT_EQ(Cursor(), std::make_pair(c.row, c.col));
  }
}

TEST_F(AnsiDeviceTest, OtherControlBytesAndHighBytesAreDrawn) {
  Write(std::string("\x01\x1a\x7f\x80\xff", 5));
  Write(std::string("\0z", 2));  // NUL is padding
  EXPECT_EQ(Row(1), "\x01\x1a\x7f\x80\xffz");
}

// The glyph of a control code, as a UTF-8 terminal receives it, is drawn;
// and a character inside a sequence ends the sequence.
TEST_F(AnsiDeviceTest, DrawPutsEvenAControlCodeAsText) {
  Write("a");
  device.Draw('\r');
  device.Draw(0x1B);
  // The sequence is left open on purpose: the drawn glyph must end it, so that the "m" after it
  // lands as text and not as a colour change.
  Write("\x1b[1;");
  device.Draw(0xC9);
  Write("m");
  EXPECT_EQ(Row(1), "a\r\x1b\xC9m");
  EXPECT_EQ(Cursor(), std::make_pair(1, 6));
}

TEST_F(AnsiDeviceTest, BellRingsWithoutDrawing) {
  int rings = 0;
  device.onBell = [&rings] { ++rings; };
  Write("a\ab\a");
  EXPECT_EQ(rings, 2);
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(AnsiDeviceTest, TheLastColumnWrapsOnlyWhenTheNextCharacterComes) {
  // Eighty characters fill the row and leave the cursor on column 80 with the wrap pending; the
  // 81st goes to row 2, column 1.
  Write(std::string(80, '='));
  EXPECT_EQ(Cursor(), std::make_pair(1, 80));
  Write("x");
  EXPECT_EQ(Row(2), "x");
  EXPECT_EQ(Cursor(), std::make_pair(2, 2));
}

TEST_F(AnsiDeviceTest, AFullLineThenCrLfGoesDownOneRowOnly) {
  // The carriage return has to drop the pending wrap. If the wrap were still carried out, the line
  // feed would leave "next" on row 3.
  Write(std::string(80, '=') + "\r\nnext");
  EXPECT_EQ(Row(2), "next");
}

TEST_F(AnsiDeviceTest, AMoveCancelsThePendingWrap) {
  // Even a move to the cell the cursor is already on drops the wrap, so "!" replaces the 80th "="
  // instead of starting row 2.
  Write(std::string(80, '=') + "\x1b[1;80H!");
  EXPECT_EQ(Row(1), std::string(79, '=') + "!");
  EXPECT_EQ(Row(2), "");
}

// The status line sits below a 1..23 region in these tests.
class ScrollRegionTest : public AnsiDeviceTest {
 protected:
  void SetUp() override {
    device.SetScrollRegion(1, 23);
    // The markers are put straight into the cells, since they must not depend on the device under
    // test.
    screen.At(24, 1).ch = 'S';
    screen.At(25, 1).ch = 'T';
    Write("\x1b[1;1Hfirst\x1b[22;1Hlast but one\x1b[23;1Hlast");
  }
  void ExpectStatusLineKept() const {
    EXPECT_EQ(Row(24), "S");
    EXPECT_EQ(Row(25), "T");
  }
};

TEST_F(ScrollRegionTest, LineFeedOnTheBottomRowScrollsTheRegion) {
  device.SetAttr(0x1F);
  Write("\x1b[23;5H\n");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(21), "last but one");
  EXPECT_EQ(Row(22), "last");
  // The row that scrolls in is blank in the current attribute, not in the one its old text had.
  EXPECT_EQ(screen.At(23, 1), (Cell{' ', 0x1F}));
  EXPECT_EQ(Cursor(), std::make_pair(23, 5));
  ExpectStatusLineKept();
}

TEST_F(ScrollRegionTest, WrapOnTheBottomRowScrollsTheRegion) {
  // The dashes fill row 23, the region's last, so the "+" forces a wrap that scrolls them up to
  // row 22.
  Write("\x1b[23;1H" + std::string(80, '-') + "+");
  EXPECT_EQ(Row(22), std::string(80, '-'));
  EXPECT_EQ(Row(23), "+");
  ExpectStatusLineKept();
}

TEST_F(ScrollRegionTest, LineFeedBelowTheRegionStopsAtTheLastRow) {
  // Row 25 is outside the region and the last on the screen, so neither line feed may move the
  // cursor or scroll anything.
  Write("\x1b[25;3H\n\n");
  EXPECT_EQ(Cursor(), std::make_pair(25, 3));
  EXPECT_EQ(Row(1), "first");
  ExpectStatusLineKept();
}

TEST_F(ScrollRegionTest, FormFeedAndClearScreenClearTheRegionAndHome) {
  for (std::string_view clear : {"\f", "\x1b[2J"}) {
    // Blue background over the default grey makes 0x17, the attribute that the cleared cells must
    // take on.
    Write("\x1b[1;1Hfirst\x1b[10;10H\x1b[44m");
    Write(clear);
    Write("\x1b[0m");
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(screen.At(12, 40).attr, 0x17);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    ExpectStatusLineKept();
  }
}

TEST_F(ScrollRegionTest, ClearScreenHomesToTheTopOfTheRegion) {
  device.SetScrollRegion(3, 23);
  Write("\x1b[2J");
  EXPECT_EQ(Row(1), "first");  // above the region
  EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(ScrollRegionTest, EraseDownAndUpStopAtTheRegion) {
  Write("\x1b[22;5H\x1b[J");
  EXPECT_EQ(Row(22), "last");
  EXPECT_EQ(Row(23), "");
  ExpectStatusLineKept();
  // Erasing up includes the cursor's own cell: from column 3, "last" keeps only its "t".
  Write("\x1b[22;3H\x1b[1J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(22), "   t");
  Write("\x1b[1;1Hfirst\x1b[1;3H\x1b[1J");  // on the region's top row
  EXPECT_EQ(Row(1), "   st");
  EXPECT_EQ(Row(2), "");
  Write("\x1b[24;1H\x1b[0J\x1b[1J");  // on the status line: nothing to do
  ExpectStatusLineKept();
}

TEST_F(AnsiDeviceTest, EraseInLineInTheCurrentAttribute) {
  const struct {
    std::string_view sequence, row;
  } cases[] = {{"\x1b[K", "abc"},
               {"\x1b[0K", "abc"},
               {"\x1b[1K", "    ef"},
               {"\x1b[2K", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
    Write("\x1b[0m\x1b[2;1H\x1b[2Kabcdef\x1b[2;4H\x1b[41m");
    Write(c.sequence);
    EXPECT_EQ(Row(2), c.row);
    // Only the erase to the left leaves "ef", a row of six characters, and never reaches column
    // 80, which keeps 0x07. The others fill it with grey on red, 0x47.
    EXPECT_EQ(screen.At(2, 80).attr, c.row.size() == 6 ? 0x07 : 0x47);
    EXPECT_EQ(Cursor(), std::make_pair(2, 4));
  }
}

TEST_F(AnsiDeviceTest, GraphicRenditionSetsTheAttribute) {
  // SGR counts red as 1 and blue as 4, the PC attribute the other way round, so 31 gives 0x04 and
  // 34 gives 0x01. Reverse swaps the colours but leaves the bright bit in place: "1;31;44" is
  // 0x1C, and 7 turns it into 0x49. Unknown codes are skipped, and an empty parameter is 0.
  const struct {
    std::string_view params;
    std::uint8_t attr;
  } cases[] = {
      {"", 0x07},          {"0", 0x07},     {"1", 0x0F},
      {"1;22", 0x07},      {"1;2", 0x07},   {"5", 0x87},
      {"6;25", 0x07},      {"31", 0x04},    {"34", 0x01},
      {"32", 0x02},        {"33;44", 0x16}, {"36;45", 0x53},
      {"7", 0x70},         {"7;27", 0x07},  {"1;31;44;7", 0x49},
      {"42;8", 0x22},      {"31;39", 0x07}, {"41;49", 0x07},
      {"99;31", 0x04},     {"1;0", 0x07},   {";1", 0x0F},
      {"1;5;37;40", 0x8F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.params));
    Write("\x1b[0m\x1b[" + std::string(c.params) + "m");
    EXPECT_EQ(device.attr(), c.attr);
  }
}

TEST_F(AnsiDeviceTest, GraphicRenditionBuildsOnTheAttributeSet) {
  device.SetAttr(0x1E);
  Write("\x1b[5m");
  EXPECT_EQ(device.attr(), 0x9E);
  // Reversing 0x9E swaps blue 1 and brown 6 while blink and bright stay where they were: 0x80 +
  // 0x60 + 0x08 + 0x01 = 0xE9.
  Write("\x1b[7mX");
  EXPECT_EQ(screen.At(1, 1).attr, 0xE9);
}

TEST_F(AnsiDeviceTest, CursorPositionReport) {
  std::vector<std::string> replies;
  device.onReply = [&replies](const std::string& r) { replies.push_back(r); };
  // Only the 6n request is answered; 5n must give no reply, and neither may leave anything on the
  // row.
  Write("\x1b[5;10H\x1b[6n\x1b[5n");
  EXPECT_EQ(replies, std::vector<std::string>{"\x1b[5;10R"});
  EXPECT_EQ(Row(5), "");
}

TEST_F(AnsiDeviceTest, ASequenceSplitAcrossWritesActsAsOne) {
  const std::string bytes = "\x1b[1;33;44m\x1b[12;30HA\x1b[2D\x1b[KB";
  VideoScreen whole;
  AnsiDevice(whole).Write(bytes);
  for (char ch : bytes) Write(std::string(1, ch));
  EXPECT_EQ(screen, whole);
  // "A" lands in column 30 and the cursor goes back from 31 to 29, so the erase removes "A" before
  // "B" is drawn.
  EXPECT_EQ(whole.At(12, 29), (Cell{'B', 0x1E}));
}

TEST_F(AnsiDeviceTest, PrivateUnknownAndForeignSequencesNeverShow) {
  Write("\x1b[?25l\x1b[=7h\x1b[>c\x1b[5X\x1b[2 q\x1b[1;2;3;4z");
  EXPECT_EQ(Row(1), "");
  // The literal is cut after some escapes because a hex escape takes in every hex digit that
  // follows, such as the "7a" or the "c" here.
  Write(
      "\x1b"
      "7a\x1b(Bb\x1b\x1b"
      "c");  // ESC and its next byte go
  EXPECT_EQ(Row(1), "aBbc");
  EXPECT_EQ(device.attr(), 0x07);
}

TEST_F(AnsiDeviceTest, AnOverlongParameterStringIsDiscarded) {
  Write("\x1b[" + std::string(29, '0') + "5;7H");  // 32 characters: fine
  EXPECT_EQ(Cursor(), std::make_pair(5, 7));
  // The whole sequence is dropped, its final letter included, so the cursor stays at 5;7 and no
  // digit shows.
  Write("\x1b[" + std::string(30, '0') + "9;9H");  // 33: too long
  Write("\x1b[" + std::string(5000, '1') + "m");
  EXPECT_EQ(Cursor(), std::make_pair(5, 7));
  EXPECT_EQ(device.attr(), 0x07);
  Write("ok\x1b[99999999999999999999;2H");  // huge numbers clamp
  EXPECT_EQ(Row(5), std::string(6, ' ') + "ok");
  EXPECT_EQ(Cursor(), std::make_pair(25, 2));
}

TEST_F(AnsiDeviceTest, AnEscapeInsideASequenceStartsAFreshOne) {
  // The unfinished "12" must not leak into the second sequence or onto the screen.
  Write("\x1b[12\x1b[5;5HX");
  EXPECT_EQ(screen.At(5, 5).ch, 'X');
  EXPECT_EQ(Row(1), "");
}

TEST_F(AnsiDeviceTest, ScrollRegionIsCheckedAndKeepsTheCursorInside) {
  // Refused are a top above row 1, a single row, a bottom past row 25 and a reversed pair; each
  // leaves the old region in force.
  for (auto [top, bottom] : {std::pair{0, 5}, {5, 5}, {5, 26}, {10, 3}}) {
    device.SetScrollRegion(top, bottom);
    EXPECT_EQ(device.scrollTop(), 1);
    EXPECT_EQ(device.scrollBottom(), 25);
  }
  device.MoveCursor(25, 40);
  device.SetScrollRegion(2, 23);
  EXPECT_EQ(device.scrollTop(), 2);
  EXPECT_EQ(device.scrollBottom(), 23);
  EXPECT_EQ(Cursor(), std::make_pair(23, 40));
}

TEST_F(AnsiDeviceTest, MoveCursorClamps) {
  device.MoveCursor(-3, 200);
  EXPECT_EQ(Cursor(), std::make_pair(1, 80));
  device.MoveCursor(26, 0);
  EXPECT_EQ(Cursor(), std::make_pair(25, 1));
}

}  // namespace
}  // namespace platform
