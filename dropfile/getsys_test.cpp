// The DOOR.SYS and USERINFO.DAT readers on the samples in testdata/, and on
// those samples with one line changed to show each rule; the reader choice
// by file name.
#include "dropfile/getsys.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dropfile/testdata/fixture_lines.h"

namespace dropfile {
namespace {

using testdata::FixtureLines;

// The door's start for the tests that give no time of their own. In minutes of the day it is 9 *
// 60 + 7 = 547, the value expected wherever a file has no usable logon time.
const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 9, .minute = 7, .second = 42};

// The two halves a reader fills together. The USERINFO.DAT tests pass the same Read through two
// readers in turn, so values from the first can show through.
struct Read {
  dropfile::DropFileState door;
  CallerRecord caller;
};

// Reads at the fixed kNow. A FormatError is left to the caller, as the test of short port names
// needs.
Read ReadDoor(const std::vector<std::string>& lines) {
  Read r;
  ReadDoorSys(lines, r.door, r.caller, kNow);
  return r;
}

// The DOOR.SYS sample with line `n` (1-based) replaced.
std::vector<std::string> DoorWith(int n, const std::string& text) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  // The checked at() throws when n lies outside the sample, instead of writing past its end.
  lines.at(n - 1) = text;
  return lines;
}

// Keeps the first `count` lines, to imitate a BBS that writes a shorter file. A count above the
// sample's 52 would add empty lines instead.
std::vector<std::string> DoorFirst(int count) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  lines.resize(count);
  return lines;
}

// Both values are held as text, so one table can mix numbers, flags and strings, and a failure
// prints the field's name.
struct FieldCase {
  const char* name;
  std::string actual;
  std::string expected;
};

std::string Num(long long v) { return std::to_string(v); }
std::string Flag(bool on) { return on ? "on" : "off"; }
// Uses the enumerator's number, so the expected "3" and "8" also pin the numeric values of
// DropFileKind.
std::string Kind(const Read& r) {
  return Num(static_cast<int>(r.door.dropFileKind));
}

TEST(ReadDoorSys, FillsEveryMappedField) {
  // Every line number in these tests depends on the sample's length, so a changed sample stops the
  // test here.
  ASSERT_EQ(FixtureLines("DOOR.SYS").size(), 52u);
  // The sample's logon time, 14:35, is later than kNow yet is expected to stand as minute 875,
  // because an hour past 12 can only be 24-hour time. The speed (38400) and the locked speed
  // (115200) differ on purpose, so swapped lines would be noticed.
  const Read r = ReadDoor(FixtureLines("DOOR.SYS"));
  const FieldCase cases[] = {
      {"dropFileKind", Kind(r), "3"},
      {"comPort", Num(r.door.comPort), "2"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"baudText", r.door.baudText, "38400"},
      {"node", Num(r.door.node), "3"},
      {"lockedBaudText", r.door.lockedBaudText, "115200"},
      {"localScreen", Flag(r.door.localScreen), "on"},
      {"printerToggle", Flag(r.door.printerToggle), "off"},
      {"pageBell", Flag(r.door.pageBell), "on"},
      {"callerAlarm", Flag(r.door.callerAlarm), "off"},
      {"userFullName", r.caller.userFullName, "JOHN Q PUBLIC"},
      {"city", r.caller.city, "SPRINGFIELD, IL"},
      {"homePhone", r.caller.homePhone, "217-555-0101"},
      {"dataPhone", r.caller.dataPhone, "217-555-0199"},
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"timesOn", Num(r.caller.timesOn), "42"},
      {"lastCallDate", r.caller.lastCallDate, "03-15-24"},
      {"timeLimit", Num(r.door.timeLimit), "90"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"pageLength", Num(r.caller.pageLength), "23"},
      {"expertMode", r.caller.expertMode, "Y"},
      {"expirationDate", r.caller.expirationDate, "12-31-25"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "17"},
      {"protocol", r.caller.protocol, "Z"},
      {"uploads", Num(r.caller.uploads), "12"},
      {"downloads", Num(r.caller.downloads), "345"},
      {"alias", r.caller.alias, "JQP"},
      {"errorCorrecting", Flag(r.door.errorCorrecting), "on"},
      {"lastScanDate", r.caller.lastScanDate, "02-01-24"},
      {"logonTime", r.caller.logonTime, "14:35"},
      {"logonMinute", Num(r.door.logonMinute), Num(14 * 60 + 35)},
      {"comment", r.caller.comment, "NICE CALLER"},
  };
  for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Every line the door does not own goes back as the BBS wrote it: numbers
// are not rewritten in their canonical form, blanks are not trimmed.
TEST(ReadDoorSys, KeepsThePassThroughLinesByteForByte) {
  const Read r = ReadDoor(FixtureLines("DOOR.SYS"));
  // Keys are 1-based line numbers. The numbers left out belong to lines whose values live in the
  // record or the door, such as the name on 10, the level on 15 and the logon time on 44.
  // Comparing whole maps means that a line kept by mistake fails as surely as one lost.
  const std::map<int, KeptLine> expected = {
      {1, std::string("COM2:")},
      {2, std::string("38400")},
      {3, std::string("8")},
      {14, std::string("SECRET")},
      {18, std::string("5400")},
      {20, std::string("GR")},
      {23, std::string("1,2,3,7")},
      {24, std::string("7")},
      {30, std::string("2048")},
      {31, std::string("8192")},
      {32, std::string("1-24-ALL")},
      {33, std::string("C:\\BBS\\FILES")},
      {34, std::string("SYSOP NOTE")},
      {35, std::string("BLUE WAVE")},
      {37, std::string("00:05")},
      {39, std::string("N")},
      {40, std::string("Y")},
      {41, std::string("7")},
      {42, std::string("0")},
      {45, std::string("10:15")},
      {46, std::string("4")},
      {47, std::string("6")},
      {48, std::string("100")},
      {49, std::string("200")},
      {51, std::string("1")},
      {52, std::string("1024")},
  };
  EXPECT_EQ(r.caller.keptLines, expected);
}

TEST(ReadDoorSys, TrimsLinesAndReadsNumbersWithTrailingText) {
  std::vector<std::string> lines = DoorWith(10, "  JOHN Q PUBLIC  ");
  lines[14] = " 110 points";
  lines[2] = "\t8";
  lines[22] = std::string(26, ' ');  // Synchronet's flags line, no flag set
  const Read r = ReadDoor(lines);
  EXPECT_EQ(r.caller.userFullName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.caller.securityLevel, 110);
  EXPECT_EQ(r.caller.keptLines.at(3), KeptLine(std::string("\t8")));
  EXPECT_EQ(r.caller.keptLines.at(23), KeptLine(std::string(26, ' ')));
}

TEST(ReadDoorSys, LocalInAnyCaseMakesTheCallLocal) {
  for (const char* local : {"LOCAL", "local", "Local", "  lOcAl "}) {
    const Read r = ReadDoor(DoorWith(1, local));
    EXPECT_EQ(r.door.comPort, 0) << local;
    EXPECT_TRUE(r.door.localMode) << local;
    EXPECT_EQ(r.door.baudText, "LOCAL") << local;
    EXPECT_EQ(r.caller.keptLines.at(1), KeptLine(std::string("COM0:")))
        << local;
    EXPECT_EQ(r.caller.keptLines.at(2), KeptLine(std::string("LOCAL")))
        << local;
  }
}

TEST(ReadDoorSys, PortsOneToFifteenAreRealTheRestLocal) {
  struct PortCase {
    const char* line1;
    int comPort;
    bool local;
  };
  // The number after COM is rounded to the nearest whole one before the range check: 0.06 becomes
  // 0 and so local, 0.6 becomes 1 and 1.4 becomes 1. Text that is no number counts as 0. The colon
  // is optional, and 16 is the first port that is too high.
  const PortCase cases[] = {
      {"COM1:", 1, false},   {"COM15:", 15, false}, {"COM16:", 0, true},
      {"COM0:", 0, true},    {"COM3", 3, false},    {"COM-2:", 0, true},
      {"COMX:", 0, true},    {"COM", 0, true},      {"COM0.06", 0, true},
      {"COM1.4:", 1, false}, {"COM0.6", 1, false},
  };
  for (const PortCase& c : cases) {
    const Read r = ReadDoor(DoorWith(1, c.line1));
    EXPECT_EQ(r.door.comPort, c.comPort) << c.line1;
    EXPECT_EQ(r.door.localMode, c.local) << c.line1;
    EXPECT_EQ(r.door.baudText, c.local ? "LOCAL" : "38400") << c.line1;
    EXPECT_EQ(r.caller.keptLines.at(2),
              KeptLine(std::string(c.local ? "LOCAL" : "38400")))
        << c.line1;
  }
}

TEST(ReadDoorSys, PortNameTooShortIsIllegalFunctionCall) {
  // Length is judged after trimming, so "  C  " counts as one character. Three is the least
  // accepted: a bare "COM" passes and reads as port 0 in the test above.
  for (const char* line1 : {"", "CO", "1", "  C  "}) {
    try {
      ReadDoor(DoorWith(1, line1));
      ADD_FAILURE() << "no error for \"" << line1 << '"';
    } catch (const FormatError& e) {
      EXPECT_EQ(e.code, 5) << line1;
    }
  }
  dropfile::DropFileState d;
  CallerRecord c;
  // A file with no lines at all fails in the same way as one whose first line is empty. The reader
  // is called directly because only the exception matters here.
  EXPECT_THROW(ReadDoorSys({}, d, c, kNow), FormatError);
}

TEST(ReadDoorSys, LastCallDateGetsHyphensAndATwoDigitYear) {
  // Three numeric parts are padded to two digits and the year is cut to its last two, so 3-5-24
  // becomes 03-05-24. Anything else is cut by position: characters 1 and 2, then 4 and 5, then the
  // last two, joined by hyphens. For "03/1" that gives "03", "1" and "/1"; for "7" it gives "7",
  // nothing and "7"; an empty line leaves just the two hyphens.
  const std::pair<const char*, const char*> cases[] = {
      {"03/15/24", "03-15-24"},
      {"03-15-2024", "03-15-24"},
      {"03/15/2024", "03-15-24"},
      {"1/15/27", "01-15-27"},
      {"01/5/2027", "01-05-27"},
      {"3-5-24", "03-05-24"},
      {"03/1", "03-1-/1"},
      {"7", "7--7"},
      {"", "--"},
  };
  for (const auto& [line17, date] : cases) {
    EXPECT_EQ(ReadDoor(DoorWith(17, line17)).caller.lastCallDate, date)
        << line17;
  }
}

TEST(ReadDoorSys, ScreenModeIsUpperCasedAndGraphicsAllowColour) {
  struct ModeCase {
    const char* line20;
    bool colour;
    const char* kept;
  };
  // Only RIP and GR, in either case, allow colour. "G R" shows that inner blanks are not removed
  // before the comparison. The line is kept in capitals, so a file saying "gr" is handed back as
  // "GR".
  const ModeCase cases[] = {
      {"rip", true, "RIP"}, {"gr", true, "GR"}, {"GR", true, "GR"},
      {"NG", false, "NG"},  {"", false, ""},    {"G R", false, "G R"},
  };
  for (const ModeCase& c : cases) {
    const Read r = ReadDoor(DoorWith(20, c.line20));
    EXPECT_EQ(r.door.colourAllowed, c.colour) << c.line20;
    EXPECT_EQ(r.caller.keptLines.at(20), KeptLine(std::string(c.kept)));
  }
}

TEST(ReadDoorSys, OnlyCapitalYTurnsAFlagOn) {
  struct FlagCase {
    int line;
    // Picks out the one flag that the line controls, so all five lines can share the same checks.
    std::function<bool(const dropfile::DropFileState&)> flag;
  };
  const FlagCase flags[] = {
      {6, [](const dropfile::DropFileState& d) { return d.localScreen; }},
      {7, [](const dropfile::DropFileState& d) { return d.printerToggle; }},
      {8, [](const dropfile::DropFileState& d) { return d.pageBell; }},
      {9, [](const dropfile::DropFileState& d) { return d.callerAlarm; }},
      {38, [](const dropfile::DropFileState& d) { return d.errorCorrecting; }},
  };
  for (const FlagCase& f : flags) {
    // The blanks around the Y are trimmed first. After that the line must be exactly "Y": a small
    // y, or a word that starts with Y, leaves the flag off.
    EXPECT_TRUE(f.flag(ReadDoor(DoorWith(f.line, " Y ")).door)) << f.line;
    for (const char* off : {"y", "N", "YES", ""}) {
      EXPECT_FALSE(f.flag(ReadDoor(DoorWith(f.line, off)).door))
          << f.line << " " << off;
    }
  }
}

// A logon time left empty or at 00:00 (Envy's) is none: the time on counts
// from the door's start, and the line goes back as the BBS wrote it.
TEST(ReadDoorSys, MissingOrMidnightLogonTimeCountsFromTheDoorsStart) {
  const struct {
    Read read;
    const char* kept;
  } cases[] = {{ReadDoor(DoorWith(44, "  ")), ""},
               {ReadDoor(DoorFirst(43)), ""},
               {ReadDoor(DoorWith(44, "00:00")), "00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.read.caller.logonTime, c.kept);
    EXPECT_EQ(c.read.door.logonMinute, 9 * 60 + 7) << c.kept;
  }
}

// ENiGMA½ writes the logon time in 12-hour form without am or pm: the
// reading closest before the door's start is the logon, so a time that
// cannot be this morning is this afternoon. A 24-hour time past 12 stands.
TEST(RecentLogonMinute, TwelveHourTimesAreTheLatestReadingBeforeNow) {
  struct LogonCase {
    const char* name;
    const char* written;
    int now;       // minute of day at the door's start
    int expected;  // minute of day of the logon
  };
  // An hour from 1 to 12 has two readings, 12 hours apart, and the later one not after now wins.
  // At 20:08, "08:00" may be minute 480 or 1200, so it is 1200. At 13:05, "01:05" gives 785,
  // because a reading equal to now still counts. At 00:10 both readings of "11:50" lie ahead, so
  // it is yesterday's 1430. Hour 12 may mean 0, which makes "12:30" minute 30 at 00:45. Hour 0
  // exists only in 24-hour time, so "00:20" stays 20.
  const LogonCase cases[] = {
      {"8 in the evening, written 08:00", "08:00", 20 * 60 + 8, 20 * 60},
      {"8 in the morning", "08:00", 9 * 60 + 7, 8 * 60},
      {"just past 1 pm, written 01:05", "01:05", 13 * 60 + 5, 13 * 60 + 5},
      {"1 am", "01:05", 1 * 60 + 30, 1 * 60 + 5},
      {"noon's hour", "12:05", 12 * 60 + 10, 12 * 60 + 5},
      {"midnight's hour", "12:30", 0 * 60 + 45, 30},
      {"an evening logon seen before midnight", "11:50", 23 * 60 + 55, 23 * 60 + 50},
      {"a late logon seen after midnight", "11:50", 0 * 60 + 10, 23 * 60 + 50},
      {"a morning logon, 11 hours on", "01:00", 12 * 60 + 0, 1 * 60},
      {"24-hour time past 12", "14:35", 9 * 60 + 7, 14 * 60 + 35},
      {"24-hour time past 12, later", "20:00", 20 * 60 + 8, 20 * 60},
      {"hour 0", "00:20", 12 * 60 + 40, 20},
      {"empty", "", 600, 0},
  };
  for (const LogonCase& c : cases) {
    EXPECT_EQ(RecentLogonMinute(c.written, c.now), c.expected) << c.name;
  }
}

TEST(ReadDoorSys, ATwelveHourLogonTimeIsTakenAsTheAfternoon) {
  Read r;
  // A start at 20:08 is needed here. At kNow, 09:07, the same "08:00" would be this morning's
  // minute 480 and would not show the shift to the afternoon.
  const platform::CivilTime evening{.year = 2026, .month = 12, .day = 22,
                                    .hour = 20, .minute = 8, .second = 0};
  ReadDoorSys(DoorWith(44, "08:00"), r.door, r.caller, evening);
  // The minute used for reckoning and the text kept for the BBS part ways here: 1200 against
  // "08:00". Deriving one from the other later would lose that difference.
  EXPECT_EQ(r.door.logonMinute, 20 * 60);
  EXPECT_EQ(r.caller.logonTime, "08:00") << "the BBS's text goes back as it came";
}

// Missing lines behave as empty ones and raise no error, and flags read from them are off.
TEST(ReadDoorSys, ShortFileLeavesTheLaterLinesEmpty) {
  const Read r = ReadDoor(DoorFirst(31));
  EXPECT_EQ(r.caller.downloads, 345);
  EXPECT_EQ(r.caller.keptLines.at(31), KeptLine(std::string("8192")));
  EXPECT_EQ(r.caller.alias, "");
  EXPECT_EQ(r.caller.lastScanDate, "");
  EXPECT_EQ(r.caller.comment, "");
  EXPECT_FALSE(r.door.errorCorrecting);
  // Kept lines past the end still get an entry, holding empty text. The at() call throws if the
  // key is absent, so this checks that the entry exists as well as what it holds.
  for (int n : {32, 33, 34, 35, 37, 39, 40, 45}) {
    EXPECT_EQ(r.caller.keptLines.at(n), KeptLine(std::string())) << n;
  }
  for (int n : {41, 42, 46, 47, 48, 49, 51, 52}) {
    EXPECT_EQ(r.caller.keptLines.at(n), KeptLine(std::string())) << n;
  }
}

TEST(ReadDoorSys, LinesBeyondFiftyTwoAreKeptExactlyAsRead) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  lines.insert(lines.end(), {"  EXTRA 53  ", "", "42"});
  const Read r = ReadDoor(lines);
  EXPECT_EQ(r.caller.keptLines.at(53), KeptLine(std::string("  EXTRA 53  ")));
  EXPECT_EQ(r.caller.keptLines.at(54), KeptLine(std::string()));
  EXPECT_EQ(r.caller.keptLines.at(55), KeptLine(std::string("42")));
  EXPECT_EQ(r.caller.keptLines.rbegin()->first, 55);
}

TEST(ReadUserInfoDat, ReplacesTheDoorSysValuesItCarries) {
  ASSERT_EQ(FixtureLines("USERINFO.DAT").size(), 19u);
  Read r = ReadDoor(FixtureLines("DOOR.SYS"));
  // Must run after the DOOR.SYS reader on the same Read: it overwrites what USERINFO.DAT carries
  // and leaves the rest standing. In the other order the DOOR.SYS values would win. It is given no
  // clock, and the logon minute comes from the file's own 13:05, which is 785.
  ReadUserInfoDat(FixtureLines("USERINFO.DAT"), r.door, r.caller);
  const FieldCase cases[] = {
      {"dropFileKind", Kind(r), "8"},
      {"userFullName", r.caller.userFullName, "JANE DOE"},
      {"baudText", r.door.baudText, "19200"},
      {"errorCorrecting", Flag(r.door.errorCorrecting), "on"},
      {"logonTime", r.caller.logonTime, "13:05"},
      {"logonMinute", Num(r.door.logonMinute), Num(13 * 60 + 5)},
      {"timeLimit", Num(r.door.timeLimit), "45"},
      {"alias", r.caller.alias, "JD"},
      {"lastScanDate", r.caller.lastScanDate, "01-20-24"},
      // From the DOOR.SYS beside it.
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"node", Num(r.door.node), "3"},
      {"comPort", Num(r.door.comPort), "2"},
      {"pageLength", Num(r.caller.pageLength), "23"},
      {"expirationDate", r.caller.expirationDate, "12-31-25"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
  };
  for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(ReadUserInfoDat, KeepsItsOwnLinesOnly) {
  Read r = ReadDoor(FixtureLines("DOOR.SYS"));
  std::vector<std::string> lines = FixtureLines("USERINFO.DAT");
  lines.push_back(" TWENTY ");
  ReadUserInfoDat(lines, r.door, r.caller);
  const std::map<int, KeptLine> expected = {
      {3, std::string("NO")},       {4, std::string("7")},
      {6, std::string("13:05:00")}, {7, std::string("ANSI")},
      {9, std::string("X")},        {10, std::int16_t{25}},
      {11, std::int16_t{3}},        {12, std::string("ELM STREET")},
      {13, std::int16_t{60}},       {14, std::string("Z")},
      {16, std::string("N")},       {17, std::int32_t{1500}},
      {18, std::int32_t{300000}},   {20, std::string(" TWENTY ")},
  };
  EXPECT_EQ(r.caller.keptLines, expected);
}

TEST(ReadUserInfoDat, LogonTimeIsTheFirstFiveCharactersTrimmed) {
  // Trimming comes before the cut to five characters. " 8:15:00" first becomes "8:15:00" and then
  // "8:15:", colon included; cutting first would have given "8:15".
  const std::pair<const char*, const char*> cases[] = {
      {"13:05:00", "13:05"},
      {" 8:15:00", "8:15:"},
      {"9:30", "9:30"},
      {"", ""},
  };
  for (const auto& [line6, logon] : cases) {
    Read r = ReadDoor(FixtureLines("DOOR.SYS"));
    std::vector<std::string> lines = FixtureLines("USERINFO.DAT");
    lines[5] = line6;
    ReadUserInfoDat(lines, r.door, r.caller);
    EXPECT_EQ(r.caller.logonTime, logon) << line6;
  }
}

TEST(KindForPath, FirstMatchingEndingWins) {
  // Only the end of the path counts. XDOOR.SYS therefore passes as DOOR.SYS, a directory called
  // DORINFO means nothing, and a trailing .BAK hides the kind. The digit in DORINFO varies and is
  // accepted as 1 or 3. Either slash may come before the name, or none at all.
  const std::pair<const char*, DropFileKind> cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropFileKind::PcboardSys},
      {"C:\\PCB\\USERS.SYS", DropFileKind::UsersSys},
      {"C:\\BBS\\DOOR.SYS", DropFileKind::DoorSys},
      {"C:\\BBS\\XDOOR.SYS", DropFileKind::DoorSys},
      {"DOOR.SYS", DropFileKind::DoorSys},
      {"C:\\BBS\\CALLINFO.BBS", DropFileKind::CallInfoBbs},
      {"C:\\RBBS\\DORINFO3.DEF", DropFileKind::DorInfoDef},
      {"/BBS/DORINFO1.DEF", DropFileKind::DorInfoDef},
      {"C:\\SF\\SFDOORS.DAT", DropFileKind::SfDoorsDat},
      {"C:\\WC\\USERINFO.DAT", DropFileKind::UserInfoDat},
      {"C:\\GT\\GTUSER.BBS", DropFileKind::GtUserBbs},
      {"C:\\TRI\\TRIBBS.SYS", DropFileKind::TriBbsSys},
      {"C:\\DORINFO\\USERS.TXT", DropFileKind::None},
      {"C:\\BBS\\CHAIN.TXT", DropFileKind::ChainTxt},
      {"/BBS/NODE1/EXITINFO.BBS", DropFileKind::ExitInfoBbs},
      {"/ENIGMA/DROP/NODE1/BBSDEV.DRP", DropFileKind::BbsDevDrp},
      {"C:\\BBS\\DOOR.SYS.BAK", DropFileKind::None},
      {"", DropFileKind::None},
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(KindForPath(path), kind) << path;
  }
}

// USERINFO.DAT is twelve characters long, so cutting by length leaves the directory and its
// separator as they were, and a bare name becomes a bare DOOR.SYS. The cut relies on the path
// ending in that name.
TEST(DoorSysBeside, ReplacesTheLastTwelveCharacters) {
  EXPECT_EQ(DoorSysBeside("C:\\WC\\NODE2\\USERINFO.DAT"),
            "C:\\WC\\NODE2\\DOOR.SYS");
  EXPECT_EQ(DoorSysBeside("USERINFO.DAT"), "DOOR.SYS");
}

}  // namespace
}  // namespace dropfile
