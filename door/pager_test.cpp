// The pager by the caller's screen length, its prompt and its quit keys, and
// the display the caller stops with a key.
#include "door/pager.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

// Each line carries its own number, counted from 1, so a test can tell from the last "Line N" on
// the screen how far the display got.
std::string Numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PagerTest : public ::testing::Test {
 protected:
  PagerTest() {
    fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
    dir.Write("LONG.TXT", Numbered(50));
  }

  widget_test::ScratchDir dir;
  testing_fakes::DoorFixture fixture;
};

TEST(PageLinesForTest, AllButThePromptsRow) {
  EXPECT_EQ(PageLinesFor(25), 24);
  EXPECT_EQ(PageLinesFor(50), 49);
  EXPECT_EQ(PageLinesFor(1), 1);
  EXPECT_EQ(PageLinesFor(0), 1);
}

TEST_F(PagerTest, PagesAreTheCallersScreenLengthAndQStops) {
  struct Case {
    int rows;
    std::string keys;
    bool whole;
    int prompts;
    std::string lastLine;
  };
  const Case cases[] = {
      {25, "  ", true, 2, "Line 50"},   // 24 + 24 + 2
      {11, "\r\rq", false, 3, "Line 30"},
      {30, "\x1b", false, 1, "Line 29"},
  };
  for (const Case& c : cases) {
    // A fixture for each case keeps one case's keys and output out of the next.
    testing_fakes::DoorFixture fresh;
    fresh.line().Type(100, c.keys);
    EXPECT_EQ(PageFile("LONG.TXT", {.rows = c.rows}), c.whole) << c.rows;
    std::string sent = fresh.TakeSent();
    EXPECT_EQ(Count(sent, "-- More --"), c.prompts) << c.rows;
    EXPECT_NE(sent.find(c.lastLine + "\x1b[0m\r\n"), std::string::npos) << c.rows;
    std::string after = "Line " + std::to_string(std::stoi(c.lastLine.substr(5)) + 1) + "\x1b";
    EXPECT_EQ(sent.find(after), std::string::npos) << c.rows;
  }
}

TEST_F(PagerTest, ThePageLengthComesFromTheRecordWhenNotGiven) {
  fixture.door().caller.pageLength = 11;  // ten lines a page
  fixture.line().Type(100, "q");
  EXPECT_FALSE(PageFile("LONG.TXT"));
  EXPECT_EQ(fixture.line().callerScreen.RowText(10), "Line 10");
  EXPECT_EQ(fixture.line().callerScreen.RowText(11), "") << "the prompt is wiped";
}

TEST_F(PagerTest, APlainCallerGetsPlainLines) {
  fixture.state().ansiTerminal = false;
  dir.Write("SHORT.TXT", Numbered(2));
  // Two lines fit on one page, so no prompt appears, and without the clear the output can be
  // compared byte for byte.
  EXPECT_TRUE(PageFile("SHORT.TXT", {.rows = 24, .clearFirst = false}));
  EXPECT_EQ(fixture.TakeSent(), "Line 1\r\nLine 2\r\n");
}

TEST_F(PagerTest, AKeyStopsTheDisplayAfterTheLineGoingOut) {
  fixture.line().Type(0, " ");
  // The key is already waiting when the display starts, yet one line still goes out before it
  // stops.
  fixture.clock().Advance(1);
  EXPECT_FALSE(ShowFileUntilKey("LONG.TXT"));
  std::string sent = fixture.TakeSent();
  EXPECT_EQ(Count(sent, "Line "), 1) << sent;
  EXPECT_FALSE(fixture.door().port.ComCharsWaiting() > 0) << "the key is used up";

  // This second display runs to the end only because the first one took the key off the line.
  EXPECT_TRUE(ShowFileUntilKey("LONG.TXT"));
  EXPECT_EQ(Count(fixture.TakeSent(), "Line "), 50);
}

TEST_F(PagerTest, AMissingFileIsReported) {
  // True here means that the caller did not stop the display, not that a file was shown.
  EXPECT_TRUE(PageFile("NONE.TXT", {.rows = 24}));
  EXPECT_NE(fixture.TakeSent().find("File not found!"), std::string::npos);
}

}  // namespace
}  // namespace door
