// Clearing to the end of a line: both screens, the background, the range
// rule, and what a terminal without ANSI is spared.
#include "door/clreol.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using platform::MakeAttr;

// Between them the tests print known text, call ClrEol and compare the console's cells, the
// caller's screen, the bytes on the line and the tracked cursor in the door state. The fixture's
// remote ANSI call is the usual setting; one test builds a local call instead, and one switches
// ANSI off. TakeSent empties the record of sent bytes, so it runs before a call whose own output
// is checked.
class ClrEolTest : public ::testing::Test {
 protected:
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }
  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }

  testing_fakes::DoorFixture fixture;
};

TEST_F(ClrEolTest, ClearsFromTheColumnToTheEndInTheBackgroundOnBothScreens) {
  for (int row : {22, 23}) PrintText(std::string(80, '#'), {.row = row, .col = 1});
  PrintText("here", {.row = 3, .col = 5});
  ClrEol(23, 21, 4);
  for (const platform::VideoScreen* screen : {&local(), &caller()}) {
    EXPECT_EQ(screen->RowText(23), std::string(20, '#'));
    EXPECT_EQ(screen->At(23, 21).attr, MakeAttr(15, 4));
    EXPECT_EQ(screen->At(23, 80).attr, MakeAttr(15, 4));
    EXPECT_EQ(screen->RowText(22), std::string(80, '#')) << "nothing scrolled";
  }
  EXPECT_EQ(fixture.state().row, 23) << "the caller's cursor went there";
  EXPECT_EQ(fixture.state().col, 21);
  EXPECT_EQ(local().cursorRow, 23);
  EXPECT_EQ(local().cursorCol, 21);
}

TEST_F(ClrEolTest, OutsideTheCallersScreenNothingHappens) {
  PrintText(std::string(80, '#'), {.row = 23, .col = 1});
  fixture.TakeSent();
  platform::VideoScreen before = local();
  // Each pair lies one step outside a limit of rows 1-23 and columns 1-80; row 24 exists on the
  // console but is still refused.
  for (auto [row, col] : {std::pair{0, 5}, {24, 1}, {23, 0}, {23, 81}}) ClrEol(row, col, 0);
  EXPECT_EQ(fixture.TakeSent(), "");
  EXPECT_EQ(local(), before);
}

TEST(ClrEolLocalTest, ALocalCallClearsOnlyTheConsoleAndKeepsTheCursor) {
  testing_fakes::DoorFixture fixture(false);
  const platform::VideoScreen& local = fixture.door().console.screen();
  PrintText(std::string(80, '#'), {.row = 10, .col = 1});
  PrintText("x", {.row = 4, .col = 9});
  ClrEol(10, 41, 0);
  EXPECT_EQ(local.RowText(10), std::string(40, '#'));
  EXPECT_EQ(fixture.state().row, 4);
  // The x at column 9 left the tracked cursor at column 10. With no caller to position, ClrEol
  // does not change it, and its closing empty print brings the console cursor back from row 10.
  EXPECT_EQ(fixture.state().col, 10);
  EXPECT_EQ(local.cursorCol, 10);
  EXPECT_EQ(fixture.TakeSent(), "");
}

TEST_F(ClrEolTest, ATerminalWithoutAnsiGetsNoEscapeSequences) {
  fixture.state().ansiTerminal = false;
  PrintText("plain text", {.row = 6, .col = 1});
  fixture.TakeSent();
  ClrEol(6, 3, 0);
  EXPECT_EQ(fixture.TakeSent(), "");
  EXPECT_EQ(local().RowText(6), "pl") << "the console still clears";
  EXPECT_EQ(fixture.state().row, 6) << "the caller's cursor did not move";
  // Ten characters from column 1 end at column 11, and the positioning print that would have moved
  // this to 3 is skipped.
  EXPECT_EQ(fixture.state().col, 11);
}

}  // namespace
}  // namespace door
