// The CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT and TRIBBS.SYS writers: a
// sample read and written back with nothing changed comes back as it was;
// the values the door owns come from the records; optional last lines and
// the lines a BBS writes beyond a format's count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/number.h"
#include "dropfile/putsys.h"
#include "dropfile/testdata/fixture_lines.h"

namespace dropfile {
namespace {

using testdata::FixtureLines;

// Each reader runs on a sample's lines, and the matching writer turns the records it filled back
// into lines, which are compared with what went in. Changing the lines before the read tests what
// the records keep of a file; changing the records between read and write tests what the door puts
// in itself. Both ways go through the same start-up steps, and the formats are held as function
// pointers so that one loop can serve several of them. Line numbers in the case tables count from
// 1, so the code subtracts 1 to index. The clock below is fixed so that no result depends on the
// day of the run.
const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 10, .minute = 20, .second = 5};

using Reader = void (*)(const std::vector<std::string>&, dropfile::DropFileState&,
                        CallerRecord&, const platform::CivilTime&);
using Writer = std::vector<std::string> (*)(const dropfile::DropFileState&,
                                            const CallerRecord&);

// All that passes from a reader to a writer: a line that comes back unchanged must have travelled
// in one of these two records.
struct Read {
  dropfile::DropFileState door;
  CallerRecord caller;
};

// `sample` names the fixture to load, while `path` is what the door state is told the file was
// called.
struct Format {
  const char* sample;
  Reader read;
  Writer write;
  const char* path;
};

const Format kCallInfo{"CALLINFO.BBS", ReadCallInfoBbs, WriteCallInfoBbs,
                       "CALLINFO.BBS"};
const Format kDorInfo{"DORINFO1.DEF", ReadDorInfoDef, WriteDorInfoDef,
                      "DORINFO1.DEF"};
const Format kSfDoors{"SFDOORS.DAT", ReadSfDoorsDat, WriteSfDoorsDat,
                      "SFDOORS.DAT"};
const Format kTriBbs{"TRIBBS.SYS", ReadTriBbsSys, WriteTriBbsSys, "TRIBBS.SYS"};

// Reads the lines as start-up would, with the time left as the file gave it,
// so that nothing the door owns has changed.
Read ReadAs(const Format& format, const std::vector<std::string>& lines) {
  Read r;
  // Set before the read, because the reader's arguments give it no other sign of the file's name.
  r.door.dropFilePath = format.path;
  format.read(lines, r.door, r.caller, kNow);
  r.door.localMode = r.door.baudText == "LOCAL";
  // The writers take the time line from `minutesLeft`, not from `timeLimit`; without this copy the
  // time would not match the sample.
  r.door.minutesLeft = r.door.timeLimit;
  return r;
}

std::vector<std::string> RoundTrip(const Format& format,
                                   const std::vector<std::string>& lines) {
  const Read r = ReadAs(format, lines);
  return format.write(r.door, r.caller);
}

TEST(TextWriters, UnchangedRecordsGiveTheSameLines) {
  for (const Format& format : {kCallInfo, kDorInfo, kSfDoors, kTriBbs}) {
    const std::vector<std::string> lines = FixtureLines(format.sample);
    EXPECT_EQ(RoundTrip(format, lines), lines) << format.sample;
  }
}

// A number the door keeps but does not own goes back as the BBS wrote it,
// even beyond its field's 16 or 32 bits: Synchronet writes 4294967295 for
// "no limit", and a TriBBS port may be 57600.
TEST(TextWriters, KeptNumbersBeyondTheirWidthComeBackAsTheyCame) {
  const Format kDoorSys{"DOOR.SYS", ReadDoorSys, WriteDoorSys, "DOOR.SYS"};
  struct WideCase {
    // A reference, so the format must outlive the table; `kDoorSys` is declared before it for that
    // reason.
    const Format& format;
    int line;
    const char* text;
  };
  // The values sit just past a limit or far beyond it: 57600 is over 32767, 70000 over 65535,
  // -2147483649 is one below the 32-bit minimum, and the 23 digits overflow even 64 bits.
  const WideCase cases[] = {
      {kCallInfo, 13, "4294967295"}, {kCallInfo, 16, "4294967295"},
      {kSfDoors, 8, "4294967295"},   {kSfDoors, 14, "70000"},
      {kSfDoors, 16, "4294967295"},  {kSfDoors, 25, "4294967295"},
      {kSfDoors, 30, "-2147483649"}, {kTriBbs, 12, "57600"},
      {kDoorSys, 3, "57600"},        {kDoorSys, 31, "4294967295"},
      {kDoorSys, 41, "-40000"},      {kDoorSys, 52, "99999999999999999999999"},
      {kSfDoors, 16, "99999999999"},
  };
  for (const WideCase& c : cases) {
    std::vector<std::string> lines = FixtureLines(c.format.sample);
    lines[c.line - 1] = c.text;
    EXPECT_EQ(RoundTrip(c.format, lines)[c.line - 1], c.text)
        << c.format.sample << " line " << c.line;
  }
}

// TriBBS writes up to 20 lines, Spitfire 39; what comes after a format's
// own lines goes back as it came, blanks included.
TEST(TextWriters, LinesBeyondTheFormatComeBackUnchanged) {
  for (const Format& format : {kCallInfo, kDorInfo, kSfDoors, kTriBbs}) {
    std::vector<std::string> lines = FixtureLines(format.sample);
    // Each extra line would show a different loss: outer blanks trimmed, an empty line dropped, or
    // leading zeros lost by going through a number.
    lines.insert(lines.end(), {" EXTRA ", "", "0042", "LAST LINE"});
    EXPECT_EQ(RoundTrip(format, lines), lines) << format.sample;
  }
}

// `change` runs on the records after the read, and `written` is the text then expected at `line`.
struct OwnedCase {
  const Format* format;
  int line;
  std::function<void(Read&)> change;
  std::string written;
};

TEST(TextWriters, DoorOwnedValuesComeFromTheRecords) {
  const OwnedCase cases[] = {
      {&kCallInfo, 5, [](Read& r) { r.door.minutesLeft = 37; }, "37"},
      {&kCallInfo, 9, [](Read& r) { r.door.timeOnMinutes = 12; }, "12"},
      {&kCallInfo, 4, [](Read& r) { r.caller.securityLevel = 250; }, "250"},
      {&kCallInfo, 2, [](Read& r) { r.door.baudText = "LOCAL"; }, "5"},
      {&kCallInfo, 2, [](Read& r) { r.door.baudText = "2400"; }, "0"},
      {&kCallInfo, 2, [](Read& r) { r.door.baudText = "57600"; }, "57600"},
      {&kCallInfo, 35, [](Read& r) { r.door.node = 7; }, "7"},
      {&kCallInfo, 31, [](Read& r) { r.door.lockedBaudText = "LOCAL"; },
       "LOCAL"},
      {&kDorInfo, 12, [](Read& r) { r.door.minutesLeft = -2; }, "-2"},
      {&kDorInfo, 11, [](Read& r) { r.caller.securityLevel = 10; }, " 10"},
      {&kDorInfo, 4, [](Read& r) { r.door.localMode = true; }, "COM0"},
      {&kSfDoors, 7, [](Read& r) { r.door.minutesLeft = 0; }, "0"},
      {&kSfDoors, 5, [](Read& r) { r.door.baudText = "LOCAL"; }, "0"},
      {&kSfDoors, 11, [](Read& r) { r.caller.securityLevel = 200; }, "200"},
      {&kSfDoors, 21, [](Read& r) { r.door.errorCorrecting = false; }, "FALSE"},
      {&kSfDoors, 6, [](Read& r) { r.door.comPort = 0; }, "0"},
      {&kSfDoors, 24, [](Read& r) { r.door.node = 4; }, "4"},
      // A purchase of 30 minutes: 90.5 minutes become 120.5.
      {&kSfDoors, 16, [](Read& r) { r.door.purchaseTimeAdjust = -30; }, "7230"},
      {&kSfDoors, 16, [](Read& r) { r.door.purchaseTimeAdjust = 10; }, "4830"},
      {&kTriBbs, 7, [](Read& r) { r.door.minutesLeft = 5; }, "5"},
      {&kTriBbs, 6, [](Read& r) { r.door.ansiTerminal = false; }, "N"},
      {&kTriBbs, 16, [](Read& r) { r.door.errorCorrecting = false; }, "N"},
      {&kTriBbs, 13, [](Read& r) { r.door.baudText = "LOCAL"; }, "0"},
      {&kTriBbs, 14, [](Read& r) { r.door.lockedBaudText = "LOCAL"; }, "0"},
      {&kTriBbs, 18, [](Read& r) { r.door.sysopName = "PAT LEE"; }, "PAT LEE"},
  };
  for (const OwnedCase& c : cases) {
    // Read afresh for each case, so that one change does not carry into the next.
    Read r = ReadAs(*c.format, FixtureLines(c.format->sample));
    c.change(r);
    std::vector<std::string> expected = FixtureLines(c.format->sample);
    expected.at(c.line - 1) = c.written;
    // The whole file is compared, so a change that leaks into a neighbouring line fails too.
    EXPECT_EQ(c.format->write(r.door, r.caller), expected)
        << c.format->sample << " line " << c.line;
  }
}

TEST(WriteCallInfoBbs, EveryCodeComesBackAsItWasRead) {
  // Some of these stand for a speed, such as 0 for 2400 and 5 for LOCAL, while 38400 is the speed
  // itself.
  for (const char* code : {"0", "1", "2", "3", "4", "5", "7", "38400"}) {
    std::vector<std::string> lines = FixtureLines("CALLINFO.BBS");
    lines[1] = code;
    EXPECT_EQ(RoundTrip(kCallInfo, lines)[1], code);
  }
}

TEST(WriteCallInfoBbs, ShortFileIsWrittenWithThirtySixLines) {
  std::vector<std::string> lines = FixtureLines("CALLINFO.BBS");
  lines.resize(29);
  const std::vector<std::string> out = RoundTrip(kCallInfo, lines);
  // Stops the test here on a wrong size, since the indexing and iterators below rely on 36 lines.
  ASSERT_EQ(out.size(), 36u);
  for (std::size_t i = 0; i < 29; ++i) EXPECT_EQ(out[i], lines[i]) << i + 1;
  const std::vector<std::string> tail(out.begin() + 29, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"", "", "", "", "", "1", ""}));
}

TEST(WriteDorInfoDef, LocalCallWritesComZero) {
  std::vector<std::string> lines = FixtureLines("DORINFO1.DEF");
  // The port is not kept as text: 16 comes back as COM0, as a local call is written.
  lines[3] = "COM16";
  EXPECT_EQ(RoundTrip(kDorInfo, lines)[3], "COM0");
}

TEST(TextWriters, OptionalLastLineOnlyWhenItHoldsSomething) {
  struct LastCase {
    const Format* format;
    // The format's line count with the optional last line included.
    std::size_t lines;
  };
  for (const LastCase& c : {LastCase{&kDorInfo, 13}, LastCase{&kSfDoors, 33}}) {
    std::vector<std::string> lines = FixtureLines(c.format->sample);
    // Blanks alone count as nothing, so DORINFO shrinks from 13 lines to 12.
    lines.back() = "  ";
    EXPECT_EQ(RoundTrip(*c.format, lines).size(), c.lines - 1)
        << c.format->sample;
    // With a line after it, the optional line must be written to hold its place, though empty:
    // DORINFO gives 14 lines, with BEYOND still the 14th.
    lines.push_back("BEYOND");
    const std::vector<std::string> out = RoundTrip(*c.format, lines);
    ASSERT_EQ(out.size(), c.lines + 1) << c.format->sample;
    EXPECT_EQ(out[c.lines - 1], "");
    EXPECT_EQ(out[c.lines], "BEYOND");
  }
}

// The odd seconds of line 16 survive any number of round trips.
TEST(WriteSfDoorsDat, LineSixteenKeepsItsExactSeconds) {
  // Whole minutes would lose most of these: 59 would become 0 and 5430, which is 90.5 minutes,
  // would become 5400.
  for (const char* seconds : {"5430", "59", "-61", "0", "2147483647", "7"}) {
    std::vector<std::string> lines = FixtureLines("SFDOORS.DAT");
    lines[15] = seconds;
    const std::vector<std::string> once = RoundTrip(kSfDoors, lines);
    EXPECT_EQ(once[15], seconds);
    EXPECT_EQ(RoundTrip(kSfDoors, once), once) << seconds;
  }
}

TEST(WriteTriBbsSys, UntrimmedLinesGoBackUntrimmed) {
  std::vector<std::string> lines = FixtureLines("TRIBBS.SYS");
  // Blanks at the end, on both sides and in front, so trimming at either end would show.
  lines[1] = "JOHN Q PUBLIC  ";
  lines[2] = " SECRET ";
  lines[7] = " 217-555-0101";
  EXPECT_EQ(RoundTrip(kTriBbs, lines), lines);
}

TEST(WriteTriBbsSys, LockedZeroIsWrittenAsTheSpeedItStoodFor) {
  std::vector<std::string> lines = FixtureLines("TRIBBS.SYS");
  lines[13] = "0";
  EXPECT_EQ(RoundTrip(kTriBbs, lines)[13], "38400");
  // With the connect speed 0 as well the call is local, and both lines stay 0.
  lines[12] = "0";
  const std::vector<std::string> local = RoundTrip(kTriBbs, lines);
  EXPECT_EQ(local[12], "0");
  EXPECT_EQ(local[13], "0");
}

}  // namespace
}  // namespace dropfile
