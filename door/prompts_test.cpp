// The continue and page prompts: where they appear, what ends them, and what
// they leave behind on the caller's bottom row.
#include "door/prompts.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

// Schedules key presses in milliseconds on the caller's line or the sysop's console, runs a
// prompt, and then looks at the bytes sent, both screens, the tracked position and the answer. The
// keys must be scheduled before the prompt is called, since the call returns only after the entry
// has ended.
class PromptTest : public ::testing::Test {
 protected:
  PromptTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }
  const platform::VideoScreen& local() { return fixture.door().console.screen(); }

  testing_fakes::DoorFixture fixture;
};

TEST_F(PromptTest, PressEnterWaitsOnRow23ForEnterAndIgnoresOtherKeys) {
  PrintText("text above", {.row = 10, .col = 5});
  fixture.line().Type(1000, "abc");
  fixture.line().Type(2000, "e");
  fixture.line().Type(5000, "\r");
  PressEnter();
  EXPECT_GE(fixture.clock().Elapsed(), 5000);
  std::string sent = fixture.TakeSent();
  // Centring counts the text without its marks: 27 characters give (80 - 27) / 2 = 26, where the
  // 30 raw ones would give 25.
  EXPECT_NE(sent.find("\x1b[23;26f\x1b[1;31;40m Press <"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[1;37;40m\x1b[5;37;40mENTER"), std::string::npos) << "ENTER blinks";
  EXPECT_EQ(sent.find("abc"), std::string::npos) << "nothing echoed";
  EXPECT_EQ(caller().RowText(23), "") << "the prompt is wiped";
  EXPECT_EQ(local().RowText(23), "");
  EXPECT_EQ(caller().RowText(10), "    text above");
  EXPECT_EQ(fixture.state().row, 10);
  // The ten characters of "text above" started in column 5, so the cursor goes back to column 15.
  EXPECT_EQ(fixture.state().col, 15);
}

TEST_F(PromptTest, PressEnterOnTheLastRowMovesTheScreenUpFirst) {
  PrintText("bottom line", {.row = 23, .col = 1});
  fixture.console().Press(3000, 13);
  PressEnter();
  // The new line scrolls the text up to row 22 before row 23 is cleared for the prompt; otherwise
  // the prompt would wipe it.
  EXPECT_EQ(local().RowText(22), "bottom line");
  EXPECT_EQ(local().RowText(23), "");
  EXPECT_EQ(caller().RowText(23), "");
}

TEST_F(PromptTest, WithoutAnsiThePromptsArePlainTextOnALineOfTheirOwn) {
  fixture.state().ansiTerminal = false;
  PrintText("some text", {});
  fixture.line().Type(1000, "\r");
  PressEnter();
  fixture.line().Type(2000, "x");
  PagePrompt();
  std::string sent = fixture.TakeSent();
  // The whole output is compared. The one line break between the prompts is the page prompt's own,
  // as the entry's break is suppressed, and the "x" is not echoed.
  EXPECT_EQ(sent, "some text\r\n" + std::string(27, ' ') + " Press <ENTER> to Continue " + "\r\n" +
                      std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit\r\n");
  EXPECT_EQ(fixture.state().answer, "x");
}

TEST_F(PromptTest, PagePromptReturnsAfterAnyOneKey) {
  fixture.line().Type(1500, "E");
  PagePrompt();
  EXPECT_EQ(fixture.state().answer, "E");
  EXPECT_LT(fixture.clock().Elapsed(), 2000);
  std::string sent = fixture.TakeSent();
  std::string prompt = " Press (ENTER) to Continue or (E) to Exit ";
  EXPECT_NE(sent.find("\x1b[23;19f"),  // centred: (80 - 42) / 2
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("\x1b[5;37;40mE\x1b[0m"), std::string::npos) << "E blinks";
  EXPECT_EQ(caller().RowText(23), "");

  // The clock runs on from the first prompt, so the next press is timed from now.
  fixture.console().Press(fixture.clock().Elapsed() + 100, ' ');
  PagePrompt();
  EXPECT_EQ(fixture.state().answer, " ") << "the sysop's key counts too";
}

}  // namespace
}  // namespace door
