// The readers of today's hosts' own files, case by case: CHAIN.TXT's line
// rules, BBSDEV.DRP's lines and what makes one unusable, and EXITINFO.BBS's
// two layouts and its level write-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/exitinfo.h"
#include "dropfile/getsys.h"
#include "dropfile/testdata/reader_cases.h"

namespace dropfile {
namespace {

using namespace testdata::reader_cases;

// 2024-03-16T10:20:05Z, reader_cases' kNow as a Unix time in UTC.
constexpr std::int64_t kNowUnix = 1710584405;

std::vector<std::string> Chain30() {
  return {"3", "ALICE", "ALICE CALLER", "", "34", "F", "0", "12/20/26", "80", "24",
          "10", "0", "0", "1", "1", "3540", "", "", "node.log", "38400", "2", "BBS",
          "Sysop", "36000", "295", "0", "5", "0", "6", "8N1"};
}

TEST(ReadChainTxt, TheThirtyLineFormOnARealPort) {
  const Read r = ReadWith(ReadChainTxt, Chain30());
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "12"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "3"},
      {"alias", r.caller.alias, "ALICE"},
      {"userFullName", r.caller.userFullName, "ALICE CALLER"},
      {"lastCallDate", r.caller.lastCallDate, "12-20-26"},
      {"columns", Num(r.door.screenColumns), "80"},
      {"rows", Num(r.door.screenRows), "24"},
      {"securityLevel", Num(r.caller.securityLevel), "10"},
      {"ansi", Flag(r.door.ansiTerminal), "on"},
      {"timeLimit", Num(r.door.timeLimit), "59"},
      {"baudText", r.door.baudText, "38400"},
      {"comPort", Num(r.door.comPort), "2"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"logonTime", r.caller.logonTime, "10:00"},
      {"logonMinute", Num(r.door.logonMinute), "600"},
      {"uploads", Num(r.caller.uploads), "5"},
      {"downloads", Num(r.caller.downloads), "6"},
      {"keptLines", Num(static_cast<long long>(r.caller.keptLines.size())), "0"},
  });
}

// What makes a CHAIN.TXT call local, and where its time on counts from.
TEST(ReadChainTxt, LocalCallsAndLogonTimes) {
  struct ChainCase {
    const char* name;
    // Pairs of a 1-based line number and its new text, laid over Chain30().
    std::vector<std::pair<int, std::string>> changes;
    const char* local;
    int logonMinute;
  };
  const ChainCase cases[] = {
      {"at the keyboard (WWIV's KB)", {{20, "KB"}}, "on", 600},
      {"not remote (line 15 0)", {{15, "0"}}, "on", 600},
      {"port 0 (Synchronet's telnet node)", {{21, "0"}}, "on", 600},
      {"no logon time: counted back from the seconds used", {{24, "0"}, {25, "600"}}, "off",
       10 * 60 + 20 - 10},
      {"no logon time and none used (Envy): the door's start", {{24, "0"}, {25, "0"}}, "off",
       10 * 60 + 20},
      {"WWIV's seconds with a fraction", {{16, "    3540.00"}}, "off", 600},
  };
  for (const ChainCase& c : cases) {
    std::vector<std::string> lines = Chain30();
    for (const auto& [n, text] : c.changes) lines[n - 1] = text;
    const Read r = ReadWith(ReadChainTxt, lines);
    EXPECT_EQ(Flag(r.door.localMode), c.local) << c.name;
    EXPECT_EQ(r.door.logonMinute, c.logonMinute) << c.name;
    EXPECT_EQ(r.door.timeLimit, 59) << c.name;
  }
}

std::vector<std::string> BbsDev() {
  return {"1.0", "stdio", "", "bob", "5", "132", "50", "Y", "N", "",
          "2024-03-16T11:20:05Z", "UTF-8", "en-US", "ENiGMA½ BBS 0.6.0", "Example BBS",
          "sysop", "30", "2", "N"};
}

// This reader needs the present both as civil time and as Unix time, and the two must name the
// same instant or the time left would not fit the logon time.
Read ReadBbsDev(const std::vector<std::string>& lines) {
  Read r;
  ReadBbsDevDrp(lines, r.door, r.caller, kNow, kNowUnix);
  return r;
}

TEST(ReadBbsDevDrp, EveryLineTheDoorUses) {
  const Read r = ReadBbsDev(BbsDev());
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "14"},
      {"useFossil", Flag(r.door.useFossil), "on"},
      {"lineHandle", Num(r.door.lineHandle), "-1"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"alias", r.caller.alias, "bob"},
      {"userFullName", r.caller.userFullName, "bob"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "5"},
      {"columns", Num(r.door.screenColumns), "132"},
      {"rows", Num(r.door.screenRows), "50"},
      {"ansi", Flag(r.door.ansiTerminal), "on"},
      {"timeLimit", Num(r.door.timeLimit), "60"},
      {"utf8", Num(r.door.dropFileUtf8), "1"},
      {"securityLevel", Num(r.caller.securityLevel), "30"},
      {"node", Num(r.door.node), "2"},
  });
}

TEST(ReadBbsDevDrp, LinesThatChangeWhatTheDoorDoes) {
  struct BbsDevCase {
    const char* name;
    int line;
    const char* text;
    // A plain function pointer is enough because the lambdas below capture nothing. Each row picks
    // the one value its changed line should affect.
    std::string (*field)(const Read&);
    const char* expected;
  };
  // Three states: 1 for UTF-8, 0 for CP437, and -1 when the file's encoding settles nothing.
  auto utf8 = [](const Read& r) { return Num(r.door.dropFileUtf8); };
  auto left = [](const Read& r) { return Num(r.door.timeLimit); };
  auto level = [](const Read& r) { return Num(r.caller.securityLevel); };
  // Folds the three kinds of line into one string. localMode is tested first, then useFossil
  // chooses between the channel's handle and the COM port.
  auto line = [](const Read& r) {
    return r.door.localMode ? std::string("local")
                            : (r.door.useFossil ? "channel " + Num(r.door.lineHandle)
                                                : "COM" + Num(r.door.comPort));
  };
  const BbsDevCase cases[] = {
      {"CP437 by its IANA name", 12, "IBM437", utf8, "0"},
      {"an encoding the door cannot send: ask", 12, "windows-1252", utf8, "-1"},
      {"no forced logoff", 11, "", left, "999"},
      {"a logoff with an offset", 11, "2024-03-16T12:20:05+01:00", left, "60"},
      {"a logoff passed", 11, "2024-03-16T09:00:00Z", left, "0"},
      {"the sysop token", 17, "sysop", level, "100"},
      {"a co-sysop", 17, "cosysop", level, "100"},
      {"a socket", 2, "socket", line, "channel -1"},  // with line 3 below
      {"the local console", 2, "local", line, "local"},
      {"a serial port", 2, "serial", line, "COM3"},
  };
  for (const BbsDevCase& c : cases) {
    std::vector<std::string> lines = BbsDev();
    lines[c.line - 1] = c.text;
    if (c.line == 2 && std::string(c.text) == "socket") lines[2] = "7";
    if (c.line == 2 && std::string(c.text) == "serial") lines[2] = "3";
    const Read r = ReadBbsDev(lines);
    const std::string expected =
        std::string(c.text) == "socket" ? std::string("channel 7") : c.expected;
    EXPECT_EQ(c.field(r), expected) << c.name;
  }
}

TEST(ReadBbsDevDrp, AFileTheDoorCannotUseSaysWhy) {
  const struct {
    int line;
    const char* text;
    const char* says;
  } cases[] = {{1, "2.0", "line 1 (version)"},
               {2, "fossil", "line 2 (comm type)"},
               {11, "tomorrow", "line 11 (logoff time)"}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = BbsDev();
    lines[c.line - 1] = c.text;
    try {
      ReadBbsDev(lines);
      // Without this, a file that was wrongly accepted would leave the loop with nothing checked.
      ADD_FAILURE() << c.text << " was read";
    } catch (const FormatError& e) {
      EXPECT_NE(e.what.find(c.says), std::string::npos) << e.what;
    }
  }
}

TEST(TakeBbsDevDrp, BesideAnotherFileItGivesOnlyEncodingTimeAndScreen) {
  dropfile::DropFileState door;
  door.timeLimit = 256;
  door.node = 4;
  TakeBbsDevDrp(BbsDev(), door, kNowUnix);
  EXPECT_EQ(door.timeLimit, 60);
  EXPECT_EQ(door.dropFileUtf8, 1);
  EXPECT_EQ(door.screenColumns, 132);
  EXPECT_EQ(door.screenRows, 50);
  EXPECT_EQ(door.node, 4) << "the drop file's";
  EXPECT_FALSE(door.useFossil) << "the line is the drop file's";
}

// A zeroed record with a name at offset 241 in length-prefixed form: one byte for the length, here
// 7, then the characters. Both layouts have the name there. The size must be at least 249 to hold
// it.
std::string Record(std::size_t size) {
  std::string bytes(size, '\0');
  const std::string name = "ANN LEE";
  bytes[241] = static_cast<char>(name.size());
  bytes.replace(242, name.size(), name);
  return bytes;
}

TEST(ReadExitInfoBbs, BothLayoutsAndTheLevelWriteBack) {
  struct LayoutCase {
    std::size_t size;
    // Byte offsets from 0 of the fields that move between the two layouts.
    std::size_t level, attributes, rows, limit;
  };
  // The record's size alone tells the reader which layout it has.
  for (const LayoutCase& c : {LayoutCase{903, 373, 360, 389, 435},
                              LayoutCase{2363, 691, 675, 723, 1293}}) {
    std::string bytes = Record(c.size);
    bytes[c.level] = 42;
    // This bit of the attributes is the one expected to turn ansiTerminal on.
    bytes[c.attributes] = 0x08;
    bytes[c.rows] = 25;
    bytes[c.limit] = 90;
    Read r;
    ReadExitInfoBbs(bytes, r.door, r.caller, kNow);
    EXPECT_EQ(r.caller.userFullName, "ANN LEE") << c.size;
    EXPECT_EQ(r.caller.securityLevel, 42) << c.size;
    EXPECT_TRUE(r.door.ansiTerminal) << c.size;
    EXPECT_EQ(r.caller.pageLength, 25) << c.size;
    EXPECT_EQ(r.door.timeLimit, 90) << c.size;
    EXPECT_EQ(r.door.logonMinute, 10 * 60 + 20) << "no logon time: the door's start";
    // 300 is 0x012C, too large for one byte, so it must be stored low byte first: 0x2C at the
    // level's offset and 0x01 after it. Comparing whole strings also shows that no other byte
    // changed.
    const std::string raised = ExitInfoWithLevel(bytes, 300);
    std::string expected = bytes;
    expected[c.level] = static_cast<char>(300 & 0xFF);
    expected[c.level + 1] = static_cast<char>(300 >> 8);
    EXPECT_EQ(raised, expected) << c.size;
  }
}

// A record of 436 bytes ends at offset 435, where the smaller layout's time limit only begins. The
// reader throws code 62, whereas ExitInfoWithLevel hands a short record back unchanged.
TEST(ReadExitInfoBbs, AFileTooShortForARecordIsInputPastEnd) {
  Read r;
  try {
    ReadExitInfoBbs(Record(436), r.door, r.caller, kNow);
    ADD_FAILURE() << "read";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.code, 62);
  }
  EXPECT_EQ(ExitInfoWithLevel(Record(300), 50), Record(300)) << "no record, no change";
}

}  // namespace
}  // namespace dropfile
