// The CALLINFO.BBS, DORINFOx.DEF and SFDOORS.DAT readers on the samples in
// testdata/, and on those samples with one line changed to show each rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/testdata/fixture_lines.h"
#include "dropfile/testdata/reader_cases.h"

namespace dropfile {
namespace {

using testdata::FixtureLines;
using namespace testdata::reader_cases;

// Checks how three line-based drop file readers turn a sample file into door settings and a caller
// record. Each format has a small helper that swaps one line, counted from 1, for a given text,
// runs the reader and returns both records in a Read; tests that shorten or lengthen a file edit
// the list of lines themselves. The FillsEveryMappedField tests pin down the unchanged samples,
// and others vary a line to show a rule. Input that a reader refuses goes through FormatErrorCode
// instead, which is expected to give 5.
Read CallInfo(int n, const std::string& text) {
  return ReadWith(ReadCallInfoBbs, SampleWith("CALLINFO.BBS", n, text));
}

TEST(ReadCallInfoBbs, FillsEveryMappedField) {
  // Later tests cut this sample to 30 and to 28 lines, which proves what they claim only if it
  // starts with all 36. ASSERT stops here, before the field checks run on a damaged sample.
  ASSERT_EQ(FixtureLines("CALLINFO.BBS").size(), 36u);
  const Read r = ReadWith(ReadCallInfoBbs, FixtureLines("CALLINFO.BBS"));
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "4"},
      {"userFullName", r.caller.userFullName, "JOHN Q PUBLIC"},
      {"baudText", r.door.baudText, "9600"},
      {"city", r.caller.city, "SPRINGFIELD, IL"},
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"timeLimit", Num(r.door.timeLimit), "60"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "17"},
      {"logonTime", r.caller.logonTime, "14:35"},
      {"logonMinute", Num(r.door.logonMinute), Num(14 * 60 + 35)},
      {"homePhone", r.caller.homePhone, "217-555-0101"},
      {"lastCallDate", r.caller.lastCallDate, "03-15-24"},
      {"expertMode", r.caller.expertMode, "Y"},
      {"protocol", r.caller.protocol, "Z"},
      {"lastScanDate", r.caller.lastScanDate, "02/01/24"},
      {"timesOn", Num(r.caller.timesOn), "42"},
      {"pageLength", Num(r.caller.pageLength), "23"},
      {"uploads", Num(r.caller.uploads), "12"},
      {"downloads", Num(r.caller.downloads), "345"},
      {"comPort", Num(r.door.comPort), "2"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"lockedBaudText", r.door.lockedBaudText, "38400"},
      {"errorCorrecting", Flag(r.door.errorCorrecting), "on"},
      {"node", Num(r.door.node), "3"},
      {"localScreen", Flag(r.door.localScreen), "on"},
  });
}

TEST(ReadCallInfoBbs, KeepsThePassThroughLines) {
  const Read r = ReadWith(ReadCallInfoBbs, FixtureLines("CALLINFO.BBS"));
  const std::map<int, KeptLine> expected = {
      {6, std::string("COLOR")},       {7, std::string("SECRET")},
      {10, std::string("14:20")},      {11, std::string("14:35:10")},
      {12, std::string("15:35")},      {13, std::int32_t{2048}},
      {14, std::int32_t{8192}},        {15, std::int32_t{0}},
      {16, std::int32_t{100}},         {18, std::string("03/15/24 14:10")},
      {24, std::string("1,2,3")},      {27, std::string("8")},
      {28, std::string("REMOTE")},     {29, std::string("COM2")},
      {30, std::string("ECHO")},       {32, std::string("ANSI")},
      {33, std::string("MNP/V42BIS")}, {34, std::string("01-01-25")},
      {36, std::string("Y")},
  };
  EXPECT_EQ(r.caller.keptLines, expected);
}

// The code is trimmed before it is looked up, so " 0 " gives 2400, while 7 and 38400 have no entry
// and pass through as written. Code 5 is the one case here that also sets localMode, its speed
// being LOCAL.
TEST(ReadCallInfoBbs, SpeedCodesTranslateAndUnknownOnesStay) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "2400"}, {"1", "300"},       {"2", "1200"},
      {"3", "9600"}, {"4", "19200"},     {"5", "LOCAL"},
      {"7", "7"},    {"38400", "38400"}, {" 0 ", "2400"},
  };
  for (const auto& [code, speed] : cases) {
    const Read r = CallInfo(2, code);
    EXPECT_EQ(r.door.baudText, speed) << code;
    // The std::string is needed because == between two char pointers would compare addresses, not
    // letters.
    EXPECT_EQ(r.door.localMode, std::string(speed) == "LOCAL") << code;
  }
}

TEST(ReadCallInfoBbs, ConnectionTypeAndPortCanMakeTheCallLocal) {
  for (const char* type : {"LOCAL", "local", " Local "}) {
    const Read r = CallInfo(28, type);
    EXPECT_EQ(r.door.baudText, "LOCAL") << type;
    EXPECT_TRUE(r.door.localMode) << type;
  }
  struct PortCase {
    const char* line29;
    int comPort;
    bool local;
  };
  // Only a port above 15 makes the call local, and it is then stored as 0. COM0, a bare COM and
  // COM-3 stay remote with ports 0, 0 and -3, so in this format a port below 1 does not mean a
  // local call.
  const PortCase ports[] = {
      {"COM0", 0, false}, {"COM15", 15, false}, {"COM16", 0, true},
      {"COM", 0, false},  {"COM-3", -3, false},
  };
  for (const PortCase& p : ports) {
    const Read r = CallInfo(29, p.line29);
    EXPECT_EQ(r.door.comPort, p.comPort) << p.line29;
    EXPECT_EQ(r.door.localMode, p.local) << p.line29;
    EXPECT_EQ(r.door.baudText, p.local ? "LOCAL" : "9600") << p.line29;
  }
  // Two characters are too few for the three-letter prefix before the port number, so the reader
  // fails, whereas a bare COM is long enough and gives port 0.
  EXPECT_EQ(
      FormatErrorCode(ReadCallInfoBbs, SampleWith("CALLINFO.BBS", 29, "CO")),
      5);
}

TEST(ReadCallInfoBbs, ErrorCorrectionIsMnpOnly) {
  EXPECT_FALSE(CallInfo(33, "ARQ/V42BIS").door.errorCorrecting);
  EXPECT_TRUE(CallInfo(33, "V32/MNP5").door.errorCorrecting);
}

// The time after the date is dropped and slashes become hyphens. The parts are not padded, so 1/2
// becomes 1-2.
TEST(ReadCallInfoBbs, LastCallDateIsTheDateAloneWithHyphens) {
  EXPECT_EQ(CallInfo(18, "12/31/99 23:59").caller.lastCallDate, "12-31-99");
  EXPECT_EQ(CallInfo(18, "1/2").caller.lastCallDate, "1-2");
  // Trimming comes before the cut to five characters: " 9:05:00" becomes "9:05:00" and then
  // "9:05:", so a one-digit hour leaves the second colon in the field.
  EXPECT_EQ(CallInfo(11, " 9:05:00").caller.logonTime, "9:05:");
}

TEST(ReadCallInfoBbs, OptionalLinesLeaveTheirFieldsAsTheyWere) {
  std::vector<std::string> lines = FixtureLines("CALLINFO.BBS");
  lines.resize(30);
  const Read r = ReadWith(ReadCallInfoBbs, lines);
  EXPECT_EQ(r.door.node, 1);
  EXPECT_EQ(r.door.lockedBaudText, "");
  EXPECT_FALSE(r.door.errorCorrecting);
  for (int n : {31, 32, 33, 34, 35, 36}) {
    EXPECT_EQ(r.caller.keptLines.count(n), 0u) << n;
  }
  EXPECT_EQ(CallInfo(35, "0").door.node, 1);
  EXPECT_EQ(CallInfo(35, "-4").door.node, 1);
  EXPECT_EQ(CallInfo(35, "12").door.node, 12);
}

// With 28 lines the port line is missing and reads as empty, which is too short for its prefix and
// fails just as "CO" does.
TEST(ReadCallInfoBbs, ShortFileWithoutAPortIsARunTimeError) {
  std::vector<std::string> lines = FixtureLines("CALLINFO.BBS");
  lines.resize(28);
  EXPECT_EQ(FormatErrorCode(ReadCallInfoBbs, lines), 5);
}

// The node comes from the file's name, so the path is a parameter of its own. The sample that is
// read stays DORINFO1.DEF whatever path is passed.
Read DorInfo(int n, const std::string& text,
             const std::string& path = "C:\\RBBS\\DORINFO1.DEF") {
  return ReadWith(ReadDorInfoDef, SampleWith("DORINFO1.DEF", n, text), path);
}

TEST(ReadDorInfoDef, FillsEveryMappedField) {
  const Read r = ReadWith(ReadDorInfoDef, FixtureLines("DORINFO1.DEF"),
                          "C:\\RBBS\\DORINFO1.DEF");
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "6"},
      {"comPort", Num(r.door.comPort), "2"},
      {"localMode", Flag(r.door.localMode), "off"},
      {"baudText", r.door.baudText, "38400"},
      {"lockedBaudText", r.door.lockedBaudText, "38400"},
      {"userFirstName", r.caller.userFirstName, "JOHN"},
      {"userLastName", r.caller.userLastName, "PUBLIC"},
      {"userFullName", r.caller.userFullName, "JOHN PUBLIC"},
      {"city", r.caller.city, "SPRINGFIELD, IL"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"timeLimit", Num(r.door.timeLimit), "60"},
      {"node", Num(r.door.node), "1"},
      {"localScreen", Flag(r.door.localScreen), "on"},
      {"logonTime", r.caller.logonTime, "10:20"},
      {"logonMinute", Num(r.door.logonMinute), Num(10 * 60 + 20)},
      {"timesOn", Num(r.caller.timesOn), "1"},
      {"lastCallDate", r.caller.lastCallDate, "01-01-80"},
  });
  const std::map<int, KeptLine> kept = {
      {1, std::string("SPRINGFIELD BBS")},
      {2, std::string("SAM")},
      {3, std::string("SYSOP")},
      {4, std::string("COM2")},
      {5, std::string("38400 BAUD,N,8,1")},
      {6, std::string("0")},
      {10, std::string("1")},
      {13, std::string("-1")},
  };
  // Each kept line is text here, even those that look like numbers, so an integer -1 under key 13
  // would not match.
  EXPECT_EQ(r.caller.keptLines, kept);
}

TEST(ReadDorInfoDef, PortOutsideOneToFifteenIsLocal) {
  struct PortCase {
    const char* line4;
    int comPort;
    bool local;
  };
  // COM0 is local here but remote in CALLINFO.BBS, so the two readers cannot share one port rule.
  // LOCAL has no digits after its third character and ends as port 0.
  const PortCase cases[] = {
      {"COM1", 1, false}, {"COM15", 15, false}, {"COM0", 0, true},
      {"COM16", 0, true}, {"LOCAL", 0, true},
  };
  for (const PortCase& c : cases) {
    const Read r = DorInfo(4, c.line4);
    EXPECT_EQ(r.door.comPort, c.comPort) << c.line4;
    EXPECT_EQ(r.door.localMode, c.local) << c.line4;
    EXPECT_EQ(r.door.baudText, c.local ? "LOCAL" : "38400") << c.line4;
  }
  EXPECT_EQ(FormatErrorCode(ReadDorInfoDef, SampleWith("DORINFO1.DEF", 4, "C")),
            5);
}

// With no blank in the line there is no text before one, so a bare 38400 gives an empty speed, and
// the locked speed is empty with it.
TEST(ReadDorInfoDef, SpeedIsTheTextBeforeTheFirstBlank) {
  EXPECT_EQ(DorInfo(5, "2400 BAUD,N,8,1").door.baudText, "2400");
  EXPECT_EQ(DorInfo(5, "38400").door.baudText, "");
  EXPECT_EQ(DorInfo(5, "38400").door.lockedBaudText, "");
}

// The test is for 0 after trimming, not for 1, so a 2 leaves colour on.
TEST(ReadDorInfoDef, OnlyZeroInLineTenTurnsColourOff) {
  EXPECT_FALSE(DorInfo(10, " 0").door.colourAllowed);
  EXPECT_TRUE(DorInfo(10, "1").door.colourAllowed);
  EXPECT_TRUE(DorInfo(10, "2").door.colourAllowed);
}

// The directory plays no part. A 0, a letter or nothing where the digit should stand gives node 1.
TEST(ReadDorInfoDef, NodeIsTheDigitInTheFileName) {
  const std::pair<const char*, int> cases[] = {
      {"C:\\RBBS\\DORINFO3.DEF", 3}, {"DORINFO9.DEF", 9},
      {"/bbs/DORINFO.DEF", 1},       {"DORINFOA.DEF", 1},
      {"DORINFO0.DEF", 1},           {"DORINFO", 1},
  };
  for (const auto& [path, node] : cases) {
    EXPECT_EQ(DorInfo(1, "BBS", path).door.node, node) << path;
  }
}

Read SfDoors(int n, const std::string& text) {
  return ReadWith(ReadSfDoorsDat, SampleWith("SFDOORS.DAT", n, text));
}

TEST(ReadSfDoorsDat, FillsEveryMappedField) {
  const Read r = ReadWith(ReadSfDoorsDat, FixtureLines("SFDOORS.DAT"));
  ExpectFields({
      {"kind", Num(static_cast<int>(r.door.dropFileKind)), "7"},
      {"localScreen", Flag(r.door.localScreen), "on"},
      {"lastCallDate", r.caller.lastCallDate, "03-16-24"},
      {"logonTime", r.caller.logonTime, "9:30"},
      {"logonMinute", Num(r.door.logonMinute), Num(10 * 60 + 20)},
      {"timesOn", Num(r.caller.timesOn), "1"},
      {"userRecordNumber", Num(r.caller.userRecordNumber), "17"},
      {"userFullName", r.caller.userFullName, "JOHN Q PUBLIC"},
      {"userFirstName", r.caller.userFirstName, "JOHN"},
      {"baudText", r.door.baudText, "38400"},
      {"comPort", Num(r.door.comPort), "2"},
      {"timeLimit", Num(r.door.timeLimit), "60"},
      {"bbsDirectory", r.caller.bbsDirectory, "C:\\SF\\"},
      {"ansiTerminal", Flag(r.door.ansiTerminal), "on"},
      {"colourAllowed", Flag(r.door.colourAllowed), "on"},
      {"securityLevel", Num(r.caller.securityLevel), "110"},
      {"uploads", Num(r.caller.uploads), "12"},
      {"downloads", Num(r.caller.downloads), "345"},
      {"errorCorrecting", Flag(r.door.errorCorrecting), "on"},
      {"node", Num(r.door.node), "3"},
      {"homePhone", r.caller.homePhone, "217-555-0101"},
      {"city", r.caller.city, "SPRINGFIELD, IL"},
  });
}

TEST(ReadSfDoorsDat, KeepsLineSixteenInMinutesWithItsOddSeconds) {
  const Read r = ReadWith(ReadSfDoorsDat, FixtureLines("SFDOORS.DAT"));
  EXPECT_EQ(r.caller.keptLines.at(16), KeptLine(std::int32_t{90}));
  EXPECT_EQ(r.caller.keptLines.at(kSfDoorsLine16SecondsKey),
            KeptLine(std::int32_t{30}));
  // 3600 seconds divide evenly into 60 minutes, so no entry for seconds is made, not even one
  // holding 0.
  const Read even = SfDoors(16, "3600");
  EXPECT_EQ(even.caller.keptLines.at(16), KeptLine(std::int32_t{60}));
  EXPECT_EQ(even.caller.keptLines.count(kSfDoorsLine16SecondsKey), 0u);
  // Division truncates toward zero: -90 / 60 gives -1, where rounding down would give -2.
  EXPECT_EQ(SfDoors(16, "-90").caller.keptLines.at(16),
            KeptLine(std::int32_t{-1}));
}

// Hours are seconds / 3600 and minutes the rest / 60, unpadded: 3660 gives 1 and 60 / 60 = 1,
// hence 1:1. An empty line counts as 0.
TEST(ReadSfDoorsDat, LogonTimeFromSecondsHasNoLeadingZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"34200", "9:30"},  {"3660", "1:1"}, {"0", "0:0"},
      {"86399", "23:59"}, {"", "0:0"},
  };
  for (const auto& [seconds, logon] : cases) {
    const Read r = SfDoors(15, seconds);
    EXPECT_EQ(r.caller.logonTime, logon) << seconds;
    EXPECT_EQ(r.door.logonMinute, 10 * 60 + 20) << seconds;
  }
}

TEST(ReadSfDoorsDat, SpeedZeroIsLocalAndFlagsNeedTrue) {
  EXPECT_EQ(SfDoors(5, "0").door.baudText, "LOCAL");
  EXPECT_EQ(SfDoors(5, "CONNECT").door.baudText, "LOCAL");
  EXPECT_EQ(SfDoors(5, "14400").door.baudText, "14400");
  EXPECT_TRUE(SfDoors(10, "true").door.ansiTerminal);
  EXPECT_FALSE(SfDoors(10, "FALSE").door.colourAllowed);
  EXPECT_FALSE(SfDoors(21, "YES").door.errorCorrecting);
  EXPECT_EQ(SfDoors(6, "99").door.comPort, 99) << "no range test";
}

TEST(ReadSfDoorsDat, SpitfireLinesBeyondThirtyThreeAreKeptAsRead) {
  std::vector<std::string> lines = FixtureLines("SFDOORS.DAT");
  // The numbers in the texts match the line numbers only if the sample has exactly 33 lines. The
  // leading blank shows that these lines are not trimmed.
  for (int n = 34; n <= 39; ++n) lines.push_back(" extra " + std::to_string(n));
  const Read r = ReadWith(ReadSfDoorsDat, lines);
  EXPECT_EQ(r.caller.keptLines.at(33), KeptLine(std::string("FALSE")));
  EXPECT_EQ(r.caller.keptLines.at(39), KeptLine(std::string(" extra 39")));
  EXPECT_EQ(r.caller.keptLines.rbegin()->first, 39);
}

}  // namespace
}  // namespace dropfile
