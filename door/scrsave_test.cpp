// Screen save and replay: the word layout of the saved screen, and a replay
// that puts rows 1-23 back on both screens in runs of equal colours.
#include "door/scrsave.h"

#include <gtest/gtest.h>

#include <regex>

#include "door/boxit.h"
#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using platform::MakeAttr;

TEST(SavedScreenTest, CharacterInTheLowByteAttributeInTheHighByte) {
  struct Case {
    platform::Cell cell;
    std::uint16_t word;
  };
  const Case cases[] = {
      {{'A', 0x1E}, 0x1E41},  {{0xDB, 0x8F}, 0x8FDB}, {{' ', 0x07}, 0x0720},
      {{0x00, 0x00}, 0x0000}, {{0xFF, 0xFF}, 0xFFFF}, {{0xC4, MakeAttr(14, 4, true)}, 0xCEC4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellWord(c.cell), c.word) << int(c.cell.ch);
    EXPECT_EQ(WordCell(c.word), c.cell) << c.word;
  }
}

class ScreenSaveTest : public ::testing::Test {
 protected:
  ScreenSaveTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& local() { return fixture.door().console.screen(); }

  // The prints the caller received: one cursor position each.
  int PrintsSent() {
    std::string sent = fixture.TakeSent();
    std::regex position("\x1b\\[[0-9]+;[0-9]+f");
    return static_cast<int>(std::distance(std::sregex_iterator(sent.begin(), sent.end(), position),
                                          std::sregex_iterator()));
  }

  testing_fakes::DoorFixture fixture;
};

TEST_F(ScreenSaveTest, TheBufferHoldsEveryCellRowByRow) {
  ClearScreen(0);
  PrintText("Hi", {.fg = 14, .bg = 1, .row = 1, .col = 1});
  PrintText("!", {.fg = 12, .blink = true, .row = 23, .col = 80});
  SavedScreen buffer{};
  ScreenSave(buffer, 0, true);
  EXPECT_EQ(buffer[0], 0x1E48);
  EXPECT_EQ(buffer[1], 0x1E69);
  EXPECT_EQ(buffer[22 * 80 + 79], 0x8C21);
  EXPECT_EQ(buffer[23 * 80], CellWord(local().At(24, 1))) << "the status rows too";
  EXPECT_EQ(WordCell(buffer[23 * 80]).attr, MakeAttr(14, 4));
  SavedScreen slow{};
  ScreenSave(slow, 0, false);
  EXPECT_EQ(slow, buffer);
  ScreenSave(buffer, 1, true);
  for (std::uint16_t word : buffer) ASSERT_EQ(word, 0x0720) << "page 1 is never drawn on";
}

TEST_F(ScreenSaveTest, AReplayPutsRowsOneToTwentyThreeBackOnBothScreens) {
  ClearScreen(0);
  PrintText("Welcome", {.fg = 11, .row = 2, .col = 30});
  PrintText("blinking", {.fg = 4, .bg = 2, .blink = true, .row = 9, .col = 75});
  BoxIt({.top = 12, .left = 5, .bottom = 20, .right = 60, .style = 2, .fillBg = 1, .shadow = 0},
        "Box");
  PrintText(std::string(80, '*'), {.fg = 13, .row = 23, .col = 1});
  SavedScreen buffer{};
  ScreenSave(buffer, 0, true);
  platform::VideoScreen saved = local();
  ClearScreen(0);
  PrintText("something else entirely", {.fg = 10, .bg = 5, .row = 12, .col = 10});
  for (int i = 23 * 80; i < kSavedCells; ++i) buffer[i] = 0x1F5A;  // 'Z' on blue

  ReplayScreen(buffer);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(local().At(row, col), saved.At(row, col)) << row << "," << col;
      ASSERT_EQ(fixture.line().callerScreen.At(row, col), saved.At(row, col)) << row << "," << col;
    }
  EXPECT_EQ(local().RowText(25).find('Z'), std::string::npos) << "the status line stays";
  EXPECT_EQ(local().At(25, 60).ch, 'H');
}

// One print per run: a cell in other colours ends the run before it and is
// printed alone, and the next run starts after it.
TEST_F(ScreenSaveTest, CellsOfEqualColoursArePrintedTogether) {
  SavedScreen buffer;
  buffer.fill(0x0720);
  ClearScreen(0);
  fixture.TakeSent();
  ReplayScreen(buffer);
  EXPECT_EQ(PrintsSent(), 23);

  // Row 1: blanks, A alone, blanks (3 prints). Row 2: blanks, the first B
  // alone, a run of the second B, the blank after it alone, blanks (5).
  buffer[5] = 0x4F41;
  buffer[80 + 10] = buffer[80 + 11] = 0x1F42;
  ReplayScreen(buffer);
  EXPECT_EQ(PrintsSent(), 21 + 3 + 5);
  EXPECT_EQ(local().RowText(1), "     A");
  EXPECT_EQ(local().At(2, 12), (platform::Cell{'B', 0x1F}));
}

TEST_F(ScreenSaveTest, CharactersATerminalActsOnAreReplayedAsBlanks) {
  SavedScreen buffer;
  buffer.fill(0x0720);
  const int controls[] = {0, 7, 8, 9, 10, 12, 13, 27};
  for (int i = 0; i < 8; ++i) buffer[i] = static_cast<std::uint16_t>(0x0700 | controls[i]);
  buffer[8] = 0x0718;  // the up-arrow glyph is drawn like any character
  buffer[9] = 0x0741;
  ReplayScreen(buffer);
  EXPECT_EQ(fixture.line().callerScreen.RowText(1), std::string(8, ' ') +
                                                        "\x18"
                                                        "A");
  EXPECT_EQ(local().RowText(1), std::string(8, ' ') +
                                    "\x18"
                                    "A");
}

}  // namespace
}  // namespace door
