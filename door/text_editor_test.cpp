// The text editor: word wrap, the cursor keys across lines, Backspace and
// Delete joining lines, save and abort, the one-liner, and the plain form.
#include "door/text_editor.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using widget_test::kDown;
using widget_test::kEnd;
using widget_test::kHome;
using widget_test::kLeft;
using widget_test::kUp;

using Lines = std::vector<std::string>;

// The byte 0x1A (Ctrl-Z) ends EditText with true and keeps the text. It is a char array, so a
// script that joins it to a literal wraps it in std::string first.
constexpr char kSave[] = "\x1a";

// WrapOff shortens the line it is given and returns what belongs on the next one. The blank before
// the moved word stays behind: at width 10 "the quick brown" keeps "the quick ". A line of exactly
// the width is left whole, so "one two" fits in 7, while the eighth character of "one twox" sends
// "twox" on.
TEST(WrapOffTest, TheLastWordMovesALineWithoutBlanksIsCut) {
  struct Case {
    std::string line;
    int width;
    std::string kept, moved;
  };
  const Case cases[] = {
      {"short", 10, "short", ""},
      {"the quick brown", 10, "the quick ", "brown"},
      {"abcdefghijkl", 10, "abcdefghij", "kl"},
      {"one two", 7, "one two", ""},
      {"one twox", 7, "one ", "twox"},
  };
  for (const Case& c : cases) {
    // WrapOff changes its argument, so it gets a copy. The call must come before the check of what
    // was kept.
    std::string line = c.line;
    EXPECT_EQ(WrapOff(line, c.width), c.moved) << c.line;
    EXPECT_EQ(line, c.kept) << c.line;
  }
}

class TextEditorTest : public ::testing::Test {
 protected:
  TextEditorTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  const platform::VideoScreen& caller() { return fixture.line().callerScreen; }

  testing_fakes::DoorFixture fixture;
};

// The scripts rely on the cursor starting at the end of the last line: Left then Enter splits
// "abc" into "ab" and "c". In the width 12 case "the quick br" still fits and the next "o" moves
// "bro" down; the blank left at the end of the first line is gone from the saved text.
TEST_F(TextEditorTest, KeyScriptsGiveTheText) {
  struct Case {
    Lines initial;
    std::string keys;
    Lines saved;
  };
  const Case cases[] = {
      {{}, "hello\rworld" + std::string(kSave), {"hello", "world"}},
      {{}, "the quick brown fox" + std::string(kSave), {"the quick", "brown fox"}},  // width 12
      {{"abc", "def"}, kUp + kHome + "X" + kSave, {"Xabc", "def"}},
      {{"abc", "def"}, kHome + "\x08" + kSave, {"abcdef"}},            // Backspace joins
      {{"abc", "def"}, kUp + kEnd + "\x1b[3~" + kSave, {"abcdef"}},     // Delete joins
      {{"abc"}, kLeft + "\r" + kSave, {"ab", "c"}},                     // Enter splits
      {{"one", "two"}, kUp + kDown + kDown + "!" + kSave, {"one", "two!"}},
      {{"a", "", ""}, std::string(kSave), {"a"}},                       // empty lines at the end go
  };
  for (const Case& c : cases) {
    // A new door for each case, so no keys, clock time or screen carry over from the one before.
    testing_fakes::DoorFixture fresh;
    fresh.line().Type(100, c.keys);
    Lines lines = c.initial;
    EXPECT_TRUE(EditText({.top = 3, .rows = 5, .width = 12}, lines)) << c.keys;
    EXPECT_EQ(lines, c.saved) << c.keys;
  }
}

// With left = 5 the text starts after four blanks. "write" fills columns 5 to 9 of the third row,
// which leaves the cursor at row 6, column 10.
TEST_F(TextEditorTest, TheTextIsDrawnInTheAreaAndWrapsAsItIsTyped) {
  fixture.line().Type(100, "Doors are fun to write");
  fixture.line().Type(9000, kSave);
  Lines lines;
  EXPECT_TRUE(EditText({.top = 4, .left = 5, .rows = 3, .width = 10}, lines));
  EXPECT_EQ(caller().RowText(4), "    Doors are");
  EXPECT_EQ(caller().RowText(5), "    fun to");
  EXPECT_EQ(caller().RowText(6), "    write");
  EXPECT_EQ(caller().cursorRow, 6);
  EXPECT_EQ(caller().cursorCol, 10);
}

TEST_F(TextEditorTest, TheAreaScrollsWithTheCursor) {
  fixture.line().Type(100, "one\rtwo\rthree");
  fixture.line().Type(5000, kUp + kUp);
  fixture.line().Type(9000, kSave);
  // What the area showed while the door waited before the Up keys.
  std::string topRow;
  // The hook in place is kept and called after the look, so the clock still gets its events.
  auto next = fixture.clock().nextEvent;
  fixture.clock().nextEvent = [&, next] {
    // Each look before the Up keys at 5000 overwrites the last, so the final one stands, when all
    // three lines have been typed.
    if (fixture.clock().Elapsed() < 5000) topRow = fixture.line().callerScreen.RowText(10);
    return next();
  };
  Lines lines;
  EXPECT_TRUE(EditText({.top = 10, .rows = 2, .width = 20}, lines));
  EXPECT_EQ(topRow, "two") << "the third line scrolled the first out";
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
  EXPECT_EQ(caller().RowText(10), "one") << "back up at the top";
  EXPECT_EQ(caller().RowText(11), "two");
  EXPECT_EQ(caller().RowText(12), "") << "nothing drawn below the area";
}

TEST_F(TextEditorTest, EscapeAbortsAndLeavesTheTextAsItWas) {
  fixture.line().Type(100, "changed\x1b");
  Lines lines = {"as it was"};
  EXPECT_FALSE(EditText({}, lines));
  EXPECT_EQ(lines, Lines{"as it was"});
  // Escape and a time-out both return false; only this flag tells them apart.
  EXPECT_FALSE(fixture.state().answerTimedOut);
}

TEST_F(TextEditorTest, AOneLinerEndsWithEnterAndTakesNoMoreLines) {
  fixture.line().Type(100, "a wall for all nodes\r");
  Lines lines;
  // "a wall for" is exactly 10 characters. With maxLines = 1 there is no next line to wrap to, so
  // the rest is dropped and Enter ends the edit.
  EXPECT_TRUE(EditText({.rows = 1, .width = 10, .maxLines = 1}, lines));
  EXPECT_EQ(lines, Lines{"a wall for"}) << "a full one-liner refuses the rest";
}

TEST_F(TextEditorTest, TheTimeOutEndsWithoutSaving) {
  Lines lines = {"x"};
  EXPECT_FALSE(EditText({.timeout = 30}, lines));
  EXPECT_TRUE(fixture.state().answerTimedOut);
  EXPECT_EQ(lines, Lines{"x"});
}

TEST_F(TextEditorTest, APlainCallerWritesLineByLine) {
  fixture.state().ansiTerminal = false;
  fixture.line().Type(100, "first line\r");
  fixture.line().Type(200, "second\r");
  fixture.line().Type(300, "/s\r");
  Lines lines;
  EXPECT_TRUE(EditText({}, lines));
  EXPECT_EQ(lines, (Lines{"first line", "second"}));
  std::string sent = fixture.TakeSent();
  // The number 3 was already prompted when "/s" came, yet the command is not saved as a line.
  EXPECT_NE(sent.find("1: first line\r\n2: second\r\n3: /s"), std::string::npos) << sent;

  // The first edit has moved the clock on, so the new keys are timed from the present moment. "/a"
  // drops the "x" added after the two lines.
  fixture.line().Type(fixture.clock().Elapsed() + 100, "x\r/a\r");
  EXPECT_FALSE(EditText({}, lines));
  EXPECT_EQ(lines, (Lines{"first line", "second"}));
}

}  // namespace
}  // namespace door
