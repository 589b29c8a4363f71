// The sysop's status rows and the time counters behind them: what each
// column shows, in which colours, and how the counters behave across
// midnight and when the caller's time runs out.
#include "door/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door.h"
#include "door/timing.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

using dropfile::DropFileKind;
using platform::MakeAttr;
using testing_fakes::DoorFixture;

// Each test sets a few fields of the door's state, calls UpdateStatus and compares the rows and
// attributes the fake console shows, along with the counters left in DoorState. StatusLineTest
// supplies a known caller at 14:00, so a case changes only what it is about. Row builds the
// expected text by column for the full-row test; the other tests cut columns out of the shown row
// or read single cells. The tests about midnight and the wall clock build a DoorFixture of their
// own, because they move its clock or start the door again.
constexpr std::uint8_t kBar = MakeAttr(0, 7);

// An 80-column row built by placing texts at their columns.
class Row {
 public:
  // `col` counts from 1, as the console's columns do, so the offset is col - 1. The text replaces
  // as many cells as it has characters, which keeps the row at 80 as long as it ends by column 80.
  // Returning the row lets calls be chained.
  Row& Put(int col, const std::string& text) {
    text_.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    return *this;
  }
  // As VideoScreen::RowText gives it: trailing blanks removed.
  std::string Text() const { return text_.substr(0, text_.find_last_not_of(' ') + 1); }

 private:
  std::string text_ = std::string(80, ' ');
};

class StatusLineTest : public ::testing::Test {
 protected:
  // The logon is ten minutes before the door's start, which gives the " 10" on row 24. The entry
  // level (10) and the current level (12) differ so that swapping them in "Sec(10)=12" would show.
  StatusLineTest() {
    DoorState& s = f.state();
    s.node = 3;
    s.programTitle = "Test Door ";
    s.programVersion = "1.0";
    s.doorStartMinute = MinuteOfDay();  // 14:00
    s.logonMinute = s.doorStartMinute - 10;
    s.dropFileKind = DropFileKind::DoorSys;
    dropfile::CallerRecord& c = f.door().caller;
    c.userFullName = "JOHN Q PUBLIC";
    c.logonTime = "13:50";
    c.lastCallDate = "12-21-26";
    c.securityLevel = 12;
    c.timesOn = 1234;
    c.uploads = 3;
    c.downloads = 7;
    f.door().entrySecurityLevel = 10;
  }

  const platform::VideoScreen& Shown() { return f.console().shown; }
  std::string Text(int row) { return Shown().RowText(row); }

  DoorFixture f;
};

TEST_F(StatusLineTest, TheRowsShowTheCallerAndTheTimesInTheirColumns) {
  UpdateStatus();
  // The title's column is derived: "Test Door 1.0" has 13 characters, so it starts at (79 - 13) /
  // 2 = 33. The caller's text ends in column 23 and does not push it.
  EXPECT_EQ(Text(24), Row()
                          .Put(1, "3")
                          .Put(3, "(38400) JOHN Q PUBLIC")
                          .Put(33, "Test Door 1.0")
                          .Put(71, " 10")
                          .Put(75, "13:50")
                          .Text());
  EXPECT_EQ(Text(25), Row()
                          .Put(1, "G")
                          .Put(3, "(12-21-26)")
                          .Put(15, "Sec(10)=12")
                          .Put(27, "Times On=1,234  Up:Dn=3:7")
                          .Put(60, "HOME=Help")
                          .Put(71, " 60")
                          .Put(75, "14:00")
                          .Text());
  EXPECT_EQ(Shown().At(24, 1).attr, MakeAttr(14, 4));
  // Node 3 is padded to "3 ", so the node's colours reach column 2 although that cell is blank;
  // the bar colours start at column 3.
  EXPECT_EQ(Shown().At(24, 2).attr, MakeAttr(14, 4));
  for (int col = 3; col <= 80; ++col) EXPECT_EQ(Shown().At(24, col).attr, kBar) << col;
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(Shown().At(25, col).attr, kBar) << col;
}

TEST_F(StatusLineTest, TheNodeTakesTwoCellsInYellowOnRed) {
  const std::pair<int, std::string> cases[] = {{3, "3 "}, {12, "12"}, {0, "0 "}};
  for (const auto& [node, cells] : cases) {
    f.state().node = node;
    UpdateStatus();
    EXPECT_EQ(Text(24).substr(0, 2), cells) << node;
    EXPECT_EQ(Shown().At(24, 2).attr, MakeAttr(14, 4)) << node;
  }
}

TEST_F(StatusLineTest, TheTitleMovesTwoPastALongName) {
  f.door().caller.userFullName = std::string(40, 'N');
  UpdateStatus();
  // "(38400) " and the name end in column 50; the cursor is then at 51.
  EXPECT_EQ(Text(24).substr(50, 15), "  Test Door 1.0");
}

TEST_F(StatusLineTest, AnEMarksAnErrorCorrectingLineOfARemoteCall) {
  struct Case {
    bool errorCorrecting, localMode;
    std::string who;
  };
  const Case cases[] = {{true, false, "(38400E) JOHN Q PUBLIC"},
                        {false, false, "(38400) JOHN Q PUBLIC"},
                        {true, true, "(38400) JOHN Q PUBLIC"}};
  for (const Case& c : cases) {
    f.state().errorCorrecting = c.errorCorrecting;
    f.state().localMode = c.localMode;
    UpdateStatus();
    // The extra blank compared after the name makes a longer text fail too, not just a wrong
    // beginning.
    EXPECT_EQ(Text(24).substr(2, c.who.size() + 1), c.who + " ") << c.who;
  }
}

TEST_F(StatusLineTest, TheSysopFlagShowsOnlyForPcboardKinds) {
  struct Case {
    DropFileKind kind;
    std::uint8_t ch, attr;
  };
  const Case cases[] = {{DropFileKind::PcboardSys, 'X', MakeAttr(0, 7, true)},
                        {DropFileKind::UsersSys, 'X', MakeAttr(0, 7, true)},
                        {DropFileKind::DoorSys, ' ', kBar},
                        {DropFileKind::SfDoorsDat, ' ', kBar}};
  // The flag is set for every kind, so a blank in column 74 comes from the kind of drop file and
  // not from an empty flag.
  f.door().caller.sysopNextFlag = "X";
  for (const Case& c : cases) {
    f.state().dropFileKind = c.kind;
    UpdateStatus();
    EXPECT_EQ(Shown().At(24, 74).ch, c.ch) << static_cast<int>(c.kind);
    EXPECT_EQ(Shown().At(24, 74).attr, c.attr) << static_cast<int>(c.kind);
    // The logon time starts in column 75, right after the flag, and must stay put whether or not
    // the flag is drawn.
    EXPECT_EQ(Text(24).substr(74, 5), "13:50");
  }
}

TEST_F(StatusLineTest, TheTerminalLetterIsGForAnsiAndAOtherwise) {
  for (bool ansi : {true, false}) {
    f.state().ansiTerminal = ansi;
    UpdateStatus();
    EXPECT_EQ(Shown().At(25, 1).ch, ansi ? 'G' : 'A');
  }
}

TEST_F(StatusLineTest, MinutesTakeThreePositionsOrFourFromColumn70) {
  struct Case {
    int logonBack;  // minutes the caller has been on
    int timeLimit;
    std::string timeOn, left;  // columns 70-73 of rows 24 and 25
  };
  const Case cases[] = {{10, 60, "  10", "  60"},
                        {5, 7, "   5", "   7"},
                        {-1, 1200, "1439", "1200"},  // logged on "tomorrow": +1440
                        {999, 999, " 999", " 999"}};
  for (const Case& c : cases) {
    f.state().logonMinute = f.state().doorStartMinute - c.logonBack;
    f.state().timeLimit = c.timeLimit;
    UpdateStatus();
    EXPECT_EQ(Text(24).substr(69, 4), c.timeOn) << c.logonBack;
    EXPECT_EQ(Text(25).substr(69, 4), c.left) << c.timeLimit;
  }
}

TEST_F(StatusLineTest, MinutesLeftCountsEveryAdjustmentAndNeverGoesNegative) {
  struct Case {
    int timeLimit, sysopAdjust, purchaseAdjust, inDoor;
    int left;
  };
  const Case cases[] = {
      {60, 0, 0, 0, 60},  {60, -10, 20, 5, 45}, {30, 0, 0, 29, 1},
      {30, 30, 0, 0, 0},  {10, 0, 0, 30, 0},    {10, 5, 50, 0, 0},
  };
  for (const Case& c : cases) {
    DoorState& s = f.state();
    s.timeLimit = c.timeLimit;
    s.sysopTimeAdjust = c.sysopAdjust;
    s.purchaseTimeAdjust = c.purchaseAdjust;
    // Moving the door's start back gives the minutes in the door without advancing the clock, so
    // cases do not add up.
    s.doorStartMinuteMs = NowMinuteStartMs() - c.inDoor * 60000LL;
    UpdateStatus();
    EXPECT_EQ(s.minutesInDoor, c.inDoor);
    EXPECT_EQ(s.minutesLeft, c.left) << c.timeLimit << "/" << c.inDoor;
    // The padding covers one and two digits only, so a case with 100 minutes or more left would
    // need another form here.
    EXPECT_EQ(Text(25).substr(70, 3), (c.left < 10 ? "  " : " ") + std::to_string(c.left));
  }
}

TEST_F(StatusLineTest, TheCountersAreRightAcrossMidnight) {
  struct Case {
    int doorStart, logon;  // minutes of day
    int at;                // minutes after 23:58
    int current, inDoor, timeOn, left;
  };
  const Case cases[] = {
      {23 * 60 + 58, 23 * 60 + 50, 3, 1441, 3, 11, 57},  // started 23:58, now 00:01
      {5, 23 * 60 + 50, 12, 10, 5, 20, 55},               // logged on 23:50, door 00:05
  };
  for (const Case& c : cases) {
    DoorFixture door;
    // The door starts at c.doorStart and runs on to c.at minutes after 23:58.
    const int untilStart = (c.doorStart - (23 * 60 + 58) + 1440) % 1440;
    door.clock().Advance((23 * 60 + 58 - MinuteOfDay()) * 60000LL + untilStart * 60000LL);
    // The start must be noted between the two advances: the first brings the clock to the door's
    // start, the second lets the door run.
    NoteDoorStart();
    door.clock().Advance((c.at - untilStart) * 60000LL);
    DoorState& s = door.state();
    EXPECT_EQ(s.doorStartMinute, c.doorStart);
    s.logonMinute = c.logon;
    s.timeLimit = 60;
    UpdateStatus();
    EXPECT_EQ(s.currentMinute, c.current);
    EXPECT_EQ(s.minutesInDoor, c.inDoor);
    EXPECT_EQ(s.timeOnMinutes, c.timeOn);
    EXPECT_EQ(s.minutesLeft, c.left);
    EXPECT_EQ(door.console().shown.RowText(25).substr(74), c.at == 3 ? "00:01" : "00:10");
  }
}

// The wall clock set back or on (a DST change) moves no counter of the
// door: its minutes run on the monotonic clock.
TEST_F(StatusLineTest, AWallClockSetBackOrOnMovesNoCounter) {
  for (const long long delta : {-150 * 60000LL, 150 * 60000LL, -23 * 3600000LL}) {
    DoorFixture door;
    DoorState& s = door.state();
    s.logonMinute = s.doorStartMinute - 10;
    s.timeLimit = 300;
    // The jump is set for one minute ahead, so it falls inside the seven minutes that follow,
    // while the door is running.
    door.clock().SetWallClockAt(door.clock().Elapsed() + 60000, delta);
    door.clock().Advance(7 * 60000);
    UpdateStatus();
    // Guards the test itself: had the wall clock not jumped, the counter checks below would prove
    // nothing.
    EXPECT_NE(MinuteOfDay(), s.doorStartMinute + 7) << "the wall clock moved";
    EXPECT_EQ(s.minutesInDoor, 7) << delta;
    EXPECT_EQ(s.timeOnMinutes, 17) << delta;
    EXPECT_EQ(s.minutesLeft, 293) << delta;
  }
}

TEST_F(StatusLineTest, WithoutTheLocalScreenNothingIsDrawnButTheCountersMove) {
  f.state().localScreen = false;
  f.clock().Advance(7 * 60000);
  // The count is taken just before the update, so only what UpdateStatus itself shows could change
  // it.
  int shows = f.console().shows;
  UpdateStatus();
  EXPECT_EQ(f.console().shows, shows);
  EXPECT_EQ(Text(24), "");
  EXPECT_EQ(Text(25), "");
  EXPECT_EQ(f.state().minutesInDoor, 7);
  // The counters are recomputed before the local screen is checked, so the caller's time still
  // runs down: 60 - 7 = 53.
  EXPECT_EQ(f.state().minutesLeft, 53);
}

// Drawing the rows moves the console's cursor, so UpdateStatus must end by putting it back at the
// row and column kept in the state.
TEST_F(StatusLineTest, TheCursorGoesBackToTheCallersPosition) {
  f.state().row = 9;
  f.state().col = 33;
  UpdateStatus();
  EXPECT_EQ(Shown().cursorRow, 9);
  EXPECT_EQ(Shown().cursorCol, 33);
}

TEST(TimesOnTextTest, FormatsByMagnitude) {
  // The values sit on both sides of each change of form: 9 and 10, where the blanks around a
  // single digit go, and 999 and 1000, where the comma comes in before the last three digits.
  const std::pair<int, std::string> cases[] = {
      {0, " 0 "},     {5, " 5 "},       {9, " 9 "},         {10, "10"},
      {99, "99"},     {100, "100"},     {999, "999"},       {1000, "1,000"},
      {1234, "1,234"}, {9999, "9,999"}, {10000, "10,000"}, {32767, "32,767"}};
  for (const auto& [timesOn, text] : cases) EXPECT_EQ(TimesOnText(timesOn), text) << timesOn;
}

}  // namespace
}  // namespace door
