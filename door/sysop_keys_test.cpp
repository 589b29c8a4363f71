// The sysop's keys: their codes, then whole calls in virtual time in which
// the sysop presses them while the door waits for the caller.
#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "door/door_core.h"
#include "platform/keys.h"
#include "platform/text_lines.h"
#include "testing/door_fixture.h"
#include "testing/scripted_call.h"

namespace door {
namespace {

using platform::ExtendedKey;
using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;
using testing_fakes::StartDoor;

// Each code is the scan code times 256, written out as a plain number so the table is checked
// against values not computed by the code under test: Up has scan code 72, and 72 * 256 = 18432.
constexpr int kUp = 18432, kDown = 20480, kRight = 19712, kLeft = 19200, kHome = 18176;
constexpr int kF3 = 15616, kF4 = 15872, kF5 = 16128, kF7 = 16640, kF8 = 16896;
constexpr int kF9 = 17152, kF10 = 17408, kAltX = 11520, kAltN = 12544;

TEST(SysopKeyCodesTest, TheKeyboardGivesTheCodesOfTheKeyTable) {
  struct Case {
    int scan;
    int code;
  };
  // Function keys count up from the scan code of F1, so Fn is kScanF1 + n - 1: F3 is the + 2 entry
  // and F10 the + 9 one.
  const Case cases[] = {
      {platform::kScanUp, kUp},     {platform::kScanDown, kDown}, {platform::kScanRight, kRight},
      {platform::kScanLeft, kLeft}, {platform::kScanHome, kHome}, {platform::kScanF1 + 2, kF3},
      {platform::kScanF1 + 3, kF4}, {platform::kScanF1 + 4, kF5}, {platform::kScanF1 + 6, kF7},
      {platform::kScanF1 + 7, kF8}, {platform::kScanF1 + 8, kF9}, {platform::kScanF1 + 9, kF10},
      {platform::kScanAltX, kAltX}, {platform::kScanAltN, kAltN},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtendedKey(c.scan), c.code) << c.scan;
}

// What one snapshot of the call holds: taken each time the caller answers.
struct Snapshot {
  std::string answer;
  // The screen and the state are held as copies, because the door goes on changing its own after
  // the snapshot is taken.
  platform::VideoScreen console;
  DoorState state;
};

// A door that waits at a prompt, without a time-out, until the caller types
// "x"; every other answer is a snapshot for the test.
class KeyCall : public ::testing::Test {
 protected:
  void SetUp() override {
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
  }

  // Key presses and answers must be scripted before this is called, since the whole call plays out
  // inside it. The loop has no end of its own: a script needs a final "x", or a key such as F8
  // that ends the call.
  int Run() {
    return call.Run("DOOR.CFG /FD", [this] {
      StartDoor("KEY DOOR");
      DoorState& s = State();
      PrintText("Waiting here", {.row = 5, .col = 10});
      for (;;) {
        // With one character and autoEnter the field ends on the character itself, so a scripted
        // "1" needs no Enter after it.
        InputField(
            {.maxLen = 1, .autoEnter = true, .prompt = "Key: ", .promptRow = 7, .promptCol = 1});
        if (s.answer == "x") DoorExit("N");
        // A snapshot shows the effect of the sysop keys scripted before its answer, and those
        // scripted later show up in the next one.
        shots.push_back({s.answer, call.system.fakeConsole().shown, s});
      }
    });
  }

  std::string Row(const Snapshot& shot, int row) { return shot.console.RowText(row); }
  // Columns count from 1 and both ends are included. Blanks are kept, so a padded number such as "
  // 55" is compared with its padding.
  std::string Cells(const Snapshot& shot, int row, int from, int to) {
    std::string text;
    for (int col = from; col <= to; ++col) text += static_cast<char>(shot.console.At(row, col).ch);
    return text;
  }

  ScriptedCall call;
  std::vector<Snapshot> shots;
};

// The up, down, right and left arrows of the PC character set, in the order in which the help line
// names them.
const char kArrows[] = {24, 25, 26, 27};

TEST_F(KeyCall, ArrowsChangeTimeAndLevelAndTheStatusLineShowsIt) {
  call.SysopPresses(1000, kUp);
  call.SysopPresses(1100, kUp);
  call.SysopPresses(1200, kRight);
  call.CallerTypes(2000, "1");
  call.SysopPresses(3000, kDown);
  call.SysopPresses(3100, kLeft);
  call.SysopPresses(3200, kLeft);
  call.CallerTypes(4000, "2");
  call.CallerTypes(5000, "x");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(shots.size(), 2u);
  // One Right raises the level from 30 to 31, and the two Lefts later bring it to 29. The number
  // in brackets stays at 30.
  EXPECT_EQ(Cells(shots[0], 25, 15, 24), "Sec(30)=31");
  EXPECT_EQ(Cells(shots[0], 25, 71, 73), " 55") << "two Ups: 10 more minutes";
  // The adjustment counts minutes taken away, so more time is a negative number: two Ups give -10,
  // and 45 minutes become 55.
  EXPECT_EQ(shots[0].state.sysopTimeAdjust, -10);
  EXPECT_EQ(Cells(shots[1], 25, 15, 24), "Sec(30)=29");
  EXPECT_EQ(Cells(shots[1], 25, 71, 73), " 50");
  EXPECT_EQ(platform::SplitLines(call.ReadFile("DOOR.SYS"))[18], "50")
      << "the sysop's minutes go back to the BBS";
}

TEST_F(KeyCall, HomeSwapsTheStatusLineForTheHelpLineAndBack) {
  call.SysopPresses(1000, kHome);
  call.CallerTypes(2000, "1");
  call.SysopPresses(3000, kHome);
  call.CallerTypes(4000, "2");
  call.CallerTypes(5000, "x");
  Run();
  ASSERT_EQ(shots.size(), 2u);
  std::string help = std::string("2  ") + kArrows[0] + " = Add Time     " + kArrows[1] +
                     " = Subtract Time     " + kArrows[2] + " = Add Level     " + kArrows[3] +
                     " = Subtract Level";
  EXPECT_EQ(Row(shots[0], 24), help);
  EXPECT_EQ(Row(shots[0], 25),
            "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
  EXPECT_EQ(shots[0].console.At(24, 1).attr, platform::MakeAttr(14, 4));
  // The help text is 78 characters wide, so column 80 lies past it and keeps the colours of the
  // bar.
  EXPECT_EQ(shots[0].console.At(24, 80).attr, platform::MakeAttr(0, 7));
  EXPECT_TRUE(shots[0].state.helpLineShown);
  EXPECT_NE(Row(shots[1], 25).find("HOME=Help"), std::string::npos);
  EXPECT_FALSE(shots[1].state.helpLineShown);
}

TEST_F(KeyCall, TheHalfMinuteRefreshPutsTheStatusLineBack) {
  call.SysopPresses(1000, kHome);
  // The two answers lie on either side of the thirty-second mark with no sysop key between them,
  // so only the passing of time can have removed the help line.
  call.CallerTypes(29000, "1");
  call.CallerTypes(31000, "2");
  call.CallerTypes(32000, "x");
  Run();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shots[0].state.helpLineShown);
  EXPECT_FALSE(shots[1].state.helpLineShown);
  EXPECT_NE(Row(shots[1], 25).find("HOME=Help"), std::string::npos);
}

TEST_F(KeyCall, TogglesFlipAndShowTheirStateInTheHelpLine) {
  call.SysopPresses(1000, kF3);
  call.CallerTypes(1500, "1");
  call.SysopPresses(2000, kF4);
  call.SysopPresses(2100, kF7);
  call.CallerTypes(2500, "2");
  call.SysopPresses(3000, kF3);
  call.CallerTypes(3500, "3");
  call.CallerTypes(4000, "x");
  Run();
  ASSERT_EQ(shots.size(), 3u);
  struct Case {
    bool printer, page, alarm;
  };
  // The flags add up from one snapshot to the next: F3 sets the first, F4 and F7 the other two,
  // and the second F3 clears only its own.
  const Case expected[] = {{true, false, false}, {true, true, true}, {false, true, true}};
  for (int i = 0; i < 3; ++i) {
    const Snapshot& shot = shots[i];
    EXPECT_EQ(shot.state.printerToggle, expected[i].printer) << i;
    EXPECT_EQ(shot.state.pageBell, expected[i].page) << i;
    EXPECT_EQ(shot.state.callerAlarm, expected[i].alarm) << i;
    // This holds for the later presses too because Toggle clears helpLineShown before it calls
    // ShowHelpLine, which would otherwise swap the status line back in.
    EXPECT_TRUE(shot.state.helpLineShown) << "each toggle shows the help line";
    auto yn = [](bool on) { return std::string(on ? "Y" : "N"); };
    // The columns follow from the text of the line: "  F3=Print" fills columns 1 to 10, so its
    // mark stands in 11 to 13.
    EXPECT_EQ(Cells(shot, 25, 11, 13), "[" + yn(expected[i].printer) + "]") << i;
    EXPECT_EQ(Cells(shot, 25, 23, 25), "[" + yn(expected[i].page) + "]") << i;
    EXPECT_EQ(Cells(shot, 25, 46, 48), "[" + yn(expected[i].alarm) + "]") << i;
  }
}

TEST_F(KeyCall, F8EndsTheCallWithTheFarewellAndTheDropFile) {
  call.SysopPresses(2000, kF8);
  EXPECT_EQ(Run(), 0);
  // No answer is scripted, so the call can end only through the key.
  EXPECT_TRUE(shots.empty());
  EXPECT_NE(call.sent().find("Thank you for using "), std::string::npos);
  EXPECT_LT(call.elapsed(), 3000);
  EXPECT_EQ(platform::SplitLines(call.ReadFile("DOOR.SYS"))[18], "45");
}

// Off: nothing is mirrored and no status line is drawn, though the time
// counters still move. On: a blank screen and a fresh status line.
TEST_F(KeyCall, F9SwitchesTheLocalDisplayOffAndOn) {
  call.SysopPresses(1000, kF9);
  // Pressed while the display is off: the adjustment must count, 45 + 5 = 50, without drawing
  // anything.
  call.SysopPresses(1100, kUp);
  call.CallerTypes(2000, "1");
  call.SysopPresses(3000, kF9);
  call.CallerTypes(4000, "2");
  call.CallerTypes(5000, "x");
  Run();
  ASSERT_EQ(shots.size(), 2u);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(shots[0], row), "") << row;
  // The text of an empty row says nothing about its colour, so this checks that the bar itself is
  // gone as well.
  EXPECT_EQ(shots[0].console.At(25, 1).attr, platform::MakeAttr(7, 0));
  EXPECT_FALSE(shots[0].console.cursorVisible);
  EXPECT_EQ(shots[0].state.minutesLeft, 50) << "the counters are still kept";
  EXPECT_EQ(call.CallerRow(5), "         Waiting here") << "the caller sees it all";

  for (int row = 1; row <= 6; ++row) EXPECT_EQ(Row(shots[1], row), "") << row;
  // The prompt was written while the display was off, so only the typed character appears, in
  // column 6 after the five columns of "Key: ".
  EXPECT_EQ(Row(shots[1], 7), "     2") << "only what came after is shown";
  EXPECT_NE(Row(shots[1], 25).find("HOME=Help"), std::string::npos);
  EXPECT_EQ(Cells(shots[1], 25, 71, 73), " 50");
  EXPECT_TRUE(shots[1].console.cursorVisible);
}

// The next-action flag is PCBoard's; other drop files have none.
TEST(SysopFlagTest, AltXAndAltNSetAndClearThePcboardFlag) {
  testing_fakes::DoorFixture fixture;
  fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
  dropfile::CallerRecord& caller = fixture.door().caller;
  fixture.state().dropFileKind = dropfile::DropFileKind::DoorSys;
  HandleSysopKey(kAltX);
  // Still empty rather than " ", which is what a cleared flag holds: the key was ignored before it
  // touched the flag.
  EXPECT_EQ(caller.sysopNextFlag, "");
  fixture.state().dropFileKind = dropfile::DropFileKind::PcboardSys;
  struct Step {
    int key;
    std::string flag;
  };
  // The steps build on each other: the second Alt-X clears the flag to a space, while the other
  // letter replaces the one that is set without clearing it first.
  for (Step step : {Step{kAltX, "X"}, {kAltX, " "}, {kAltN, "N"}, {kAltX, "X"}, {kAltN, "N"}}) {
    HandleSysopKey(step.key);
    EXPECT_EQ(caller.sysopNextFlag, step.flag);
    EXPECT_EQ(
        fixture.door().console.screen().At(24, 74),
        (platform::Cell{static_cast<std::uint8_t>(step.flag[0]), platform::MakeAttr(0, 7, true)}));
  }
  fixture.state().dropFileKind = dropfile::DropFileKind::UsersSys;
  HandleSysopKey(kAltN);
  // The loop left "N" behind, so a space here proves that the key also acts for this kind; had it
  // been ignored, "N" would remain.
  EXPECT_EQ(caller.sysopNextFlag, " ");
}

TEST(SysopFlagTest, KeysOutsideTheTableDoNothing) {
  testing_fakes::DoorFixture fixture;
  fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60;
  DoorState before = fixture.state();
  // A letter, Enter, Escape, F1, F6 and Page Up. Escape has no entry because the input loop deals
  // with it.
  for (int code : {int{'a'}, 13, 27, ExtendedKey(platform::kScanF1),
                   ExtendedKey(platform::kScanF1 + 5), ExtendedKey(platform::kScanPageUp)})
    HandleSysopKey(code);
  EXPECT_EQ(fixture.state().sysopTimeAdjust, before.sysopTimeAdjust);
  EXPECT_FALSE(fixture.state().helpLineShown);
  EXPECT_FALSE(fixture.state().inChat);
  // No program was started, so none of these codes reached the shell action.
  EXPECT_EQ(fixture.system.fakeRunner().ran.size(), 0u);
}

}  // namespace
}  // namespace door
