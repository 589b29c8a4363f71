// The DOOR32.SYS reader as the door uses it: the files real BBSes write,
// mapped onto the caller's record and the door's line, and the files that
// name no line the door can use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "dropfile/testdata/reader_cases.h"
#include "platform/text_lines.h"

namespace dropfile {
namespace {

using namespace testdata::reader_cases;

// Splits one DOOR32.SYS text into lines and reads it into a Read it returns by value, so cases
// share no state. A FormatError passes straight through, and the bad-file test below catches it
// from here.
Read Door32(const std::string& text) {
  return ReadWith(ReadDoor32Sys, platform::SplitLines(text));
}

// Synchronet's native stdio door: comm type 0, handle -1, bare LF; the
// caller is on standard input and output.
const char kSynchronetStdio[] =
    "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.20\n14\nJane Roe\n"
    "Jayro\n90\n59\n1\n2\n";
// ENiGMA: comm type 2 but no socket to pass (-1), CR LF.
const char kEnigma[] =
    "2\r\n-1\r\n0\r\nENiGMA-BBS_0.0.14-beta\r\n3\r\nSam Hill\r\nsamh\r\n"
    "10\r\n546\r\n1\r\n4\r\n";
// A socket door: comm type 2 and the socket's descriptor.
const char kSocketDoor[] =
    "2\n7\n115200\nMystic BBS 1.12\n5\nOla Berg\nola\n255\n120\n0\n1\n";

TEST(ReadDoor32Sys, SynchronetsStdioDoorIsAChannelCallOnStandardIo) {
  const Read r = Door32(kSynchronetStdio);
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "11"},
      {"useFossil", Flag(r.door.useFossil), "on"},
      {"lineHandle", Num(r.door.lineHandle), "-1"},
      {"baudText", r.door.baudText, "38400"},
      {"lockedBaudText", r.door.lockedBaudText, "38400"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "14"},
      {"userFullName", r.caller.userFullName, "Jane Roe"},
      {"alias", r.caller.alias, "Jayro"},
      {"securityLevel", Num(r.caller.securityLevel), "90"},
      {"timeLimit", Num(r.door.timeLimit), "59"},
      {"ansiTerminal", Flag(r.door.ansiTerminal), "on"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"node", Num(r.door.node), "2"},
      {"localScreen", Flag(r.door.localScreen), "on"},
      {"logonTime", r.caller.logonTime, "10:20"},
      {"logonMinute", Num(r.door.logonMinute), "620"},
      {"timesOn", Num(r.caller.timesOn), "1"},
      {"lastCallDate", r.caller.lastCallDate, "01-01-80"},
      {"bbsName (configuration's)", r.door.bbsName, ""},
      {"keptLines", Num(static_cast<long long>(r.caller.keptLines.size())),
       "0"},
  });
}

// WWIV writes line 9 in seconds (60 times its minutes) and names itself on
// line 4; every other BBS writes minutes there.
TEST(ReadDoor32Sys, WwivGivesSecondsOnLineNine) {
  // Dividing 3570 by 60 gives 59.5, and integer division drops the half, so the row expects 59.
  // The lower-case "wwiv" row holds only because the name is upper-cased before the search.
  // Mystic's 3600 stays whole, since it fits in 16 bits.
  const struct {
    const char* software;
    const char* line9;
    const char* minutes;
  } cases[] = {{"WWIV 5.9.0.3620", "3600", "60"},
               {"wwiv 5.7", "3570", "59"},
               {"Mystic BBS 1.12", "3600", "3600"},
               {"Synchronet BBS for Linux  Version 3.22a", "60", "60"}};
  for (const auto& c : cases) {
    const Read r = Door32(std::string("0\n0\n38400\n") + c.software +
                          "\n1\nAl Ray\nal\n20\n" + c.line9 + "\n1\n1\n");
    EXPECT_EQ(Num(r.door.timeLimit), c.minutes) << c.software;
  }
}

TEST(ReadDoor32Sys, TheLineEachBbsNames) {
  struct LineCase {
    const char* name;
    std::string file;
    // Expected useFossil: true for comm types 0 and 2, false for a serial port.
    bool channel;
    int handle, port;
    bool passThrough = false;  // the socket is the BBS's relay, not the caller's
  };
  const LineCase cases[] = {
      {"Synchronet stdio", kSynchronetStdio, true, -1, 1},
      {"ENiGMA, type 2 without a socket", kEnigma, true, -1, 1},
      {"socket door", kSocketDoor, true, 7, 1},
      {"Synchronet's socket",
       "2\n14\n38400\nSynchronet BBS for Linux  Version 3.22a\n1\nA B\nab\n"
       "10\n5\n1\n1\n",
       true, 14, 1, true},
      {"Synchronet in any case", "2\n9\n0\nsynchronet\n1\nA B\nab\n10\n5\n1\n1\n",
       true, 9, 1, true},
      {"type 0 ignores its handle", "0\n7\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       true, -1, 1},
      {"serial port 2", "1\n2\n19200\nX\n1\nA B\nab\n10\n5\n1\n1\n", false,
       -1, 2},
      {"serial port 15", "1\n15\n19200\nX\n1\nA B\nab\n10\n5\n1\n1\n", false,
       -1, 15},
  };
  for (const LineCase& c : cases) {
    Read r;
    // Starting from the opposite of the expected value makes the check fail if the reader leaves
    // useFossil untouched.
    r.door.useFossil = !c.channel;  // the command line's choice is replaced
    ReadDoor32Sys(platform::SplitLines(c.file), r.door, r.caller, kNow);
    EXPECT_EQ(r.door.useFossil, c.channel) << c.name;
    EXPECT_EQ(r.door.lineHandle, c.handle) << c.name;
    EXPECT_EQ(r.door.comPort, c.port) << c.name;
    EXPECT_EQ(r.door.linePassThrough, c.passThrough) << c.name;
    // Holds for comm type 0 as well, which the reader treats as a remote call on the channel.
    EXPECT_FALSE(r.door.localMode) << c.name;
  }
}

// One Ansi() answer feeds both flags, so they are expected to agree for each emulation number.
TEST(ReadDoor32Sys, EmulationZeroIsPlainAndEveryOtherIsAnsi) {
  for (const auto& [emulation, ansi] :
       std::vector<std::pair<std::string, bool>>{
           {"0", false}, {"1", true}, {"2", true}, {"3", true}, {"4", true}}) {
    const Read r =
        Door32("2\n-1\n0\nX\n1\nA B\nab\n10\n5\n" + emulation + "\n1\n");
    EXPECT_EQ(r.door.ansiTerminal, ansi) << emulation;
    EXPECT_EQ(r.door.colourAllowed, ansi) << emulation;
  }
}

TEST(ReadDoor32Sys, NumbersBeyondTheFieldsStayInRange) {
  const Read r = Door32(
      "2\n-1\n0\nX\n99999\nA B\nab\n3000000000\n99999\n1\n-70000\n");
  EXPECT_EQ(r.caller.userRecordNumber, 32767);
  EXPECT_EQ(r.door.timeLimit, 32767);
  EXPECT_EQ(r.door.node, -32768);
}

// The reason names the line, so the sysop can mend the BBS's set-up.
TEST(ReadDoor32Sys, AFileThatNamesNoUsableLineSaysWhy) {
  struct BadCase {
    std::string file;
    std::string reason;
  };
  // The serial port message is thrown by TakeLine; the others arrive as read.error from the
  // parsing step, which runs first. Ports 0 and 16 sit just outside the accepted 1 to 15.
  const BadCase cases[] = {
      {"2\n-1\n0\nX\n", "DOOR32.SYS has 4 lines; it needs 11"},
      {"", "DOOR32.SYS has 0 lines; it needs 11"},
      {"telnet\n-1\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       "DOOR32.SYS line 1 (comm type) is not a number: \"telnet\""},
      {"3\n-1\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       "DOOR32.SYS line 1 (comm type) is \"3\": it must be 0 (local), 1 "
       "(serial) or 2 (telnet)"},
      {"2\nsock\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"sock\""},
      {"1\n0\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       "DOOR32.SYS line 2 (comm handle) is 0: a serial line needs a port "
       "from 1 to 15"},
      {"1\n16\n0\nX\n1\nA B\nab\n10\n5\n1\n1\n",
       "DOOR32.SYS line 2 (comm handle) is 16: a serial line needs a port "
       "from 1 to 15"},
  };
  for (const BadCase& c : cases) {
    // Left empty, with code at 0, so a file that is read without an error fails both checks below.
    std::string reason;
    int code = 0;
    try {
      Door32(c.file);
    } catch (const FormatError& e) {
      reason = e.what;
      code = e.code;
    }
    EXPECT_EQ(reason, c.reason) << c.file;
    EXPECT_EQ(code, 5) << c.file;
  }
}

// The match is on the end of the path. DOOR32.SYS does not end in DOOR.SYS, so the two kinds
// cannot be confused, and a further .BAK makes the path no drop file at all.
TEST(KindForPath, Door32SysInAnyLetterCaseAsStartUpUpperCasesIt) {
  EXPECT_EQ(KindForPath(Upper("/sbbs/node1/door32.sys")),
            DropFileKind::Door32Sys);
  EXPECT_EQ(KindForPath("C:\\BBS\\DOOR32.SYS"), DropFileKind::Door32Sys);
  EXPECT_EQ(KindForPath("/BBS/DOOR.SYS"), DropFileKind::DoorSys);
  EXPECT_EQ(KindForPath("/BBS/DOOR32.SYS.BAK"), DropFileKind::None);
}

}  // namespace
}  // namespace dropfile
