// The TRIBBS.SYS and GTUSER.BBS readers: the untrimmed lines and the sysop's
// name of TriBBS, and the one blank-separated line of GTUSER.BBS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/testdata/fixture_lines.h"
#include "dropfile/testdata/reader_cases.h"

namespace dropfile {
namespace {

using testdata::FixtureLines;
using namespace testdata::reader_cases;

// Runs the TRIBBS.SYS and GTUSER.BBS readers and compares the records they fill. TriBBS tests work
// by numbered lines, through this helper for one changed line or on a copied list for several.
// GTUSER.BBS holds its data in one line cut at blanks, so its tests build that line whole and pass
// it to GtUser. The clock stands at 10:20, which shows in the TriBBS logon time and in the
// GTUSER.BBS time limits.
Read TriBbs(int n, const std::string& text) {
  return ReadWith(ReadTriBbsSys, SampleWith("TRIBBS.SYS", n, text));
}

TEST(ReadTriBbsSys, FillsEveryMappedField) {
  const Read r = ReadWith(ReadTriBbsSys, FixtureLines("TRIBBS.SYS"));
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "10"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "17"},
      {"userFullName", r.caller.userFullName, "JOHN Q PUBLIC"},
      {"userFirstName", r.caller.userFirstName, "JOHN"},
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"expertMode", r.caller.expertMode, "N"},
      {"ansiTerminal", Flag(r.door.ansiTerminal), "on"},
      {"timeLimit", Num(r.door.timeLimit), "60"},
      {"homePhone", r.caller.homePhone, "217-555-0101"},
      {"city", r.caller.city, "SPRINGFIELD, IL"},
      {"node", Num(r.door.node), "3"},
      {"comPort", Num(r.door.comPort), "2"},
      {"baudText", r.door.baudText, "38400"},
      {"lockedBaudText", r.door.lockedBaudText, "115200"},
      {"errorCorrecting", Flag(r.door.errorCorrecting), "on"},
      {"sysopName", r.door.sysopName, "SAM SYSOP"},
      {"sysopFirstName", r.door.sysopFirstName, "SAM"},
      {"sysopLastName", r.door.sysopLastName, "SYSOP"},
      {"localScreen", Flag(r.door.localScreen), "on"},
      {"logonTime", r.caller.logonTime, "10:20"},
      {"timesOn", Num(r.caller.timesOn), "1"},
      {"lastCallDate", r.caller.lastCallDate, "01-01-80"},
  });
}

TEST(ReadTriBbsSys, LinesAreNotTrimmedUnlessTheFormatSaysSo) {
  std::vector<std::string> lines = FixtureLines("TRIBBS.SYS");
  lines[1] = "JOHN Q PUBLIC  ";
  lines[2] = " SECRET ";
  lines[4] = " Y ";
  lines[5] = " Y ";
  lines[17] = "  SAM SYSOP ";
  const Read r = ReadWith(ReadTriBbsSys, lines);
  EXPECT_EQ(r.caller.userFullName, "JOHN Q PUBLIC  ");
  EXPECT_EQ(r.caller.keptLines.at(3), KeptLine(std::string(" SECRET ")));
  EXPECT_EQ(r.caller.expertMode, "Y");
  EXPECT_TRUE(r.door.ansiTerminal);
  EXPECT_EQ(r.door.sysopName, "SAM SYSOP");
}

TEST(ReadTriBbsSys, SpeedZeroIsLocalAndLockedZeroFollowsTheSpeed) {
  std::vector<std::string> lines = FixtureLines("TRIBBS.SYS");
  lines[12] = "0";
  lines[13] = "0";
  Read r = ReadWith(ReadTriBbsSys, lines);
  EXPECT_EQ(r.door.baudText, "LOCAL");
  EXPECT_EQ(r.door.lockedBaudText, "LOCAL");
  r = TriBbs(14, "0");
  EXPECT_EQ(r.door.lockedBaudText, "38400");
}

// The reader is called directly because the two name halves must be set before it runs. ROOT has
// no blank to split at, so only sysopName is replaced; SAM SYSOP in the sample fills all three
// fields.
TEST(ReadTriBbsSys, ASysopWithOneNameKeepsTheConfiguredHalves) {
  Read r;
  r.door.sysopFirstName = "PAT";
  r.door.sysopLastName = "LEE";
  ReadTriBbsSys(SampleWith("TRIBBS.SYS", 18, "ROOT"), r.door, r.caller, kNow);
  EXPECT_EQ(r.door.sysopName, "ROOT");
  EXPECT_EQ(r.door.sysopFirstName, "PAT");
  EXPECT_EQ(r.door.sysopLastName, "LEE");
}

// The second line is there to show that only the first one counts.
Read GtUser(const std::string& line) {
  return ReadWith(ReadGtUserBbs, {line, "ignored second line"});
}

TEST(ReadGtUserBbs, CutsTheFieldsAtTheirSeparators) {
  const Read r = ReadWith(ReadGtUserBbs, FixtureLines("GTUSER.BBS"));
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "9"},
      {"securityLevel", Num(r.caller.securityLevel), "51"},
      {"userFirstName", r.caller.userFirstName, "JOHN"},
      {"userLastName", r.caller.userLastName, "PUBLIC JR"},
      {"userFullName", r.caller.userFullName, "JOHN PUBLIC JR"},
      {"lockedBaudText", r.door.lockedBaudText, "2400"},
      {"baudText", r.door.baudText, "9600"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"lastCallDate", r.caller.lastCallDate, "03/15/24"},
      {"logonTime", r.caller.logonTime, "10:00"},
      {"logonMinute", Num(r.door.logonMinute), "600"},
      // min(60, 45) less the 20 minutes since the 10:00 logon.
      {"timeLimit", Num(r.door.timeLimit), "25"},
      {"localScreen", Flag(r.door.localScreen), "on"},
  });
}

// The level is 62 less the character's place, from 0, in the order digits, capitals, small
// letters. B is at place 11, after ten digits and A, so it gives 51. A character outside that
// order gives 63.
TEST(ReadGtUserBbs, SecurityComesFromTheFirstCharacter) {
  const std::pair<char, int> cases[] = {
      {'0', 62}, {'9', 53}, {'A', 52}, {'B', 51},    {'Z', 27},
      {'a', 26}, {'z', 1},  {'%', 63}, {'\xE9', 63},
  };
  for (const auto& [first, level] : cases) {
    std::string line = FixtureLines("GTUSER.BBS")[0];
    line[0] = first;
    EXPECT_EQ(GtUser(line).caller.securityLevel, level) << first;
  }
}

TEST(ReadGtUserBbs, SpeedForms) {
  struct SpeedCase {
    const char* field5;
    const char* baud;
    const char* locked;
    bool local;
  };
  // With a comma the part before it is the locked speed and the part after it the connect speed;
  // without one the locked speed stays empty. LOCAL counts in the connect part, so "0,LOCAL" is
  // local with a locked speed of 0.
  const SpeedCase cases[] = {
      {"14400", "14400", "", false},
      {"2400,9600", "9600", "2400", false},
      {"LOCAL", "LOCAL", "", true},
      {"0,LOCAL", "LOCAL", "0", true},
  };
  for (const SpeedCase& c : cases) {
    const Read r = GtUser(std::string("B JOHN DOE 0 ") + c.field5 +
                          " ANSI 03/15/24 60 45 10:00");
    EXPECT_EQ(r.door.baudText, c.baud) << c.field5;
    EXPECT_EQ(r.door.lockedBaudText, c.locked) << c.field5;
    EXPECT_EQ(r.door.localMode, c.local) << c.field5;
  }
  // MONO in the sixth field turns colour off, where ANSI in the sample leaves it on.
  EXPECT_FALSE(
      GtUser("B JOHN DOE 0 2400 MONO 03/15/24 60 45 10:00").door.colourAllowed);
}

// The date's separator is looked for from the second character after the
// sixth separator, so a doubled blank there still gives the date.
TEST(ReadGtUserBbs, TheSeventhSeparatorIsLookedForOneCharacterLater) {
  // A search from the very next character would stop at the second blank and give an empty date.
  // The limit of 25, which is 45 less 20, shows that the later fields still line up.
  const Read r = GtUser("B JOHN DOE 0 2400 ANSI  03/15/24 60 45 10:00");
  EXPECT_EQ(r.caller.lastCallDate, "03/15/24");
  EXPECT_EQ(r.door.timeLimit, 25);
}

TEST(ReadGtUserBbs, AMissingSeparatorIsARunTimeError) {
  // The texts stop at different separators: the empty one lacks the first, "6045" the eighth and
  // "60 10:00" the ninth. In the last, the second blank is skipped by the later search start, so
  // the seventh is not found.
  for (const char* line :
       {"", "B", "B JOHN DOE 0 2400 ANSI 03/15/24 60 10:00",
        "B JOHN DOE 0 2400 ANSI 03/15/24 6045", "B JOHN DOE 0 2400 ANSI  "}) {
    EXPECT_EQ(FormatErrorCode(ReadGtUserBbs, {line}), 5) << '"' << line << '"';
  }
  // A file with no lines fails in the same way as one with an empty first line.
  EXPECT_EQ(FormatErrorCode(ReadGtUserBbs, {}), 5);
}

}  // namespace
}  // namespace dropfile
