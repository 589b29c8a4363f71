// The input loop in virtual time: field endings, refusals, word wrap, echo,
// field time-outs, the idle and time limits that end the door, local keys,
// the carrier watch, the half-minute status refresh and the port resets.
#include "door/input.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_core.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using platform::MakeAttr;
using platform::Millis;
using testing_fakes::DoorFixture;

const std::string E = "\x1b";
const std::string kReset = E + "[0m";

// Counts occurrences that do not overlap, since each search resumes behind the last match. `what`
// must hold at least one character: an empty string matches without moving on, and the loop would
// not end.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

bool Contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// A door that has just started: its minute counters agree with the clock
// and its drop-file kind needs nothing written back at the end.
void Prepare(DoorFixture& f) {
  // NoteDoorStart comes first because logonMinute is copied from the start minute. The activity
  // marks are set in both units, seconds of the day and clock milliseconds, so idle time counts
  // from this moment. The carrier-loss test finds bbsName again in its message.
  DoorState& s = f.state();
  NoteDoorStart();
  s.logonMinute = s.doorStartMinute;
  s.lastActivity = SecondsOfDay();
  s.lastActivityMs = f.clock().Now();
  s.dropFileKind = dropfile::DropFileKind::GtUserBbs;
  s.programTitle = "Test Door";
  s.bbsName = "Test BBS";
}

// Moves the clock on to a later time of the same day and starts afresh.
void MoveToTimeOfDay(DoorFixture& f, int hour, int minute, int second) {
  // The target must not lie before the present time, or the clock would be asked to go back. From
  // 14:00:00 to 23:59:30 the step is 86370 - 50400 = 35970 seconds. Prepare runs again afterwards,
  // so that the jump does not count as idle time or used minutes.
  int target = hour * 3600 + minute * 60 + second;
  f.clock().Advance((target - SecondsOfDay()) * 1000LL);
  Prepare(f);
}

// The line of a message centred at `col` in colour 12 with a bell.
std::string CentredAlarm(int col, const std::string& text) {
  // Starts at the ";" inside the cursor escape, so the row stays open and a test matches the
  // message wherever it was printed. A caller that cares about the row puts the escape and the row
  // number in front. Colour 12 goes out as bold plus red, 1;31.
  return ";" + std::to_string(col) + "f" + E + "[1;31;40m" + text + kReset + "\a";
}

int Closes(DoorFixture& f) {
  int n = 0;
  for (const std::string& event : f.line().events) n += event == "close";
  return n;
}

// Gives each test a fresh, prepared door `f`. Tests that loop over cases build a DoorFixture of
// their own for each case, so that no clock time, typed keys or sent text carry over from one case
// to the next.
class InputTest : public ::testing::Test {
 protected:
  InputTest() { Prepare(f); }

  // InputField returns nothing; the entry is left in the door's state, so it is read from there
  // after the call.
  std::string Field(const Input& in) {
    InputField(in);
    return f.state().answer;
  }

  DoorFixture f;
};

TEST_F(InputTest, OneCharacterWithAutoEnterEndsWithoutEnter) {
  f.line().Type(1000, "y");
  // This second arrival must stay unread. The field has to end on the "y" alone, which the elapsed
  // time below 3000 ms proves.
  f.line().Type(3000, "n\r");
  EXPECT_EQ(Field({.maxLen = 1, .autoEnter = true, .prompt = "Sure? ", .promptRow = 3,
                   .promptCol = 1}),
            "y");
  EXPECT_LT(f.clock().Elapsed(), 3000);
  std::string sent = f.TakeSent();
  EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");
  EXPECT_EQ(f.state().row, 4);
  EXPECT_EQ(f.state().col, 1);
}

TEST_F(InputTest, AFullFieldRefusesWithABellAndWaitsForEnter) {
  // The "d" is the fourth character for a field of three: it is dropped with a single bell.
  // Without autoEnter the full field stays open, so only the Enter at 5000 ms ends it.
  f.line().Type(1000, "abcd");
  f.line().Type(5000, "\r");
  EXPECT_EQ(Field({.maxLen = 3, .prompt = "> ", .promptRow = 3, .promptCol = 1}), "abc");
  EXPECT_GE(f.clock().Elapsed(), 5000);
  EXPECT_EQ(Count(f.TakeSent(), "\a"), 1);
  EXPECT_EQ(f.line().callerScreen.RowText(3), "> abc");
}

// The entry starts in column 3, after the prompt; its 77th character reaches
// column 80.
TEST_F(InputTest, TypingPastColumn80MovesTheLastWord) {
  // 72 letters and the blank fill columns 3 to 75, so "words" begins in column 76 and its fourth
  // letter brings the cursor to column 80. The word then moves to the next row, while the answer
  // keeps its plain blank and gains no line break.
  const std::string first = std::string(72, 'a') + " ";
  f.line().Type(1000, first + "words\r");
  EXPECT_EQ(Field({.prompt = "> ", .promptRow = 5, .promptCol = 1}), first + "words");
  for (const platform::VideoScreen* screen : {&f.line().callerScreen, &f.console().shown}) {
    EXPECT_EQ(screen->RowText(5), "> " + std::string(72, 'a'));
    EXPECT_EQ(screen->RowText(6), "words");
  }
}

TEST_F(InputTest, BackspacingOverAWrapReturnsToTheEndOfThePreviousLine) {
  const std::string first = std::string(72, 'a') + " ";
  // Four backspaces clear the moved word, the fifth the blank of the wrap.
  f.line().Type(1000, first + "word\b\b\b\b\bX\r");
  // The fifth backspace removes the blank from the answer too, so the X directly follows the
  // letters. On the screen it stands in column 3 + 72 = 75, where the blank was, and the row of
  // the moved word is left empty.
  EXPECT_EQ(Field({.prompt = "> ", .promptRow = 5, .promptCol = 1}), std::string(72, 'a') + "X");
  std::string sent = f.TakeSent();
  // The piece (73 characters) from the entry's start column 3: column 76.
  EXPECT_TRUE(Contains(sent, E + "[5;76f")) << "cursor after the wrap blank";
  EXPECT_EQ(f.line().callerScreen.RowText(5), "> " + std::string(72, 'a') + "X");
  EXPECT_EQ(f.line().callerScreen.RowText(6), "");
}

// The wrap takes the last blank still in the entry: not one erased again,
// and one of a piece that backspacing brought back.
TEST_F(InputTest, TheWrapFindsTheBlanksLeftAfterErasing) {
  // The DEL removes the blank behind "two", which leaves the one behind "one" as the last. "one "
  // and the 75 characters of `moved` make 79 from column 1, so the cursor reaches column 80 and
  // the whole of `moved` wraps. After 75 backspaces only "one " is left, and 75 new letters bring
  // the count to 79 again.
  const std::string moved = "two" + std::string(72, 'c');
  f.line().Type(1000, "one two \x7f" + std::string(72, 'c'));
  f.line().Type(2000, std::string(moved.size(), '\b'));
  f.line().Type(3000, std::string(75, 'z') + "\r");
  EXPECT_EQ(Field({.prompt = "", .promptRow = 5, .promptCol = 1}), "one " + std::string(75, 'z'));
  EXPECT_TRUE(Contains(f.line().sent, "\r\n" + E + "[6;1f" + E + "[1;37;40m" + moved))
      << "the first wrap moved the word after the first blank";
  for (const platform::VideoScreen* screen : {&f.line().callerScreen, &f.console().shown}) {
    EXPECT_EQ(screen->RowText(5), "one");
    EXPECT_EQ(screen->RowText(6), std::string(75, 'z'));
  }
}

TEST_F(InputTest, WithoutABlankFurtherCharactersLandOnColumn80) {
  // There is no word to move, so the row never wraps. The first 79 letters take columns 1 to 79
  // and the other six overwrite each other in column 80, yet the answer keeps all 85.
  const std::string typed(85, 'b');
  f.line().Type(1000, typed + "\r");
  EXPECT_EQ(Field({.prompt = "", .promptRow = 5, .promptCol = 1}), typed);
  EXPECT_EQ(f.line().callerScreen.RowText(5), std::string(80, 'b'));
  EXPECT_EQ(f.line().callerScreen.RowText(6), "");
}

// A paste is echoed with one write for what arrived together; keys typed one
// by one are each echoed at once.
TEST_F(InputTest, KeysThatArriveTogetherAreEchoedInOneWrite) {
  struct Case {
    std::vector<std::string> arrivals;  // 100 ms apart
    int writes;                         // the prompt's and the echoes'
  };
  // The expected count is one write for the prompt plus one for each arrival. The line end of an
  // Enter joins the echo of the keys that came with it, so "hello world\r" costs one write, while
  // an Enter arriving alone costs its own.
  const Case cases[] = {
      {{"hello world\r"}, 2},
      {{"hello", " world\r"}, 3},
      {{"h", "i", "\b", "o", "\r"}, 6},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    Prepare(door);
    std::string typed;
    for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
      door.line().Type(1000 + 100 * static_cast<Millis>(i), c.arrivals[i]);
      typed += c.arrivals[i];
    }
    // Taken as a difference, because the door may have written before the field began.
    int before = door.line().writes;
    InputField({.prompt = "> ", .promptRow = 3, .promptCol = 1});
    EXPECT_EQ(door.line().writes - before, c.writes) << typed;
  }
}

// A long paste comes out on both screens exactly as the same keys typed one
// at a time: wraps, erasing and all.
TEST_F(InputTest, APasteShowsAsTheSameKeysTypedOneByOne) {
  std::string keys;
  // Every seventh word loses its last two characters before the blank: "word6" becomes "wor" and
  // "word13" becomes "word". Erasing is thus spread over rows that also wrap.
  for (int i = 0; i < 60; ++i) keys += "word" + std::to_string(i) + (i % 7 == 6 ? "\b\b " : " ");
  // A run of 300 letters without a blank takes the paste past the point where a wrap can help, so
  // the overwriting of column 80 is compared as well.
  keys += std::string(300, 'x') + "\r";
  std::string answer;
  platform::VideoScreen callerScreen, console;
  int row = 0;
  {
    // This door lives only for the block, so its answer, screens and row are copied out before it
    // goes. Keys come 10 ms apart here, which makes each an arrival of its own.
    DoorFixture typed;
    Prepare(typed);
    for (std::size_t i = 0; i < keys.size(); ++i)
      typed.line().Type(1000 + 10 * static_cast<Millis>(i), keys.substr(i, 1));
    InputField({.prompt = "> ", .promptRow = 2, .promptCol = 1});
    answer = typed.state().answer;
    callerScreen = typed.line().callerScreen;
    console = typed.console().shown;
    row = typed.state().row;
  }
  f.line().Type(1000, keys);
  EXPECT_EQ(Field({.prompt = "> ", .promptRow = 2, .promptCol = 1}), answer);
  EXPECT_LT(f.line().writes, 10);
  EXPECT_EQ(f.line().callerScreen, callerScreen);
  EXPECT_EQ(f.console().shown, console);
  EXPECT_EQ(f.state().row, row);
  // Pins real content, since two screens that were both blank would also compare equal.
  EXPECT_EQ(f.line().callerScreen.RowText(2).substr(0, 9), "> word0 w");
}

TEST_F(InputTest, WithoutEchoNothingIsShownButTheLineEnds) {
  f.line().Type(1000, "secret\r");
  EXPECT_EQ(Field({.prompt = "Password: ", .promptRow = 2, .promptCol = 1, .echo = false}),
            "secret");
  // Compares the complete output: position, prompt, colour reset and line end. Any echoed letter,
  // or a mask character in its place, would break the equality.
  EXPECT_EQ(f.TakeSent(), E + "[2;1f" + E + "[1;37;40mPassword: " + kReset + "\r\n");
}

TEST_F(InputTest, ASkippedNewlineIsUsedUpByTheField) {
  f.state().skipNextNewline = true;
  f.line().Type(1000, "a\r");
  EXPECT_EQ(Field({.prompt = "", .promptRow = 2, .promptCol = 1}), "a");
  EXPECT_FALSE(Contains(f.TakeSent(), "\r\n"));
  EXPECT_FALSE(f.state().skipNextNewline);
}

// The limit runs from the start of the field, so the "c" at 9 seconds does not move the end at 10.
// The answer "-1" replaces the letters typed, no line end is sent, and the cursor stays behind the
// echo: column 1 + 2 for the prompt + 3 letters = 6.
TEST_F(InputTest, TheTimeOutAnswersMinusOneEvenAfterPartialTyping) {
  f.line().Type(1000, "ab");
  f.line().Type(9000, "c");  // typing does not extend the field
  EXPECT_EQ(Field({.timeout = 10, .prompt = "> ", .promptRow = 3, .promptCol = 1}), "-1");
  EXPECT_GT(f.clock().Elapsed(), 10000);
  EXPECT_LE(f.clock().Elapsed(), 11000);
  EXPECT_FALSE(Contains(f.TakeSent(), "\r\n"));
  EXPECT_EQ(f.state().row, 3);
  EXPECT_EQ(f.state().col, 6);
}

TEST_F(InputTest, ANegativeTimeOutCountsByItsSize) {
  EXPECT_EQ(Field({.timeout = -3, .prompt = ""}), "-1");
  EXPECT_GT(f.clock().Elapsed(), 3000);
  EXPECT_LE(f.clock().Elapsed(), 4000);
}

TEST_F(InputTest, AFieldTimeOutIsRightAcrossMidnight) {
  MoveToTimeOfDay(f, 23, 59, 30);
  // Elapsed already contains the move to 23:59:30, so the field is measured from here. It ends at
  // about 00:00:30, where a difference of seconds of the day would have turned negative.
  Millis start = f.clock().Elapsed();
  EXPECT_EQ(Field({.timeout = 60, .prompt = ""}), "-1");
  EXPECT_GT(f.clock().Elapsed() - start, 60000);
  EXPECT_LE(f.clock().Elapsed() - start, 61000);
}

TEST_F(InputTest, IdleLimitsBelowOneMinuteBecomeFiveMinutes) {
  // Pairs of the limit set and the limit kept. The edge is at 60: 59 is replaced by 300, while 60
  // stands as it is.
  const int cases[][2] = {{30, 300}, {0, 300}, {59, 300}, {60, 60}, {90, 90}, {240, 240}};
  for (const auto& [limit, kept] : cases) {
    f.state().idleLimitSeconds = limit;
    // Activity is renewed before each case, so TimeWatch finds no idle time and merely corrects
    // the limit in the state.
    f.state().lastActivityMs = f.clock().Now();
    TimeWatch();
    EXPECT_EQ(f.state().idleLimitSeconds, kept) << limit;
  }
}

TEST_F(InputTest, NinetySecondsOfIdleAreAllowedAndTheNinetyFirstEndsTheDoor) {
  for (int startHour : {14, 23}) {
    DoorFixture door;
    Prepare(door);
    if (startHour == 23) MoveToTimeOfDay(door, 23, 59, 0);  // idle runs past midnight
    door.state().idleLimitSeconds = 90;
    // Exactly 90 seconds of idle still pass; one more second ends the door. RunToEnd gives -1 when
    // the call came back without ending the door, otherwise the exit code, here 0.
    door.clock().Advance(90000);
    EXPECT_EQ(door.RunToEnd([] { TimeWatch(); }), -1) << startHour;
    door.clock().Advance(1000);
    EXPECT_EQ(door.RunToEnd([] { TimeWatch(); }), 0) << startHour;
    // "[3" completes the escape whose tail CentredAlarm builds: row 3, the row reached by two line
    // ends from the first.
    EXPECT_TRUE(Contains(door.TakeSent(),
                         "\r\n\r\n" + E + "[3" +
                             CentredAlarm(19, "Keyboard timeout after 1.50 minutes . . .") + "\r\n"))
        << startHour;
  }
}

TEST_F(InputTest, AnUnansweredFieldEndsTheDoorOnTheIdleLimit) {
  struct Case {
    int limit;
    std::string text;
    int col;           // centred: (80 - 40) / 2, (80 - 41) / 2 dropping the half
    Millis endsAfter;  // idle seconds plus the 3-second pause
  };
  // Each end time is the limit, plus the one second that exceeds it, plus the pause: 240 + 1 + 3 =
  // 244 seconds. The limit of 30 is first raised to 300, which gives 304 and the text "5.0
  // minutes".
  const Case cases[] = {
      {240, "Keyboard timeout after 4.0 minutes . . .", 20, 244000},
      {30, "Keyboard timeout after 5.0 minutes . . .", 20, 304000},
      {90, "Keyboard timeout after 1.50 minutes . . .", 19, 94000},
  };
  for (const Case& c : cases) {
    DoorFixture door;
    Prepare(door);
    door.state().idleLimitSeconds = c.limit;
    EXPECT_EQ(door.RunToEnd([] { InputField({.prompt = "> "}); }), 0) << c.limit;
    std::string sent = door.TakeSent();
    EXPECT_TRUE(Contains(sent, CentredAlarm(c.col, c.text))) << c.limit;
    EXPECT_TRUE(Contains(sent, "Thank you for using")) << "the farewell of an orderly end";
    EXPECT_GE(door.clock().Elapsed(), c.endsAfter) << c.limit;
    EXPECT_LT(door.clock().Elapsed(), c.endsAfter + 2000) << c.limit;
  }
}

TEST_F(InputTest, TypingKeepsTheDoorAlive) {
  // Each gap is 200 seconds but the field lasts 400. Counted from the start of the field, a
  // five-minute limit would end the door; counted from the last key, it does not.
  f.line().Type(200000, "x");
  f.line().Type(400000, "\r");
  EXPECT_EQ(f.RunToEnd([&] { InputField({}); }), -1);
  EXPECT_EQ(f.state().answer, "x");
}

TEST_F(InputTest, OneMinuteLeftEndsTheDoorAndTwoDoNot) {
  for (int left : {1, 2}) {
    DoorFixture door;
    Prepare(door);
    // Both values are set alike, so the minutes left agree with a limit of which nothing has been
    // used yet. With 1 the door ends although an answer is due a second later; with 2 the same
    // answer is accepted.
    door.state().timeLimit = left;
    door.state().minutesLeft = left;
    door.line().Type(1000, "ok\r");
    int exit = door.RunToEnd([] { InputField({.prompt = "> "}); });
    std::string sent = door.TakeSent();
    bool expired = Contains(sent, CentredAlarm(23, "Sorry, but your time has expired!") + "\r\n");
    EXPECT_EQ(exit, left == 1 ? 0 : -1) << left;
    EXPECT_EQ(expired, left == 1) << left;
    EXPECT_EQ(Contains(sent, "Thank you for using"), left == 1) << left;
    if (left == 2) {
      EXPECT_EQ(door.state().answer, "ok");
    }
  }
}

TEST_F(InputTest, ALocalKeyWinsOverASimultaneousCallerCharacter) {
  // Both keys are ready at the same moment. The caller's "R" is dropped, not kept for the next
  // turn, or the answer would be "LR".
  f.console().Press(1000, 'L');
  f.line().Type(1000, "R");
  f.line().Type(2000, "\r");
  EXPECT_EQ(Field({}), "L");
}

// CP437 letters, signs and box drawing (128-255) are typed like any other
// character; controls and DEL are no text.
TEST_F(InputTest, CharactersAbove127AreTypedAndDelIsNoText) {
  struct Case {
    std::string typed;
    int localKey;  // pressed at the same moment as the first character
    std::string answer;
  };
  const Case cases[] = {
      {"a\x80" "b\r", 0, "a\x80" "b"},
      {"\xff\xe9\r", 0, "\xff\xe9"},
      {"Caf\x82 \xC9\xCD\xBB\r", 0, "Caf\x82 \xC9\xCD\xBB"},
      {"\x7f\r", 0, ""},                // DEL on an empty entry erases nothing
      {"x\x01y\r", 0, "xy"},            // control characters are not text
      {"\x80\r", 'L', "L"},             // the local key is taken first
      {"\r", 0x82, "\x82"},             // the sysop types one too
  };
  for (const Case& c : cases) {
    DoorFixture door;
    Prepare(door);
    if (c.localKey != 0) door.console().Press(1000, c.localKey);
    // A caller's character that arrives together with a local key is lost, so in the case where
    // the sysop's letter is the whole entry the Enter comes a second later.
    door.line().Type(c.localKey == 0x82 ? 2000 : 1000, c.typed);
    InputField({});
    EXPECT_EQ(door.state().answer, c.answer) << c.typed;
  }
}

TEST_F(InputTest, AHighCharacterIsEchoedOnBothScreensInItsColumn) {
  DoorFixture door;
  Prepare(door);
  door.line().Type(1000, "\x82\xC9\r");
  InputField({.echoFg = 14, .prompt = "City: ", .promptRow = 3, .promptCol = 1});
  EXPECT_EQ(door.state().answer, "\x82\xC9");
  EXPECT_EQ(door.line().callerScreen.RowText(3), "City: \x82\xC9");
  EXPECT_EQ(door.console().shown.RowText(3), "City: \x82\xC9");
  // The prompt takes columns 1 to 6, so the first letter stands in column 7 and the box corner in
  // column 8, in the echo colour and not the prompt's.
  EXPECT_EQ(door.line().callerScreen.At(3, 8), (platform::Cell{0xC9, MakeAttr(14, 0)}));
}

// A caller on a UTF-8 terminal types characters; those CP437 has arrive as
// its bytes, one column each, and the echo goes back as UTF-8.
TEST_F(InputTest, AUtf8CallerTypesCharactersThatArriveAsCp437) {
  struct Case {
    const char* name;
    std::string typed;
    std::string answer;
  };
  // The smiling face and the note are in CP437 as codes 1 and 13. Passed on as bytes they would
  // act as Ctrl-A and Enter, so neither may become a key: the "y" after the note must still reach
  // the answer. In the last case one DEL removes a whole letter, though it arrived as two bytes.
  const Case cases[] = {
      {"letters and box drawing", "Caf\xC3\xA9 \xE2\x95\x94\r", "Caf\x82 \xC9"},
      {"a character CP437 lacks is dropped", "1\xE2\x82\xAC" "2\xF0\x9F\x98\x80" "3\r",
       "123"},
      {"invalid and overlong UTF-8 make no key", "a\xC0\xAF\xFF\xED\xA0\x80" "b\r", "ab"},
      {"the smiling face is no Ctrl-A", "x\xE2\x98\xBAy\r", "xy"},
      {"the note is no Enter", "x\xE2\x99\xAAy\r", "xy"},
      {"backspace over a letter", "\xC3\xA9\xC3\xA8\x7f\r", "\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture door;
    Prepare(door);
    // The door and the fake terminal are switched separately and must agree: the door encodes what
    // it sends and the terminal decodes it. The two counters checked at the end stay 0 only if the
    // echo reached the terminal as well-formed UTF-8 it can show.
    SetCallerUtf8(true);
    door.line().callerTerminal.utf8 = true;
    door.line().Type(1000, c.typed);
    InputField({.prompt = "> ", .promptRow = 2, .promptCol = 1});
    EXPECT_EQ(door.state().answer, c.answer);
    EXPECT_EQ(door.line().callerScreen.RowText(2), "> " + c.answer);
    EXPECT_EQ(door.console().shown.RowText(2), "> " + c.answer);
    EXPECT_EQ(door.line().callerTerminal.malformed, 0);
    EXPECT_EQ(door.line().callerTerminal.foreign, 0);
  }
}

TEST_F(InputTest, AUtf8CharacterCutBetweenTwoReadsArrivesWhole) {
  DoorFixture door;
  Prepare(door);
  SetCallerUtf8(true);
  door.line().callerTerminal.utf8 = true;
  // The three bytes of one box character come 500 ms apart, so the door waits between them with a
  // part in hand. The part must neither be dropped nor become a key; the whole gives the single
  // byte CD.
  door.line().Type(1000, "\xE2");
  door.line().Type(1500, "\x95");
  door.line().Type(2000, "\x90\r");
  InputField({});
  EXPECT_EQ(door.state().answer, "\xCD");
  EXPECT_NE(door.TakeSent().find("\xE2\x95\x90"), std::string::npos) << "echoed as UTF-8";
}

// Field widths count characters: three letters of two bytes each fill a
// field of three.
TEST_F(InputTest, AUtf8CallersFieldWidthCountsCharacters) {
  DoorFixture door;
  Prepare(door);
  SetCallerUtf8(true);
  door.line().callerTerminal.utf8 = true;
  // Six bytes arrive but make three characters. No Enter is typed, so the field ends only if
  // autoEnter counts characters and finds the third.
  door.line().Type(1000, "\xC3\xA9\xC3\xA8\xC3\xAA");
  InputField({.maxLen = 3, .autoEnter = true, .prompt = "> ", .promptRow = 4, .promptCol = 1});
  EXPECT_EQ(door.state().answer, "\x82\x8A\x88");
  EXPECT_EQ(door.line().callerScreen.RowText(4), "> \x82\x8A\x88");
  EXPECT_EQ(door.state().row, 5) << "auto-entered";
}

// Most terminals send DEL for the Backspace key: it erases on both screens.
TEST_F(InputTest, TheCallersDelErasesLikeBackspace) {
  for (char erase : {'\b', '\x7f'}) {
    DoorFixture door;
    Prepare(door);
    door.line().Type(1000, std::string("abc") + erase + erase + "d\r");
    InputField({.prompt = "? ", .promptRow = 6, .promptCol = 1});
    EXPECT_EQ(door.state().answer, "ad") << int{erase};
    EXPECT_EQ(door.line().callerScreen.RowText(6), "? ad") << int{erase};
    EXPECT_EQ(door.console().shown.RowText(6), "? ad") << int{erase};
  }
}

// There is no FOSSIL driver to hold back a "*" in channel mode: it is typed.
TEST_F(InputTest, AStarIsAKeyInEveryMode) {
  for (bool fossil : {true, false}) {
    DoorFixture door;
    Prepare(door);
    door.state().useFossil = fossil;
    door.line().Type(1000, "a*b\r");
    InputField({});
    EXPECT_EQ(door.state().answer, "a*b") << fossil;
  }
}

TEST_F(InputTest, LocalKeysTypeEraseAndEnter) {
  f.console().Press(1000, 'x');
  f.console().Press(1100, 'y');
  // The local keyboard delivers Backspace as 8 and Enter as 13. The "y" is erased again, and what
  // the sysop types is echoed on the caller's screen too.
  f.console().Press(1200, 8);
  f.console().Press(1300, 13);
  EXPECT_EQ(Field({.prompt = "", .promptRow = 4, .promptCol = 1}), "x");
  EXPECT_EQ(f.line().callerScreen.RowText(4), "x");
}

TEST_F(InputTest, ThePromptIsPrintedAndTheEntryEchoesAfterIt) {
  f.line().Type(1000, "ab\r");
  // The carets are colour marks and take no column: "Your " fills 1 to 5, "name" begins in column
  // 6 in colour 12, and the entry begins in column 12 with the echo colours.
  EXPECT_EQ(Field({.echoFg = 10, .echoBg = 1, .prompt = "Your ^name^: ", .promptFg = 14,
                   .promptRow = 3, .promptCol = 1}),
            "ab");
  const platform::VideoScreen& caller = f.line().callerScreen;
  EXPECT_EQ(caller.RowText(3), "Your name: ab");
  EXPECT_EQ(caller.At(3, 1).attr, MakeAttr(14, 0));
  EXPECT_EQ(caller.At(3, 6).attr, MakeAttr(12, 0));
  EXPECT_EQ(caller.At(3, 12).attr, MakeAttr(10, 1));
  EXPECT_EQ(caller.At(3, 13).attr, MakeAttr(10, 1));
}

TEST_F(InputTest, CarrierLossAtThePromptEndsTheDoor) {
  // No key ever arrives, so the loss must be noticed by the wait itself, within a second. The
  // message appears on the local console, and the farewell is not sent.
  f.line().dropAt = f.clock().At(5000);
  EXPECT_EQ(f.RunToEnd([] { InputField({.prompt = "Name: "}); }), 0);
  EXPECT_GE(f.clock().Elapsed(), 5000);
  EXPECT_LT(f.clock().Elapsed(), 6000);
  EXPECT_EQ(f.console().shown.RowText(10),
            std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
  EXPECT_FALSE(Contains(f.TakeSent(), "Thank you for using"));
}

TEST_F(InputTest, TheLoopSleepsInsteadOfSpinning) {
  // Fewer than ten waits in 60 seconds means that a wait lasts more than six seconds on average. A
  // loop that woke every second would need about 60.
  int waits = f.clock().waits;
  EXPECT_EQ(Field({.timeout = 60, .prompt = ""}), "-1");
  EXPECT_LT(f.clock().waits - waits, 10);
}

TEST_F(InputTest, TheStatusLineIsRedrawnOnTheHalfMinute) {
  UpdateStatus();
  EXPECT_EQ(f.console().shown.RowText(25).substr(74), "14:00");
  // 65 seconds carry the clock from 14:00 past 14:01 with no key pressed, so the new time can only
  // come from a redraw during the wait.
  EXPECT_EQ(Field({.timeout = 65, .prompt = ""}), "-1");
  std::string row = f.console().shown.RowText(25);
  EXPECT_EQ(row.substr(74), "14:01");
  EXPECT_EQ(row.substr(70, 3), " 59");
}

TEST_F(InputTest, FlushInputEmptiesTheSideItIsAskedFor) {
  struct Case {
    int which;
    bool lineKept, keyKept;
  };
  const Case cases[] = {{1, false, true}, {2, true, false}, {0, false, false}, {3, false, false}};
  for (const Case& c : cases) {
    DoorFixture door;
    // Both sides are filled at time 0, so the input is already waiting when FlushInput is called
    // and no clock step is needed.
    door.line().Type(0, "abc");
    door.console().Press(0, 'k');
    FlushInput(c.which);
    EXPECT_EQ(door.door().port.ComCharsWaiting() > 0, c.lineKept) << c.which;
    EXPECT_EQ(door.console().ReadKey() == 'k', c.keyKept) << c.which;
  }
}

TEST_F(InputTest, ThePortIsResetOnlyInsideTheIdleWindows) {
  struct Case {
    int timeout;
    bool local;
    bool resets;
  };
  // A field of 49 seconds sees no reset and one of 56 does, so the first window opens between the
  // two. In local mode even 120 seconds pass without one.
  const Case cases[] = {{49, false, false}, {56, false, true}, {120, true, false}};
  for (const Case& c : cases) {
    DoorFixture door;
    Prepare(door);
    if (c.local) {
      door.state().localMode = true;
      door.state().baudText = "LOCAL";
    }
    // Earlier port events are cleared, so the list begins with the first reset. Even places must
    // then hold "close" and odd ones "open": the port is opened again before it is closed another
    // time.
    door.line().events.clear();
    EXPECT_EQ(door.RunToEnd([&] { InputField({.timeout = c.timeout, .prompt = ""}); }), -1);
    EXPECT_EQ(Closes(door) > 0, c.resets) << c.timeout;
    const std::vector<std::string>& events = door.line().events;
    for (std::size_t i = 0; i < events.size(); ++i)
      EXPECT_EQ(events[i], i % 2 == 0 ? "close" : "open") << c.timeout;
  }
}

// A reset takes 2 seconds and a window lasts 5.
TEST_F(InputTest, EachIdleWindowIsPassedThroughByAboutThreeResets) {
  // Fields that end after the first window and after the second.
  int closes[2] = {};
  // The longer field passes both windows, so the second window's share is the difference of the
  // two counts. Resets starting at 0, 2 and 4 seconds fit into a window of 5, which makes three;
  // the bounds leave one either way for how the waits fall.
  for (int i : {0, 1}) {
    DoorFixture door;
    Prepare(door);
    door.line().events.clear();
    door.RunToEnd([i] { InputField({.timeout = i == 0 ? 80 : 120, .prompt = ""}); });
    closes[i] = Closes(door);
  }
  for (int resets : {closes[0], closes[1] - closes[0]}) {
    EXPECT_GE(resets, 2);
    EXPECT_LE(resets, 4);
  }
}

}  // namespace
}  // namespace door
