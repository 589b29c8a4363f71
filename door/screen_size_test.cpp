// The caller's screen size: the drop file's size or the record's page length first, the terminal's
// answer to a cursor sent to 999,999 for the rest, 80 x 24 when neither says.
#include "door/screen_size.h"

#include <gtest/gtest.h>

#include "door/caller_key.h"
#include "door/display.h"
#include "door/input.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

class ScreenSizeTest : public ::testing::Test {
 protected:
  ScreenSizeTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }
  testing_fakes::DoorFixture fixture;
};

TEST_F(ScreenSizeTest, TheTerminalIsAskedWhatTheRecordDoesNotSay) {
  struct Case {
    int pageLength;
    bool ansi;
    bool answers;
    ScreenSize size;
    int dropColumns = 0;  // what the drop file names (BBSDEV.DRP, CHAIN.TXT)
    int dropRows = 0;
  };
  const Case cases[] = {
      {0, true, true, {25, 80}},    // the caller's terminal is 80 x 25
      {40, true, true, {40, 80}},   // rows from the record, columns asked
      {0, true, false, {24, 80}},   // asked, no answer
      {30, false, true, {30, 80}},  // a plain terminal is not asked
      {0, false, true, {24, 80}},
      {24, true, true, {50, 132}, 132, 50},  // the drop file's size, not asked
      {0, false, true, {24, 132}, 132, 0},   // its columns, the default rows
  };
  for (const Case& c : cases) {
    testing_fakes::DoorFixture fresh;
    fresh.state().ansiTerminal = c.ansi;
    fresh.state().screenColumns = c.dropColumns;
    fresh.state().screenRows = c.dropRows;
    fresh.door().caller.pageLength = static_cast<std::int16_t>(c.pageLength);
    fresh.system.fakeLine().answersCursorRequest = c.answers;
    EXPECT_EQ(CallerScreenSize(), c.size) << c.pageLength << " " << c.ansi << c.answers;
    const bool asked = c.ansi && (c.dropColumns == 0 || c.dropRows == 0);
    EXPECT_EQ(fresh.TakeSent().find("\x1b[999;999H") != std::string::npos, asked);
  }
}

TEST_F(ScreenSizeTest, TheQuestionPutsTheCursorBackAndKeepsTheCallersKeys) {
  PrintText("here", {.row = 7, .col = 3});
  fixture.line().Type(10, "k");
  EXPECT_EQ(AskScreenSize(), (ScreenSize{25, 80}));
  EXPECT_EQ(fixture.line().callerScreen.cursorRow, 7);
  EXPECT_EQ(fixture.line().callerScreen.cursorCol, 7);
  EXPECT_LT(fixture.clock().Elapsed(), 1000);
  EXPECT_EQ(ReadCallerKey(1), 'k');
}

TEST_F(ScreenSizeTest, KeysTypedDuringTheQuestionReachAnInputFieldToo) {
  fixture.line().Type(10, "ab");
  AskScreenSize();
  fixture.line().Type(fixture.clock().Elapsed() + 100, "c\r");
  InputField({.maxLen = 10, .prompt = ""});
  EXPECT_EQ(fixture.state().answer, "abc");
}

TEST_F(ScreenSizeTest, ALocalCallIsNotAsked) {
  testing_fakes::DoorFixture local(false);
  EXPECT_EQ(AskScreenSize(), (ScreenSize{0, 0}));
  EXPECT_EQ(CallerScreenSize(), kDefaultScreenSize);
}

}  // namespace
}  // namespace door
