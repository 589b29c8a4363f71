// Whole calls of the sample door in virtual time: a scripted caller on the
// line, a scripted sysop, the BBS's files in a scratch directory, and the two
// screens and the files looked at afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "examples/sample_door.h"
#include "platform/keys.h"
#include "platform/text_lines.h"
#include "testing/scripted_call.h"

namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;

// Runs the sample door from command line to exit code. SetUp writes a configuration and a drop
// file, which a test may replace before it schedules keys or line events and calls Run. Run
// returns when the door has ended, so all scripting comes first and the checks on sent bytes,
// screens, files and recorded events come after.
class SampleCall : public ::testing::Test {
 protected:
  void SetUp() override {
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
  }

  int Run(const std::string& commandLine = "DOOR.CFG /FD") {
    return call.Run(commandLine, examples::RunSampleDoor);
  }

  std::string DropLine(int number, const std::string& name = "DOOR.SYS") {
    std::vector<std::string> lines = platform::SplitLines(call.ReadFile(name));
    return number <= static_cast<int>(lines.size()) ? lines[number - 1] : "<none>";
  }

  // Rows 1-23 of the console show what the caller's screen shows.
  void ExpectScreensAgree() {
    for (int row = 1; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(call.consoleScreen().At(row, col), call.callerScreen().At(row, col))
            << "row " << row << " col " << col;
  }

  ScriptedCall call;
};

// Does no centring itself: `col` is the 1-based start column worked out by the test. "Hello,
// JOHN!" has 12 characters, so (80 - 12) / 2 = 34.
std::string Centred(int col, const std::string& text) {
  return std::string(col - 1, ' ') + text;
}

TEST_F(SampleCall, GreetsTheCallerAndEndsWithAHangUpOnG) {
  call.CallerTypes(5000, "g");
  EXPECT_EQ(Run(), 62);
  EXPECT_EQ(call.CallerRow(2), Centred(34, "Hello, JOHN!"));
  EXPECT_EQ(call.CallerRow(3), "You have 45 minutes left.");
  EXPECT_EQ(call.CallerRow(5), "Press a key (G = goodbye): g");
  EXPECT_NE(call.sent().find("Minutes Used: 10"), std::string::npos);
  EXPECT_NE(call.sent().find("Thanks for calling, JOHN!"), std::string::npos);
  EXPECT_EQ(call.sent().find("Thank you for using"), std::string::npos);
  EXPECT_EQ(DropLine(19), "45");
  ExpectScreensAgree();
  EXPECT_NE(call.ConsoleRow(24).find("(38400E) JOHN Q PUBLIC"), std::string::npos)
      << call.ConsoleRow(24);
  EXPECT_NE(call.ConsoleRow(25).find("Sec(30)=30  Times On=12  Up:Dn=3:11"),
            std::string::npos);
}

TEST_F(SampleCall, TheModemIsHungUpWithDtrAndAth1InDeviceMode) {
  call.CallerTypes(5000, "G");
  EXPECT_EQ(Run("DOOR.CFG"), 62);
  const auto& events = call.system.fakeLine().events;
  // The exact list fixes the order: DTR drops and rises again while the line is still open, and
  // nothing else happens to it.
  EXPECT_EQ(events, (std::vector<std::string>{"open", "dtr 0", "dtr 1", "close"}));
  EXPECT_EQ(call.system.fakeLine().lastOptions.port, 1);
  EXPECT_FALSE(call.system.fakeLine().lastOptions.channel);
  std::string sent = call.sent();
  // The last six bytes are the command and its line end, so nothing may be sent after it.
  EXPECT_EQ(sent.substr(sent.size() - 6), "ATH1\r\n");
  EXPECT_GE(call.elapsed(), 5000 + 8000);
}

TEST_F(SampleCall, AnyOtherKeySaysFarewellAndHandsBackTheDropFile) {
  call.CallerTypes(3000, "x");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(call.CallerRow(7), Centred(24, "Thank you for using SAMPLE DOOR"));
  EXPECT_EQ(call.CallerRow(9), Centred(22, "Please wait while Test BBS reloads."));
  EXPECT_EQ(DropLine(19), "45");
  EXPECT_EQ(call.ReadFile("DOOR.SYS"), DoorSysText({{17, "12-21-26"}}))
      << "nothing else changes";
  ExpectScreensAgree();
}

TEST_F(SampleCall, TheFieldTimesOutAfterAMinuteWhileTheDoorSleeps) {
  EXPECT_EQ(Run(), 0);
  EXPECT_GE(call.elapsed(), 60000);
  EXPECT_LT(call.elapsed(), 62000);
  EXPECT_NE(call.sent().find("Thank you for using"), std::string::npos);
  // Polling every 100 ms would take 600 waits for the same minute.
  EXPECT_LT(call.system.fakeClock().waits, 20) << "the prompt must sleep, not spin";
}

TEST_F(SampleCall, ALostCarrierOrTheBbsEndingTheDoorHandsTheFileBackSilently) {
  for (bool carrier : {true, false}) {
    // Each pass needs a call of its own, as a run leaves its clock, screens and files changed.
    ScriptedCall fresh;
    fresh.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    // 50 differs from the usual 45, so the check at the end can only pass with this file's value.
    fresh.WriteFile("DOOR.SYS", DoorSysText({{19, "50"}}));
    if (carrier) {
      fresh.CarrierDropsAt(10000);
    } else {
      fresh.BbsStopsAt(10000);
    }
    EXPECT_EQ(fresh.Run("DOOR.CFG /FD", examples::RunSampleDoor), 0);
    // The door must end soon after the event at 10 seconds, not when the field times out after a
    // minute.
    EXPECT_LT(fresh.elapsed(), 11000);
    EXPECT_EQ(fresh.ConsoleRow(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
    EXPECT_EQ(fresh.sent().find("Thank you for using"), std::string::npos);
    EXPECT_EQ(platform::SplitLines(fresh.ReadFile("DOOR.SYS"))[18], "50");
  }
}

// A caller on a UTF-8 terminal sees the screen the console shows: the
// double box and the sysop's ANSI screen in it arrive as Unicode, every
// sequence works, nothing comes as a raw CP437 byte.
TEST_F(SampleCall, AUtf8CallerSeesTheWelcomeBoxAsTheConsoleDoes) {
  std::ifstream in(SOURCE_DIR "/examples/bbs/WELCOME.ANS", std::ios::binary);
  std::ostringstream welcome;
  welcome << in.rdbuf();
  call.WriteFile("WELCOME.ANS", welcome.str());
  testing_fakes::CallerTerminal& terminal = call.system.fakeLine().callerTerminal;
  // Must be set before the run, because the door asks about the terminal before it draws anything.
  terminal.utf8 = true;
  // Two bytes but one key: the door turns them into the single CP437 character 0x82, which row 5
  // shows as the answer.
  call.CallerTypes(5000, "\xC3\xA9");  // a letter is a key like any other
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(terminal.malformed, 0);
  EXPECT_EQ(terminal.foreign, 0);
  const std::string& sent = call.sent();
  EXPECT_NE(sent.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"), std::string::npos) << "double corner and line";
  EXPECT_NE(sent.find("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"), std::string::npos)
      << "shades and block";
  // The caller's screen model holds CP437 again: C9 CD CD in columns 8 to 10 are the corner and
  // the lines that were sent as three bytes each.
  EXPECT_EQ(call.CallerRow(10).substr(7, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(call.CallerRow(20).substr(7, 3), "\xC8\xCD\xCD");
  EXPECT_EQ(call.CallerRow(10).size(), 72u) << "one column for each character";
  EXPECT_EQ(call.CallerRow(5), "Press a key (G = goodbye): \x82");
  ExpectScreensAgree();
}

// DOOR.SYS does not say whether the caller has ANSI: the door asks before it
// clears, so an ANSI caller's screen is cleared with ESC [2J, never with a
// form feed that would scroll the BBS's menu.
TEST_F(SampleCall, TheTerminalIsAskedBeforeTheFirstClear) {
  call.CallerTypes(5000, "x");
  EXPECT_EQ(Run(), 0);
  std::string sent = call.sent();
  // rfind with position 0 can match at the very start only, so this tests a prefix.
  EXPECT_EQ(sent.rfind("\x1b[6n", 0), 0u) << "the request comes first";
  EXPECT_EQ(sent.find('\f'), std::string::npos);
  // One accented letter is written at the top left and the cursor position is asked for. A UTF-8
  // terminal has moved one column, a single-byte one two, which is why two blanks then wipe it
  // out.
  const std::string question = "\x1b[1;1H\xC3\xA9\x1b[6n\x1b[1;1H  \x1b[1;1H";
  EXPECT_EQ(sent.find(question), 4u) << "then the UTF-8 question";
  EXPECT_EQ(sent.find("\x1b[1;37;40m\x1b[2J"), 4 + question.size()) << "then the clear";
  EXPECT_EQ(call.CallerRow(1), "");
  EXPECT_EQ(call.CallerRow(2), Centred(34, "Hello, JOHN!"));
}

TEST_F(SampleCall, ATerminalThatDoesNotAnswerGetsPlainText) {
  call.system.fakeLine().answersCursorRequest = false;
  call.CallerTypes(6000, "x");
  EXPECT_EQ(Run(), 0);
  std::string sent = call.sent();
  // The request is four bytes long, so a distance of four means that the second follows the first
  // directly.
  EXPECT_EQ(sent.find("\x1b[6n"), sent.rfind("\x1b[6n") - 4) << "asked twice";
  std::string after = sent.substr(sent.rfind("\x1b[6n") + 4);
  EXPECT_EQ(after.find('\x1b'), std::string::npos) << "no escape sequences";
  EXPECT_NE(sent.find("\f"), std::string::npos) << "form feed clears the screen";
  EXPECT_NE(after.find("Hello, JOHN!\r\n"), std::string::npos);
}

// Without "/FD" a local drop file is a local call, as the design has it.
// DOOR_ANSI settles the terminal for a node whose callers' terminals never
// answer: no question is asked, and the screens are ANSI ("1") or plain
// ("0") whatever the terminal would have said.
TEST_F(SampleCall, DoorAnsiSettlesTheTerminalWithoutAQuestion) {
  for (const bool ansi : {true, false}) {
    ScriptedCall fresh;
    fresh.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    fresh.WriteFile("DOOR.SYS", DoorSysText());
    fresh.system.env["DOOR_ANSI"] = ansi ? "1" : "0";
    fresh.system.fakeLine().answersCursorRequest = !ansi;
    fresh.CallerTypes(3000, "x");
    EXPECT_EQ(fresh.Run("DOOR.CFG /FD", examples::RunSampleDoor), 0);
    const std::string sent = fresh.sent();
    EXPECT_EQ(sent.find("\x1b[6n"), std::string::npos) << "no question";
    EXPECT_EQ(sent.find("\x1b[") != std::string::npos, ansi);
    EXPECT_NE(sent.find("Hello, JOHN!"), std::string::npos);
    EXPECT_LT(fresh.elapsed(), 3500) << "no 4 s of waiting for an answer";
  }
}

TEST_F(SampleCall, ALocalDropFileOpensNoLineAndGoesBackAsLocal) {
  call.WriteFile("DOOR.SYS", DoorSysText({{1, "local"}}));
  call.SysopPresses(4000, 'q');
  EXPECT_EQ(Run("DOOR.CFG"), 0);
  EXPECT_TRUE(call.system.lineChannels.empty());
  EXPECT_TRUE(call.sent().empty());
  EXPECT_EQ(call.ConsoleRow(5), "Press a key (G = goodbye): q");
  EXPECT_EQ(DropLine(1), "COM0:");
  EXPECT_EQ(DropLine(2), "LOCAL");
  EXPECT_EQ(call.system.consoleRoles.back(), platform::ConsoleRole::kLocalCall);
}

// Envy and a current ENiGMA½ write "COM0:" and "LOCAL" for a caller they
// run on the door's standard input and output: with "/FD" he is a caller on
// the line, who gets the door's screens and whose G hangs up, and the two
// lines go back as the BBS wrote them.
TEST_F(SampleCall, WithTheChannelSwitchACom0DropFileIsACallerOnTheLine) {
  call.WriteFile("DOOR.SYS", DoorSysText({{1, "COM0:"}, {2, "LOCAL"}}));
  call.CallerTypes(6000, "G");
  EXPECT_EQ(Run(), 62);
  EXPECT_FALSE(call.system.lineChannels.empty());
  EXPECT_NE(call.sent().find("Hello, JOHN!"), std::string::npos);
  EXPECT_EQ(call.system.consoleRoles.back(), platform::ConsoleRole::kRemoteCall);
  EXPECT_EQ(DropLine(1), "COM0:");
  EXPECT_EQ(DropLine(2), "LOCAL");
}

// Envy writes "00:00" as the logon time: the time on counts from the door's
// start, not from midnight, and the line goes back as it came.
TEST_F(SampleCall, ALogonTimeOfMidnightCountsFromTheDoorsStart) {
  for (const std::string logon : {"00:00", ""}) {
    ScriptedCall fresh;
    fresh.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    fresh.WriteFile("DOOR.SYS", DoorSysText({{44, logon}}));
    fresh.CallerTypes(6000, "x");
    EXPECT_EQ(fresh.Run("DOOR.CFG /FD", examples::RunSampleDoor), 0);
    // The status line's minutes on, right-aligned at columns 71-73.
    EXPECT_EQ(fresh.ConsoleRow(24).substr(70, 3), "  0") << fresh.ConsoleRow(24);
    EXPECT_EQ(platform::SplitLines(fresh.ReadFile("DOOR.SYS"))[43], logon);
  }
}

TEST_F(SampleCall, TheLocalSwitchNeedsNoFilesAndWritesNone) {
  // The files from SetUp are removed so that the run can succeed only if it needs neither.
  std::filesystem::remove(call.dir() / "DOOR.CFG");
  std::filesystem::remove(call.dir() / "DOOR.SYS");
  call.SysopPresses(2000, 'G');
  EXPECT_EQ(Run("DOOR.CFG LOCAL"), 0);
  EXPECT_TRUE(call.system.lineChannels.empty());
  EXPECT_FALSE(call.Exists("DOOR.SYS"));
  EXPECT_EQ(call.ConsoleRow(2), Centred(33, "Hello, SysOp!"));
  EXPECT_EQ(call.ConsoleRow(7), "Returning you to DOS");
}

TEST_F(SampleCall, UserInfoDatIsReadWithItsDoorSysAndOnlyItIsWrittenBack) {
  std::string userInfo;
  for (int i = 1; i <= 19; ++i)
    userInfo += (i == 1 ? "JANE ROE" : i == 8 ? "33" : i == 16 ? "N" : "x") + std::string("\r\n");
  call.WriteFile("USERINFO.DAT", userInfo);
  call.WriteFile("DOOR.CFG", ConfigText("USERINFO.DAT"));
  call.CallerTypes(3000, "G");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(call.CallerRow(2), Centred(34, "Hello, JANE!"));
  EXPECT_EQ(DropLine(16, "USERINFO.DAT"), "Y");
  EXPECT_EQ(DropLine(8, "USERINFO.DAT"), "33");
  EXPECT_EQ(call.ReadFile("DOOR.SYS"), DoorSysText());
}

TEST_F(SampleCall, SysopTimeGoesBackToTheBbs) {
  call.SysopPresses(2000, platform::ExtendedKey(platform::kScanUp));
  call.SysopPresses(2100, platform::ExtendedKey(platform::kScanUp));
  call.CallerTypes(3000, "x");
  EXPECT_EQ(Run(), 0);
  // Two presses of the up key add 10 minutes to the 45 in the drop file.
  EXPECT_EQ(DropLine(19), "55");
}

TEST_F(SampleCall, TimeStaysRightAcrossMidnight) {
  call.system.fakeClock().SetStart({2026, 12, 22, 23, 59, 30, 0});
  EXPECT_EQ(Run(), 0);  // the field times out at 00:00:30
  EXPECT_GE(call.elapsed(), 60000);
  EXPECT_LT(call.elapsed(), 62000);
  // One minute is taken from 45 although the minute of the day jumps from 1439 back to 0 during
  // the call.
  EXPECT_EQ(DropLine(19), "44");
}

TEST_F(SampleCall, TheBbsLineEndsAndExtraLinesComeBackAsTheyWere) {
  std::string text = DoorSysText({{17, "12-21-26"}}, "\n") + "EXTRA 53\n  extra 54  \n";
  call.WriteFile("DOOR.SYS", text);
  call.CallerTypes(3000, "x");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(call.ReadFile("DOOR.SYS"), text);
}

}  // namespace
