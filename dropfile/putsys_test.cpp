// The DOOR.SYS and USERINFO.DAT writers: a file read and written back with
// nothing changed comes back as it was; the values the door owns come from
// the records; the short DOOR.SYS forms and the lines beyond a format's count.
#include "dropfile/putsys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "dropfile/testdata/fixture_lines.h"
#include "testing/synchronet_reader.h"

namespace dropfile {
namespace {

using testdata::FixtureLines;

// A fixed clock for ReadDoorSys, so that what the tests expect cannot depend on the day they run.
const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 9, .minute = 7, .second = 42};

// Both records as the reader filled them. A test changes fields here, after the reading and before
// the writing, so the writer's output shows the change without the reader having a say in it.
struct Read {
  dropfile::DropFileState door;
  CallerRecord caller;
};

// Reads the lines as DOOR.SYS, with the time left as line 19 gave it, so
// that nothing the door owns has changed.
Read ReadDoor(const std::vector<std::string>& lines) {
  Read r;
  ReadDoorSys(lines, r.door, r.caller, kNow);
  r.door.minutesLeft = r.door.timeLimit;
  return r;
}

// A count above the fixture's 52 lines would not fail: resize pads with empty lines, so the counts
// used here stay below that.
std::vector<std::string> DoorFirst(int count) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  lines.resize(count);
  return lines;
}

TEST(WriteDoorSys, UnchangedRecordGivesTheSameLines) {
  const std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  ASSERT_EQ(lines.size(), 52u);
  const Read r = ReadDoor(lines);
  EXPECT_EQ(WriteDoorSys(r.door, r.caller), lines);
}

TEST(WriteDoorSys, DoorOwnedValuesComeFromTheRecords) {
  // `line` counts from 1 as the format does, and `change` runs on records that have already been
  // read.
  struct OwnedCase {
    int line;
    std::function<void(Read&)> change;
    std::string written;
  };
  const OwnedCase cases[] = {
      {19, [](Read& r) { r.door.minutesLeft = 37; }, "37"},
      {19, [](Read& r) { r.door.minutesLeft = -2; }, "-2"},
      {15, [](Read& r) { r.caller.securityLevel = 250; }, "250"},
      {25, [](Read& r) { r.caller.expirationDate = "06-30-26"; }, "06-30-26"},
      {4, [](Read& r) { r.door.node = 12; }, "12"},
      {6, [](Read& r) { r.door.localScreen = false; }, "N"},
      {7, [](Read& r) { r.door.printerToggle = true; }, "Y"},
      {8, [](Read& r) { r.door.pageBell = false; }, "N"},
      {9, [](Read& r) { r.door.callerAlarm = true; }, "Y"},
      {38, [](Read& r) { r.door.errorCorrecting = false; }, "N"},
      {5, [](Read& r) { r.door.lockedBaudText = "LOCAL"; }, "LOCAL"},
      {36, [](Read& r) { r.caller.alias = "NEW"; }, "NEW"},
      // A line the door does not own goes back byte for byte.
      {24, [](Read& r) { r.caller.keptLines[24] = std::string("  7 "); }, "  7 "},
      {23, [](Read& r) { r.caller.keptLines[23] = std::string(26, ' '); },
       std::string(26, ' ')},
      // The time limit at start is not written: 18 and 19 stay as they were.
      {18, [](Read& r) { r.door.timeLimit = 5; }, "5400"},
  };
  for (const OwnedCase& c : cases) {
    // Read afresh for each case, so one case's change cannot leak into the next.
    Read r = ReadDoor(FixtureLines("DOOR.SYS"));
    c.change(r);
    std::vector<std::string> expected = FixtureLines("DOOR.SYS");
    expected.at(c.line - 1) = c.written;
    EXPECT_EQ(WriteDoorSys(r.door, r.caller), expected) << "line " << c.line;
  }
}

TEST(WriteDoorSys, ReadersRewritesComeBackInTheirNewForm) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  lines[0] = "local";
  lines[16] = "03/15/2024";
  lines[19] = "rip";
  lines[5] = "y";
  const Read r = ReadDoor(lines);
  const std::vector<std::string> out = WriteDoorSys(r.door, r.caller);
  ASSERT_EQ(out.size(), 52u);
  EXPECT_EQ(out[0], "COM0:");
  EXPECT_EQ(out[1], "LOCAL");
  EXPECT_EQ(out[16], "03-15-24");
  EXPECT_EQ(out[19], "RIP");
  EXPECT_EQ(out[5], "N");
}

TEST(WriteDoorSys, WritesTheFormItWasReadIn) {
  // `written` is the number of lines expected out, which can be fewer or more than the number
  // read.
  struct FormCase {
    const char* name;
    std::vector<std::string> lines;
    std::size_t written;
  };
  std::vector<std::string> noLine33 = FixtureLines("DOOR.SYS");
  noLine33[32] = "";
  std::vector<std::string> noLine34 = FixtureLines("DOOR.SYS");
  // A blank and not an empty string: DoorSysLength trims before it tests the line, yet the line
  // itself must go back with its blank.
  noLine34[33] = " ";
  std::vector<std::string> short33 = DoorFirst(33);
  short33[32] = "";
  std::vector<std::string> short34 = DoorFirst(34);
  short34[33] = "";
  const FormCase cases[] = {
      {"52 lines", FixtureLines("DOOR.SYS"), 52},
      {"33 lines", DoorFirst(33), 33},
      {"34 lines, line 34 empty", short34, 33},
      {"33 lines, line 33 empty", short33, 32},
      // A 52-line file keeps all its lines whatever lines 33 and 34 hold.
      {"52 lines, line 34 empty", noLine34, 52},
      {"52 lines, line 33 empty", noLine33, 52},
      {"32 lines", DoorFirst(32), 32},
      {"31 lines", DoorFirst(31), 32},
      {"10 lines", DoorFirst(10), 32},
  };
  for (const FormCase& c : cases) {
    const Read r = ReadDoor(c.lines);
    const std::vector<std::string> out = WriteDoorSys(r.door, r.caller);
    ASSERT_EQ(out.size(), c.written) << c.name;
    // Only the lines both files have are compared: 33 of them when 34 were read and 33 written, 10
    // when 10 were read and 32 written. The filler lines have no counterpart in the input.
    for (std::size_t i = 0; i < std::min(c.lines.size(), out.size()); ++i) {
      EXPECT_EQ(out[i], c.lines[i]) << c.name << " line " << i + 1;
    }
  }
}

TEST(WriteDoorSys, ShortFormFillsMissingLinesEmptyOrZero) {
  const Read r = ReadDoor(DoorFirst(31));
  const std::vector<std::string> out = WriteDoorSys(r.door, r.caller);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out[30], "8192");
  EXPECT_EQ(out[31], "");
}

TEST(WriteDoorSys, LinesBeyondFiftyTwoComeBackUnchanged) {
  std::vector<std::string> lines = FixtureLines("DOOR.SYS");
  lines.insert(lines.end(), {"  EXTRA 53  ", "", "42 "});
  const Read r = ReadDoor(lines);
  EXPECT_EQ(WriteDoorSys(r.door, r.caller), lines);
}

// Lines kept beyond 52 keep their numbers even when lines 33 and 34 are
// empty, so all 52 lines go before them.
TEST(WriteDoorSys, LinesBeyondFiftyTwoForceTheFullForm) {
  Read r = ReadDoor(DoorFirst(31));
  r.caller.keptLines[53] = std::string(" AFTER ");
  r.caller.keptLines[55] = std::string("LAST");
  const std::vector<std::string> out = WriteDoorSys(r.door, r.caller);
  ASSERT_EQ(out.size(), 55u);
  EXPECT_EQ(out[32], "");
  EXPECT_EQ(out[51], "") << "line 52 as the short file had it: none";
  EXPECT_EQ(out[52], " AFTER ");
  EXPECT_EQ(out[53], "");
  EXPECT_EQ(out[54], "LAST");
}

// Line 42 is the time credits Synchronet reads back as they stand; for any
// other BBS it is its own line.
TEST(WriteDoorSys, LineFortyTwoCarriesTheMinutesBoughtOnlyForSynchronet) {
  // purchaseTimeAdjust is negative for minutes bought, so -30 on "120" gives 150. A positive 20 on
  // "5" would give -15 and is held at 0, while "-3" does not start with a digit and is passed
  // through untouched.
  struct CreditCase {
    const char* name;
    bool synchronet;
    const char* given;  // line 42 as the BBS wrote it
    int purchaseTimeAdjust;
    const char* written;
  };
  const CreditCase cases[] = {
      {"Synchronet, 30 bought", true, "120", -30, "150"},
      {"Synchronet, nothing bought", true, "120", 0, "120"},
      {"Synchronet, credits beyond 16 bits", true, "40000", -60, "40060"},
      {"Synchronet, taken below none", true, "5", 20, "0"},
      {"Synchronet, a line it would not read", true, "-3", -30, "-3"},
      {"other BBS, 30 bought", false, "120", -30, "120"},
      {"other BBS, nothing bought", false, "7", 0, "7"},
  };
  for (const CreditCase& c : cases) {
    std::vector<std::string> lines = FixtureLines("DOOR.SYS");
    lines[41] = c.given;
    Read r = ReadDoor(lines);
    r.door.synchronetHost = c.synchronet;
    r.door.purchaseTimeAdjust = c.purchaseTimeAdjust;
    std::vector<std::string> expected = lines;
    expected[41] = c.written;
    EXPECT_EQ(WriteDoorSys(r.door, r.caller), expected) << c.name;
  }
}

TEST(WriteModUserDat, OnlyWhatAPurchaseChangedIsWritten) {
  // The writer tests expiryGranted only against 0; the date it writes comes from the separate
  // expiryTime argument, so 46021 never shows in the lines.
  struct ModUserCase {
    const char* name;
    bool levelGranted;
    std::int32_t expiryGranted;
    int purchaseTimeAdjust;
    std::vector<std::string> lines;
  };
  // Nothing bought means no lines at all, which is not the same as nine empty ones.
  const std::vector<std::string> none;
  const ModUserCase cases[] = {
      {"nothing bought", false, 0, 0, none},
      {"level, expiry and minutes", true, 46021, -45,
       {"", "50", "", "", "", "", "", "69546780 ", "45"}},
      {"minutes only", false, 0, -10, {"", "", "", "", "", "", "", "", "10"}},
      {"level only", true, 0, 0, {"", "50", "", "", "", "", "", "", ""}},
      {"expiry only", false, 46021, 0,
       {"", "", "", "", "", "", "", "69546780 ", ""}},
      {"minutes taken", false, 0, 15, {"", "", "", "", "", "", "", "", "-15"}},
  };
  for (const ModUserCase& c : cases) {
    dropfile::DropFileState door;
    door.levelGranted = c.levelGranted;
    door.expiryGranted = c.expiryGranted;
    door.purchaseTimeAdjust = c.purchaseTimeAdjust;
    CallerRecord caller;
    caller.securityLevel = 50;
    // 31 December 2025, 00:00 UTC: the day's start as the I/O layer gives it.
    EXPECT_EQ(WriteModUserDat(door, caller, 1767139200), c.lines) << c.name;
  }
}

// Synchronet's reader takes the line end as one more hex digit unless a
// blank ends the value (6C282F00 and a LF were once read as 1937).
TEST(WriteModUserDat, SynchronetsHexReaderReadsTheExpiryAsWritten) {
  // The line feed is code 10, taken as digit A: 6C282F00 moves up one digit to 6C282F00A, and the
  // mask keeps the low 32 bits, C282F00A. This pins the reader's behaviour that makes the blank
  // necessary.
  EXPECT_EQ(synchronet_reader::Ahtoul("6C282F00\n") & 0xFFFFFFFFu, 0xC282F00Au);
  dropfile::DropFileState door;
  door.expiryGranted = 46021;
  door.levelGranted = true;
  door.purchaseTimeAdjust = -45;
  CallerRecord caller;
  caller.securityLevel = 50;
  std::string file;
  // Each line gets its line feed as it would in the file, so the reader meets the blank after the
  // expiry before the line end.
  for (const std::string& line : WriteModUserDat(door, caller, 0x6C282F00)) file += line + "\n";
  const synchronet_reader::ModUser taken = synchronet_reader::ReadModUserDat(file);
  EXPECT_EQ(taken.expiry, 0x6C282F00u);
  EXPECT_EQ(taken.level, 50);
  EXPECT_EQ(taken.minutes, 45);
  EXPECT_EQ(taken.credits, 0);
}

// Written again later in the call, the file says the same about a purchase:
// the minutes are the call's total, never a sum of the writes.
TEST(WriteModUserDat, WritingAgainGivesTheSameFile) {
  dropfile::DropFileState door;
  door.levelGranted = true;
  door.purchaseTimeAdjust = -30;
  CallerRecord caller;
  caller.securityLevel = 60;
  // The expiry time of 0 is not used here, since no expiry was granted.
  const std::vector<std::string> first = WriteModUserDat(door, caller, 0);
  EXPECT_EQ(WriteModUserDat(door, caller, 0), first);
  EXPECT_EQ(first.at(8), "30");
}

TEST(WriteModUserDat, SynchronetReadsItForTheFilesItDoesNotReadBack) {
  EXPECT_FALSE(ReadsModUserDat(DropFileKind::DoorSys));
  EXPECT_FALSE(ReadsModUserDat(DropFileKind::PcboardSys));
  EXPECT_FALSE(ReadsModUserDat(DropFileKind::UsersSys));
  EXPECT_FALSE(ReadsModUserDat(DropFileKind::None));
  // These kinds reach the default branch of ReadsModUserDat, so a kind added later also answers
  // true unless it is listed there.
  for (DropFileKind kind :
       {DropFileKind::Door32Sys, DropFileKind::SfDoorsDat, DropFileKind::DorInfoDef,
        DropFileKind::CallInfoBbs, DropFileKind::TriBbsSys, DropFileKind::GtUserBbs}) {
    EXPECT_TRUE(ReadsModUserDat(kind)) << static_cast<int>(kind);
  }
}

Read ReadUserInfo(const std::vector<std::string>& userInfo) {
  Read r = ReadDoor(FixtureLines("DOOR.SYS"));
  ReadUserInfoDat(userInfo, r.door, r.caller);
  r.door.minutesLeft = r.door.timeLimit;
  return r;
}

TEST(WriteUserInfoDat, UnchangedRecordGivesTheSameLines) {
  const std::vector<std::string> lines = FixtureLines("USERINFO.DAT");
  ASSERT_EQ(lines.size(), 19u);
  const Read r = ReadUserInfo(lines);
  EXPECT_EQ(WriteUserInfoDat(r.door, r.caller), lines);
}

TEST(WriteUserInfoDat, HangUpMarksLineSixteenWithoutTouchingTheRecord) {
  Read r = ReadUserInfo(FixtureLines("USERINFO.DAT"));
  r.door.hangUpOnExit = true;
  const std::vector<std::string> out = WriteUserInfoDat(r.door, r.caller);
  ASSERT_EQ(out.size(), 19u);
  EXPECT_EQ(out[15], "Y");
  // The kept line still says "N" after "Y" was written, which is why clearing the flag below
  // brings "N" back.
  EXPECT_EQ(r.caller.keptLines.at(16), KeptLine(std::string("N")));
  r.door.hangUpOnExit = false;
  EXPECT_EQ(WriteUserInfoDat(r.door, r.caller)[15], "N");
}

TEST(WriteUserInfoDat, DoorOwnedValuesComeFromTheRecords) {
  Read r = ReadUserInfo(FixtureLines("USERINFO.DAT"));
  r.door.minutesLeft = 12;
  r.door.errorCorrecting = false;
  r.door.baudText = "LOCAL";
  // This writer trims the date, unlike WriteDoorSys, which writes the same field as it stands.
  r.caller.lastScanDate = "  02-02-24 ";
  r.caller.alias = "JAY";
  std::vector<std::string> expected = FixtureLines("USERINFO.DAT");
  expected[7] = "12";
  expected[4] = "N";
  expected[1] = "LOCAL";
  expected[18] = "02-02-24";
  expected[14] = "JAY";
  EXPECT_EQ(WriteUserInfoDat(r.door, r.caller), expected);
}

TEST(WriteUserInfoDat, LinesBeyondNineteenComeBackUnchanged) {
  std::vector<std::string> lines = FixtureLines("USERINFO.DAT");
  lines.insert(lines.end(), {" 20 ", "twenty-one"});
  const Read r = ReadUserInfo(lines);
  EXPECT_EQ(WriteUserInfoDat(r.door, r.caller), lines);
}

TEST(WriteUserInfoDat, ShortFileIsWrittenWithNineteenLines) {
  const Read r = ReadUserInfo({"JANE DOE", "2400"});
  const std::vector<std::string> out = WriteUserInfoDat(r.door, r.caller);
  const std::vector<std::string> expected = {
      "JANE DOE", "2400", "",  "", "N", "", "",  "0", "", "0",
      "0",        "",     "0", "", "",  "", "0", "0", ""};
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace dropfile
