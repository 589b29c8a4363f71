// Caller output on the fakes: the exact bytes PrintText, NewLines and
// ClearScreen put on the line, what the local console shows for them, the
// tracked cursor, and the terminal detection in virtual time.
#include "door/display.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "door/transfer.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using platform::MakeAttr;
using testing_fakes::DoorFixture;

const std::string E = "\x1b";
const std::string kReset = E + "[0m";
// Bright white on black, the colour of a Print left at its defaults (fg 15, bg 0), so tests that
// set no colour expect it after the position.
const std::string kWhite = E + "[1;37;40m";

// Ends in `f`, the form PrintText sends. ClearScreen and the UTF-8 question end their cursor moves
// in `H`, so this helper does not fit their bytes.
std::string Position(int row, int col) {
  return E + "[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

// `count` cells of one row as text.
std::string Chars(const platform::VideoScreen& screen, int row, int col,
                  int count) {
  // Reads cell by cell, so leading blanks and untouched cells count too; the caller must keep col
  // + count - 1 within the row.
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen.At(row, col + i).ch);
  return text;
}

// True when `count` cells from (row, col) all carry `attr`.
bool AllAttr(const platform::VideoScreen& screen, int row, int col, int count,
             std::uint8_t attr) {
  for (int i = 0; i < count; ++i)
    if (screen.At(row, col + i).attr != attr) return false;
  return true;
}

// What the door's next reads from the caller give at `at` ms into the call.
std::string Received(DoorFixture& f, platform::Millis at) {
  // Advance takes a distance, not a time, so `at` must not lie before the time already elapsed.
  // Input scheduled up to `at` has then arrived, and the loop below drains it.
  f.clock().Advance(at - f.clock().Elapsed());
  std::string bytes;
  while (f.door().port.ComCharsWaiting() > 0)
    bytes += static_cast<char>(f.door().port.ComReadChar());
  return bytes;
}

// GoogleTest builds a new object of this class for each test, so state changed in one test does
// not reach the next. Tests that need a fresh door for each case inside one body make their own
// DoorFixture.
class DisplayTest : public ::testing::Test {
 protected:
  DoorFixture f;
};

TEST_F(DisplayTest, PressEnterSendsPositionColoursAndResetInOrder) {
  PrintText("Press ^ENTER^", {.fg = 15, .bg = 0, .row = 5, .col = 1, .markup = true});
  // The order is position, base colour, "Press ", reset, span colour, "ENTER", reset, base colour,
  // final reset. The base colour returns after the span even though no text follows it. Colour 12
  // goes out as 1;31: the intensity digit, then ANSI red.
  EXPECT_EQ(f.TakeSent(), Position(5, 1) + kWhite + "Press " + kReset + E +
                              "[1;31;40mENTER" + kReset + kWhite + kReset);
  EXPECT_EQ(f.state().row, 5);
  // Eleven visible characters from column 1 leave the cursor at 12; the two marks take no column.
  EXPECT_EQ(f.state().col, 12);
}

TEST_F(DisplayTest, PressEnterShowsInItsColoursOnBothScreens) {
  PrintText("Press ^ENTER^", {.row = 5, .col = 1, .markup = true});
  // One screen is drawn directly and the other is rebuilt from the sent bytes, so a colour that
  // goes wrong on just one of the two paths shows up here. "Press " fills columns 1-6 with its
  // blank, and "ENTER" starts at 7.
  for (const platform::VideoScreen* screen : {&f.console().shown, &f.line().callerScreen}) {
    EXPECT_EQ(screen->RowText(5), "Press ENTER");
    EXPECT_TRUE(AllAttr(*screen, 5, 1, 6, MakeAttr(15, 0)));
    EXPECT_TRUE(AllAttr(*screen, 5, 7, 5, MakeAttr(12, 0)));
  }
}

TEST_F(DisplayTest, WithoutAnsiOnlyThePlainCopyIsSent) {
  // A plain terminal gets no position, colour or reset, and the marks are still stripped. The
  // tracked column moves to 12 all the same, because the local console and later output depend on
  // it.
  f.state().ansiTerminal = false;
  PrintText("Press ^ENTER^", {.row = 5, .col = 1, .markup = true});
  EXPECT_EQ(f.TakeSent(), "Press ENTER");
  EXPECT_EQ(f.state().col, 12);
}

TEST_F(DisplayTest, WithoutColourThePositionAndResetGoButNoColour) {
  // ANSI stays on here: the two settings are separate, and this one drops the colour codes, both
  // the base colour 12 on 1 and the span's, while cursor movement and the closing reset remain.
  f.state().colourAllowed = false;
  PrintText("Press ^ENTER^", {.fg = 12, .bg = 1, .row = 5, .col = 1, .markup = true});
  EXPECT_EQ(f.TakeSent(), Position(5, 1) + "Press ENTER" + kReset);
}

TEST_F(DisplayTest, BlinkingAndDimSpansReachBothScreens) {
  struct Case {
    std::string text;
    Print print;
    std::string shown;
    int spanCol, spanLength;
    std::uint8_t spanAttr;
  };
  // `%` before a mark adds blinking and `*` takes the dark version, in either order: `^` alone
  // gives 12, `*^` gives 4, eight less. Span columns count visible characters, so in "a *@word@ b"
  // the span starts at 3, after "a ".
  const Case cases[] = {
      {"Press %}ENTER} now", {.markup = true}, "Press ENTER now", 7, 5, MakeAttr(15, 0, true)},
      {"a *@word@ b", {.markup = true}, "a word b", 3, 4, MakeAttr(3, 0)},
      {"%*{brown{", {.markup = true}, "brown", 1, 5, MakeAttr(6, 0, true)},
      {"*%^red^", {.markup = true}, "red", 1, 3, MakeAttr(4, 0, true)},
      {"bright", {.fg = 14, .bg = 1, .blink = true}, "bright", 1, 6, MakeAttr(14, 1, true)},
  };
  int row = 1;
  for (const Case& c : cases) {
    Print print = c.print;
    // Each case gets a row of its own, so an earlier case's cells cannot satisfy a later check.
    print.row = row;
    print.col = 1;
    PrintText(c.text, print);
    for (const platform::VideoScreen* screen : {&f.console().shown, &f.line().callerScreen}) {
      EXPECT_EQ(screen->RowText(row), c.shown) << c.text;
      EXPECT_TRUE(AllAttr(*screen, row, c.spanCol, c.spanLength, c.spanAttr)) << c.text;
    }
    ++row;
  }
}

TEST_F(DisplayTest, ADarkBlinkingBaseColourReplacesTheIntensityDigit) {
  PrintText("base", {.fg = 4, .blink = true, .row = 2, .col = 1});
  // Blinking sends 5 where a bright colour would send 1, so dark red is 5;31;40. The second check
  // makes sure the caller's screen ends with attribute 4 blinking, not the bright 12.
  EXPECT_EQ(f.TakeSent(), Position(2, 1) + E + "[5;31;40mbase" + kReset);
  EXPECT_TRUE(AllAttr(f.line().callerScreen, 2, 1, 4, MakeAttr(4, 0, true)));
}

TEST_F(DisplayTest, AnUnpairedMarkIsShownAsItStandsInOneColour) {
  // The lone `@` is ordinary text: it is sent, takes a cell and counts for the cursor. Fourteen
  // characters from column 3 end at 17, and no colour change splits the text.
  PrintText("mail me @ home", {.fg = 10, .row = 2, .col = 3, .markup = true});
  EXPECT_EQ(f.TakeSent(), Position(2, 3) + E + "[1;32;40mmail me @ home" + kReset);
  EXPECT_EQ(f.line().callerScreen.RowText(2), "  mail me @ home");
  EXPECT_TRUE(AllAttr(f.console().shown, 2, 3, 14, MakeAttr(10, 0)));
  EXPECT_EQ(f.state().col, 17);
}

TEST_F(DisplayTest, CentringUsesTheVisibleLength) {
  struct Case {
    std::string text;
    bool markup;
    int col;
  };
  // The column is half of what the text leaves free of 80, but at least 1: 20 characters leave 60,
  // giving 30; 76 leave 4, giving 2; 80 leave nothing, which becomes 1. Empty text lands at 40.
  const Case cases[] = {
      {std::string(20, 'x'), false, 30},
      {"^" + std::string(20, 'x') + "^", true, 30},  // the marks are not seen
      {std::string(79, 'x'), false, 1},
      {std::string(80, 'x'), false, 1},
      {std::string(76, 'x'), false, 2},
      {"", false, 40},
      {std::string(81, 'x'), false, 7},  // too long: the given column stays
  };
  for (const Case& c : cases) {
    f.TakeSent();
    PrintText(c.text, {.row = 4, .col = 7, .centre = true, .markup = c.markup});
    // Comparing the prefix ignores the colour and text after it. The prefix includes the closing
    // `f`, so column 3 cannot pass for column 30.
    EXPECT_EQ(f.TakeSent().substr(0, Position(4, c.col).size()), Position(4, c.col))
        << c.text.size();
  }
}

TEST_F(DisplayTest, CaseModeWritesBackIntoTheCallersVariable) {
  struct Case {
    int caseMode;
    std::string after;
  };
  // Values other than 1 and -1 leave the text alone, which the case with 2 pins down.
  const Case cases[] = {{1, "MIXED CASE 7"}, {-1, "mixed case 7"}, {0, "Mixed Case 7"},
                        {2, "Mixed Case 7"}};
  for (const Case& c : cases) {
    // A named, non-const string selects the overload taking `std::string&`, the one that writes
    // back. A literal or a const string would go to the `string_view` overload, and there would be
    // no change to observe.
    std::string text = "Mixed Case 7";
    f.TakeSent();
    PrintText(text, {.row = 1, .col = 1, .caseMode = c.caseMode});
    EXPECT_EQ(text, c.after) << c.caseMode;
    EXPECT_EQ(f.TakeSent(), Position(1, 1) + kWhite + c.after + kReset);
  }
}

TEST_F(DisplayTest, BeepAppendsABelOnTheLineOnly) {
  PrintText("hey", {.beep = true, .row = 3, .col = 1});
  // The BEL comes after the reset, at the very end. The local bell count stays 0, so a beep meant
  // for the caller does not ring at the console.
  EXPECT_EQ(f.TakeSent(), Position(3, 1) + kWhite + "hey" + kReset + "\a");
  EXPECT_EQ(f.console().bells, 0);
  EXPECT_EQ(f.console().shown.RowText(3), "hey");
}

TEST_F(DisplayTest, LocalModeSendsNothingButTheConsoleShowsTheText) {
  f.state().localMode = true;
  PrintText("only here", {.fg = 11, .beep = true, .row = 6, .col = 10});
  NewLines(2);
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(Chars(f.console().shown, 6, 10, 9), "only here");
  EXPECT_TRUE(AllAttr(f.console().shown, 6, 10, 9, MakeAttr(11, 0)));
}

TEST_F(DisplayTest, WithoutTheLocalScreenTheConsoleIsLeftAlone) {
  f.state().localScreen = false;
  // The count is taken first and compared afterwards because the fixture may already have
  // refreshed the console; what matters is that printing adds no refresh.
  int shows = f.console().shows;
  PrintText("remote only", {.row = 6, .col = 1});
  EXPECT_EQ(f.console().shows, shows);
  EXPECT_EQ(f.console().shown.RowText(6), "");
  EXPECT_EQ(f.line().callerScreen.RowText(6), "remote only");
}

TEST_F(DisplayTest, TheConsoleShowsTheTextAtItsRowAndColumnInItsAttribute) {
  PrintText("cell", {.fg = 2, .bg = 5, .row = 12, .col = 33});
  EXPECT_EQ(Chars(f.console().shown, 12, 33, 4), "cell");
  EXPECT_TRUE(AllAttr(f.console().shown, 12, 33, 4, MakeAttr(2, 5)));
  // The blank to the left rules out a text that starts one column too early.
  EXPECT_EQ(f.console().shown.At(12, 32).ch, ' ');
}

TEST_F(DisplayTest, TheTrackedCursorIsClamped) {
  struct Case {
    int startRow, startCol;
    Print print;
    std::string text;
    int sentRow, sentCol;  // where the text went
    int row, col;          // where the next output goes
  };
  // Rows are held to 1-23 and columns to 1-80, both before printing and after: 75 plus ten
  // characters would be 85 and becomes 80. A negative row becomes 1, unlike 0, which means the
  // current one. "^x^" advances by one, from 9 to 10.
  const Case cases[] = {
      {4, 9, {.row = 30, .col = 5}, "ab", 23, 5, 23, 7},
      {4, 9, {.row = -2, .col = 95}, "ab", 1, 80, 1, 80},
      {4, 9, {}, "abc", 4, 9, 4, 12},                // 0: the current position
      {4, 9, {.col = 75}, "abcdefghij", 4, 75, 4, 80},  // never past 80
      {4, 9, {.row = 7}, "^x^", 7, 9, 7, 10},
  };
  for (const Case& c : cases) {
    f.state().row = c.startRow;
    f.state().col = c.startCol;
    f.TakeSent();
    Print print = c.print;
    print.markup = true;
    PrintText(c.text, print);
    std::string sent = f.TakeSent();
    EXPECT_EQ(sent.substr(0, Position(c.sentRow, c.sentCol).size()),
              Position(c.sentRow, c.sentCol)) << c.text;
    EXPECT_EQ(f.state().row, c.row) << c.text;
    EXPECT_EQ(f.state().col, c.col) << c.text;
  }
}

TEST_F(DisplayTest, TheNewlineOptionBreaksTheLineAfterTheText) {
  PrintText("line", {.row = 8, .col = 4, .newline = true});
  // The reset precedes the line break, so the break itself is sent in the terminal's default
  // colour.
  EXPECT_EQ(f.TakeSent(), Position(8, 4) + kWhite + "line" + kReset + "\r\n");
  EXPECT_EQ(f.state().row, 9);
  EXPECT_EQ(f.state().col, 1);
}

// Three breaks, and one more for running off the last row.
TEST_F(DisplayTest, ThreeLineBreaksAtRow22SendFourPairsAndStopAtRow23) {
  f.state().row = 22;
  f.state().col = 17;
  // Row 22 plus 3 is 25, two past the limit, yet one extra pair is sent and not two: the extra
  // break depends on passing row 23, not on how far.
  NewLines(3);
  EXPECT_EQ(f.TakeSent(), "\r\n\r\n\r\n\r\n");
  EXPECT_EQ(f.state().row, 23);
  EXPECT_EQ(f.state().col, 1);
}

TEST_F(DisplayTest, LineBreaksAdvanceTheRowAndResetTheColumn) {
  struct Case {
    int row, count;
    std::string sent;
    int rowAfter, colAfter;
  };
  // A count of zero or less does nothing at all: the column stays at 17 instead of returning to 1,
  // and no bytes go out.
  const Case cases[] = {
      {5, 2, "\r\n\r\n", 7, 1},
      {23, 1, "\r\n\r\n", 23, 1},  // past the last row: one more to scroll
      {5, 0, "", 5, 17},
      {5, -3, "", 5, 17},
  };
  for (const Case& c : cases) {
    f.state().row = c.row;
    f.state().col = 17;
    f.TakeSent();
    NewLines(c.count);
    EXPECT_EQ(f.TakeSent(), c.sent) << c.row << "/" << c.count;
    EXPECT_EQ(f.state().row, c.rowAfter) << c.row << "/" << c.count;
    EXPECT_EQ(f.state().col, c.colAfter) << c.row << "/" << c.count;
  }
}

TEST_F(DisplayTest, LineBreaksInLocalModeStayOffTheLine) {
  f.state().localMode = true;
  f.state().row = 5;
  NewLines(2);
  EXPECT_EQ(f.TakeSent(), "");
  // Local mode silences the line but not the bookkeeping: the row still goes from 5 to 7.
  EXPECT_EQ(f.state().row, 7);
}

TEST_F(DisplayTest, ClearScreenReducesTheBackgroundAndWritesItBack) {
  struct Case {
    int bg, reduced;
    std::string code;
  };
  // Values 0-31 are reduced modulo 8: 26 is 3 * 8 + 2, giving 2. Anything above 31 becomes 0,
  // which 99 shows, since its remainder would be 3. The ANSI digit orders red and blue the other
  // way round, so 4 is sent as 41, 1 as 44 and 3 as 46.
  const Case cases[] = {{12, 4, "41m"}, {0, 0, "40m"},  {7, 7, "47m"},  {8, 0, "40m"},
                        {15, 7, "47m"}, {17, 1, "44m"}, {19, 3, "46m"}, {26, 2, "42m"},
                        {31, 7, "47m"}, {32, 0, "40m"}, {99, 0, "40m"}, {5, 5, "45m"}};
  for (const Case& c : cases) {
    f.TakeSent();
    int bg = c.bg;
    // The colour must be sent ahead of the erase: terminals that fill erased cells with the
    // current background would otherwise clear to the previous one.
    ClearScreen(bg);
    EXPECT_EQ(bg, c.reduced) << c.bg;
    // The clear homes the cursor too: a VT100-style terminal does not by
    // itself.
    EXPECT_EQ(f.TakeSent(), E + "[1;37;" + c.code + E + "[2J" + E + "[H") << c.bg;
  }
}

TEST_F(DisplayTest, ClearScreenClearsBothScreensToRedAndHomes) {
  PrintText("old text", {.row = 10, .col = 30});
  int bg = 12;
  ClearScreen(bg);
  EXPECT_EQ(bg, 4);
  EXPECT_EQ(f.state().row, 1);
  EXPECT_EQ(f.state().col, 1);
  for (const platform::VideoScreen* screen : {&f.console().shown, &f.line().callerScreen}) {
    // The loop stops at 23 because rows 24 and 25 of the console hold the status display, which
    // keeps its own colours.
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(screen->RowText(row), "") << row;
      EXPECT_TRUE(AllAttr(*screen, row, 1, 80, MakeAttr(15, 4))) << row;
    }
  }
}

TEST_F(DisplayTest, ClearScreenWithoutAnsiSendsAFormFeed) {
  f.state().ansiTerminal = false;
  PrintText("old text", {.row = 10, .col = 30});
  f.TakeSent();
  // The literal takes the rvalue overload, which has no variable to write back to. Without ANSI
  // the requested background 3 is not used on the console either: it is cleared to 7 on 0,
  // matching what a plain terminal can show.
  ClearScreen(3);
  EXPECT_EQ(f.TakeSent(), "\f");
  EXPECT_EQ(f.console().shown.RowText(10), "");
  EXPECT_EQ(f.console().shown.At(10, 30).attr, MakeAttr(7, 0));
}

TEST_F(DisplayTest, ClearScreenRedrawsTheStatusRowsOnTheConsole) {
  for (bool ansi : {true, false}) {
    // The status rows are wiped first, so finding their text afterwards proves that ClearScreen
    // drew them again. Both values of ansiTerminal are tried because the clear differs between
    // them.
    f.console().shown.ClearRows(24, 25, MakeAttr(7, 0));
    f.state().ansiTerminal = ansi;
    ClearScreen(0);
    EXPECT_NE(f.console().shown.RowText(25).find("HOME=Help"), std::string::npos) << ansi;
    EXPECT_EQ(f.console().shown.At(25, 60).attr, MakeAttr(0, 7)) << ansi;
  }
}

TEST_F(DisplayTest, ClearScreenInLocalModeSendsNothing) {
  f.state().localMode = true;
  ClearScreen(2);
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(f.console().shown.At(5, 5).attr, MakeAttr(15, 2));
}

// Rows 1-23 of the console and of the caller's screen rebuilt from the bytes
// must agree cell for cell after ordinary output.
TEST_F(DisplayTest, TheConsoleMatchesTheCallersScreen) {
  ClearScreen(1);
  PrintText("Welcome to the ^door^", {.fg = 14, .bg = 1, .row = 2, .centre = true, .markup = true});
  NewLines(2);
  // No row or column is given, so this continues at the tracked cursor: row 2 plus two breaks is
  // row 4, column 1. The next text follows directly at column 9, which the last check reads back
  // as one line.
  PrintText("Choose: ", {.fg = 11, .bg = 1});
  PrintText("%}1} or *@2@", {.fg = 7, .bg = 1, .markup = true});
  NewLines(1);
  // Ten characters from column 71 end exactly at column 80, where the two screens could most
  // easily disagree about wrapping.
  PrintText("right edge", {.fg = 10, .row = 12, .col = 71});
  PrintText("blinking", {.fg = 9, .bg = 6, .blink = true, .row = 20, .col = 3, .newline = true});
  PrintText(std::string("box \xC9\xCD\xBB"), {.row = 22, .col = 1});
  const platform::VideoScreen& console = f.console().shown;
  const platform::VideoScreen& caller = f.line().callerScreen;
  // ASSERT ends the test at the first differing cell instead of reporting up to 1840 of them.
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(console.At(row, col), caller.At(row, col)) << row << "," << col;
  EXPECT_EQ(caller.RowText(4), "Choose: 1 or 2");
}

// What the UTF-8 question puts on the line after an answer from row 12:
// the character of two UTF-8 bytes at column 1, the request, and two blanks
// that erase it.
std::string Utf8Question(int row) {
  std::string home = E + "[" + std::to_string(row) + ";1H";
  // After the two bytes the cursor stands at column 2 on a UTF-8 terminal and at 3 on a CP437 one.
  // Two blanks cover both cases, and the last move puts the cursor back at column 1.
  return home + "\xC3\xA9" + E + "[6n" + home + "  " + home;
}

TEST_F(DisplayTest, AnAnsweringTerminalIsFoundQuickly) {
  f.state().ansiTerminal = false;
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  // One unanswered request costs 2 seconds, so staying below that shows that neither question ran
  // into its limit.
  EXPECT_LT(f.clock().Elapsed(), 2000);
  EXPECT_EQ(f.TakeSent(), E + "[6n" + Utf8Question(1));
}

// The terminal check and the UTF-8 question on terminals of each kind, the
// caller's cursor on row 12 column 30 before it.
TEST_F(DisplayTest, TheUtf8QuestionOnEachKindOfTerminal) {
  struct Case {
    const char* name;
    bool answers;           // the terminal answers cursor requests
    bool utf8Terminal;      // it reads UTF-8
    const char* variable;   // DOOR_UTF8, or null when not set
    bool ansi;
    bool utf8;
    std::string sent;
  };
  const std::string ask = E + "[6n";
  // When the variable settles the character set, the cursor request for ANSI is still sent but the
  // UTF-8 question is not. On a silent terminal DOOR_UTF8=1 gives UTF-8 without ANSI, as the two
  // results are independent.
  const Case cases[] = {
      {"a CP437 terminal moves two columns", true, false, nullptr, true, false,
       ask + Utf8Question(12)},
      {"a UTF-8 terminal moves one", true, true, nullptr, true, true, ask + Utf8Question(12)},
      {"DOOR_UTF8=1 settles it on a CP437 terminal", true, false, "1", true, true, ask},
      {"DOOR_UTF8=0 settles it on a UTF-8 terminal", true, true, "0", true, false, ask},
      {"DOOR_UTF8=1 on a silent terminal", false, false, "1", false, true, ask + ask},
      {"a silent terminal is CP437", false, true, nullptr, false, false, ask + ask},
      {"another value of DOOR_UTF8 asks", true, true, "yes", true, true,
       ask + Utf8Question(12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture t;
    t.state().ansiTerminal = false;
    t.line().answersCursorRequest = c.answers;
    t.line().callerTerminal.utf8 = c.utf8Terminal;
    // The cursor is placed before detection so that the answer carries row 12, and the question
    // must then be written on that row.
    t.line().callerTerminal.device().MoveCursor(12, 30);
    if (c.variable != nullptr) t.system.env["DOOR_UTF8"] = c.variable;
    DetectTerminal();
    EXPECT_EQ(t.state().ansiTerminal, c.ansi);
    EXPECT_EQ(t.state().utf8Terminal, c.utf8);
    // The port does the translating, so its setting must agree with the one in the state.
    EXPECT_EQ(t.door().port.utf8(), c.utf8);
    EXPECT_EQ(t.TakeSent(), c.sent);
    EXPECT_EQ(t.line().callerScreen.RowText(12), "") << "the character is erased";
    EXPECT_EQ(t.line().callerTerminal.malformed, 0);
    if (c.answers) {
      EXPECT_LT(t.clock().Elapsed(), 200);
    }
  }
}

// The answer decides how the door's CP437 goes out, and how keys come in.
TEST_F(DisplayTest, TheAnswerSetsTheLineBothWays) {
  for (bool utf8 : {false, true}) {
    DoorFixture t;
    t.line().callerTerminal.utf8 = utf8;
    DetectTerminal();
    t.TakeSent();
    PrintText("\xC9\xCD\xBB \x10", {.row = 3, .col = 1});
    // The byte 0x10 is a printable arrow in CP437, so on a UTF-8 line it is translated like the
    // box characters rather than passed through as a control code.
    EXPECT_EQ(t.TakeSent(), Position(3, 1) + kWhite +
                                (utf8 ? "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\xBA"
                                      : "\xC9\xCD\xBB \x10") +
                                kReset);
    EXPECT_EQ(t.line().callerScreen.RowText(3), "\xC9\xCD\xBB \x10");
    t.line().Type(t.clock().Elapsed() + 100, utf8 ? "\xE2\x95\x94" : "\xC9");
    t.clock().Advance(200);
    // Whichever form was typed, one CP437 byte comes out: three UTF-8 bytes are joined into 0xC9.
    EXPECT_EQ(t.door().port.ComReadChar(), 0xC9);
  }
}

TEST_F(DisplayTest, ATerminalThatAnswersOnlyTheFirstRequestIsCp437) {
  f.line().answersCursorRequest = false;
  f.state().ansiTerminal = false;
  f.line().Type(40, E + "[5;10R");
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  EXPECT_FALSE(f.state().utf8Terminal);
  // The first answer arrives at 40 ms and the unanswered question then waits its full 2000.
  EXPECT_EQ(f.clock().Elapsed(), 2040) << "the question waits 2 seconds";
  EXPECT_EQ(f.TakeSent(), E + "[6n" + Utf8Question(5));
}

TEST_F(DisplayTest, AnyAnswerButColumnTwoIsCp437) {
  // Column 12 guards against matching just the last digit, "[5R" has no column, and "[5;2" lacks
  // the closing R, so it does not count although the digit is right.
  for (const char* answer : {"[5;3R", "[5;7R", "[5R", "[5;12R", "[5;2"}) {
    DoorFixture t;
    t.line().answersCursorRequest = false;
    t.line().Type(40, E + "[5;10R");
    t.line().Type(100, E + answer);
    DetectTerminal();
    EXPECT_TRUE(t.state().ansiTerminal) << answer;
    EXPECT_FALSE(t.state().utf8Terminal) << answer;
  }
  DoorFixture t;
  t.line().answersCursorRequest = false;
  t.line().Type(40, E + "[5;10R");
  t.line().Type(100, E + "[5;2R");
  DetectTerminal();
  EXPECT_TRUE(t.state().utf8Terminal) << "column 2 is UTF-8";
}

// Asked again, a UTF-8 terminal is asked in raw bytes again, not in the
// translation the first answer chose.
TEST_F(DisplayTest, AskedAgainAUtf8TerminalStillReadsUtf8) {
  f.line().callerTerminal.utf8 = true;
  DetectTerminal();
  ASSERT_TRUE(f.state().utf8Terminal);
  f.TakeSent();
  DetectTerminal();
  EXPECT_TRUE(f.state().utf8Terminal);
  // The raw pair must stand directly between the cursor move and the request. Sent through the
  // UTF-8 translation, each of the two bytes would have become a character of its own, and the
  // terminal would have moved two columns.
  EXPECT_NE(f.TakeSent().find("H\xC3\xA9" + E + "[6n"), std::string::npos);
}

TEST_F(DisplayTest, ASilentTerminalCostsTwoTriesAndKeepsTheDropFilesValue) {
  for (bool before : {false, true}) {
    DoorFixture silent;
    silent.line().answersCursorRequest = false;
    silent.state().ansiTerminal = before;
    DetectTerminal();
    // Silence proves nothing, so the earlier value survives whether it was true or false. The time
    // is two waits of 2 seconds, with a small margin.
    EXPECT_EQ(silent.state().ansiTerminal, before);
    EXPECT_GE(silent.clock().Elapsed(), 4000);
    EXPECT_LE(silent.clock().Elapsed(), 4100);
    EXPECT_EQ(silent.TakeSent(), E + "[6n" + E + "[6n");
  }
}

// A terminal that left the first request unanswered is not asked about
// UTF-8 as well: it is CP437, and the start is 2 seconds shorter.
TEST_F(DisplayTest, TheSecondTryCanStillFindTheTerminalAndAsksNoMore) {
  f.line().answersCursorRequest = false;
  f.state().ansiTerminal = false;
  // The first try ends at 2000, so this answer falls into the second. Detection stops at 2500,
  // before the report at 2540 arrives, which shows that it was not waiting for one.
  f.line().Type(2500, E + "[24;1R");
  f.line().Type(2540, E + "[24;2R");  // as a UTF-8 terminal would answer
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  EXPECT_FALSE(f.state().utf8Terminal);
  EXPECT_EQ(f.clock().Elapsed(), 2500);
  EXPECT_EQ(f.TakeSent(), E + "[6n" + E + "[6n") << "no UTF-8 question";
}

// The cursor report may come in pieces; all of it belongs to the check, and
// the caller's first keys come after it.
TEST_F(DisplayTest, AnAnswerInTwoPiecesIsTakenWholeAndNotTyped) {
  f.line().answersCursorRequest = false;
  f.state().ansiTerminal = false;
  // The first report is complete at 300, the question goes out then, and its answer ends the check
  // at 340. Had the check stopped at the first piece, "80R" would have been left for the door to
  // read as typed keys.
  f.line().Type(40, E + "[24;");
  f.line().Type(300, "80R");
  f.line().Type(340, E + "[24;3R");  // the UTF-8 question's answer
  f.line().Type(1000, "ok\r");
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  EXPECT_EQ(f.clock().Elapsed(), 340) << "each ends with its R";
  EXPECT_EQ(Received(f, 1000), "ok\r");
}

TEST_F(DisplayTest, AnAnswerWithoutItsEndIsWaitedForUpToTheLimit) {
  f.line().answersCursorRequest = false;
  f.state().ansiTerminal = false;
  // The report never gets its R, yet its beginning is enough to establish ANSI. The "0" at 1900 is
  // swallowed as part of it, the wait ends at 2000, and the "y" typed later is kept for the door.
  f.line().Type(40, E + "[24;8");
  f.line().Type(1900, "0");
  f.line().Type(2500, "y\r");
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  EXPECT_EQ(f.clock().Elapsed(), 2000);
  EXPECT_EQ(f.TakeSent(), E + "[6n") << "one request was enough, and no question";
  EXPECT_EQ(Received(f, 2500), "y\r");
}

TEST_F(DisplayTest, InputFromBeforeTheRequestIsDiscarded) {
  f.line().answersCursorRequest = false;
  f.state().ansiTerminal = false;
  // These brackets are already waiting when the check starts. Unless they are dropped before the
  // request goes out, they could pass for the start of a cursor report.
  f.line().Type(0, "[[[");
  DetectTerminal();
  EXPECT_FALSE(f.state().ansiTerminal);
}

TEST_F(DisplayTest, LocalModeTakesAnsiWithoutAsking) {
  f.state().localMode = true;
  f.state().ansiTerminal = false;
  // There is no remote terminal to ask, so nothing is sent and no virtual time passes.
  DetectTerminal();
  EXPECT_TRUE(f.state().ansiTerminal);
  EXPECT_EQ(f.TakeSent(), "");
  EXPECT_EQ(f.clock().Elapsed(), 0);
}

// What the door said reaches the caller before anything else takes the
// line or the console: a program run off the line (GRANT.BAT, the sysop's
// shell) or on it (a transfer). The caller waits meanwhile, and sees it all.
TEST(LendingTest, WhatWasSaidGoesOutBeforeTheProgramRuns) {
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    int (*run)();
  };
  const Row rows[] = {
      {"off the line", [] {
         return RunOnConsole({.line = "GRANT.BAT", .directory = "", .offLine = true});
       }},
      {"the sysop's shell", [] {
         return RunOnConsole({.line = "", .directory = "", .interactive = true});
       }},
      {"on the line", [] { return RunOnLine("DSZ.COM"); }},
  };
  for (const Row& row : rows) {
    DoorFixture f;
    std::string seenThen;
    // The hook runs while the fake program does, so it records what had reached the line at that
    // moment. Looking after the run would also accept text sent too late. It captures by
    // reference, and both objects outlive the call to `run`.
    f.system.fakeRunner().during = [&](const platform::Command&) {
      seenThen = f.system.fakeLine().sent;
    };
    PrintText("Y", {.row = 5, .col = 10});
    row.run();
    // Confirms that the program really ran, once, so the check below rests on a hook that was
    // called.
    EXPECT_EQ(f.system.fakeRunner().ran.size(), 1u) << row.what;
    EXPECT_NE(seenThen.find("Y"), std::string::npos) << row.what;
  }
}

}  // namespace
}  // namespace door
