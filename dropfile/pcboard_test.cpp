// The PCBoard records byte by byte: what is read from each field, that every
// byte the door does not own goes back unchanged, the hang-up form of
// PCBOARD.SYS and the USERS.SYS layouts.
#include "dropfile/pcboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dropfile/getsys.h"
#include "dropfile/testdata/pcboard_images.h"

namespace dropfile {
namespace {

using testdata::Le16;
using testdata::Le16At;
using testdata::Padded;
using testdata::PcbSysImage;
using testdata::Put;
using testdata::UserRecordImage;
using testdata::UsersSysImage;

// The writers get the time as an argument, so the expected bytes can be constants: "10:20 " as the
// clock text and 45366 as the day number.
const platform::CivilTime kNow{
    .year = 2024, .month = 3, .day = 16, .hour = 10, .minute = 20, .second = 5};

// The state one read fills and the matching write takes back. A test changes the door or caller
// between the two and leaves the images alone, since the writers start from them.
struct Read {
  dropfile::DropFileState door;
  CallerRecord caller;
  PcboardImages images;
};

Read ReadSys(const std::string& bytes,
             DropFileKind kind = DropFileKind::PcboardSys) {
  Read r;
  // The kind has to be set before the read, because the reader takes the caller's full name only
  // for kind 1.
  r.door.dropFileKind = kind;
  ReadPcboardSysRecord(bytes, r.door, r.caller, r.images);
  // These two values go back into bytes 109-110 and 54-55. They match what the sample record
  // already holds there, so a write with nothing else changed leaves those bytes equal; other
  // values here would break the unchanged case of the normal-end test.
  r.door.minutesLeft = r.door.timeLimit;
  r.door.timeOnMinutes = 3;
  return r;
}

// The offsets at which `out` differs from `in`.
std::set<std::size_t> Changed(const std::string& in, const std::string& out) {
  std::set<std::size_t> changed;
  // The loop runs to the longer length, and an offset that only one string has counts as changed,
  // so a cut or grown record shows up too. The length checks come first to keep the indexing in
  // range.
  for (std::size_t i = 0; i < std::max(in.size(), out.size()); ++i) {
    if (i >= in.size() || i >= out.size() || in[i] != out[i]) changed.insert(i);
  }
  return changed;
}

// Asks for a subset, not equality, because an owned byte may be rewritten with the value it had.
// std::includes needs both ranges sorted, which a std::set gives.
bool Within(const std::set<std::size_t>& changed,
            const std::set<std::size_t>& owned) {
  return std::includes(owned.begin(), owned.end(), changed.begin(),
                       changed.end());
}

// The offsets from `from` up to but not including from + count: Range(80, 4) is 80 to 83.
std::set<std::size_t> Range(std::size_t from, std::size_t count) {
  std::set<std::size_t> offsets;
  for (std::size_t i = from; i < from + count; ++i) offsets.insert(i);
  return offsets;
}

// Runs the step and gives the code of the FormatError it throws, or 0 when it throws nothing. An
// exception of another type is not caught and fails the test.
int ErrorCode(const std::function<void()>& step) {
  try {
    step();
  } catch (const FormatError& e) {
    return e.code;
  }
  return 0;
}

TEST(PcboardSys, ReadsEveryFieldOfTheRecord) {
  const Read r = ReadSys(PcbSysImage());
  // The four flags are two characters each from offset 0, "-1" for on and " 0" for off; this
  // record starts "-1 0-1 0".
  EXPECT_TRUE(r.door.localScreen);
  EXPECT_FALSE(r.door.printerToggle);
  EXPECT_TRUE(r.door.pageBell);
  EXPECT_FALSE(r.door.callerAlarm);
  EXPECT_EQ(r.caller.sysopNextFlag, "");
  EXPECT_TRUE(r.door.errorCorrecting);
  EXPECT_TRUE(r.door.colourAllowed);
  EXPECT_EQ(r.door.lockedBaudText, "38400");
  EXPECT_EQ(r.door.baudText, "14400");
  EXPECT_EQ(r.caller.userRecordNumber, 17);
  EXPECT_EQ(r.caller.userFirstName, "JOHN") << "NULs read as blanks";
  // The same logon time is kept in two forms: as minutes since midnight, here 875, and as the text
  // "14:35".
  EXPECT_EQ(r.door.logonMinute, 14 * 60 + 35);
  EXPECT_EQ(r.caller.logonTime, "14:35");
  EXPECT_EQ(r.caller.userFullName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.door.timeLimit, 60);
  EXPECT_EQ(r.door.node, 3);
  EXPECT_EQ(r.door.comPort, 2);
}

// With a USERS.SYS door the name is left empty here, so that ReadUsersSysRecord can supply it.
TEST(PcboardSys, KindTwoTakesTheNameFromUsersSys) {
  EXPECT_EQ(ReadSys(PcbSysImage(), DropFileKind::UsersSys).caller.userFullName,
            "");
}

TEST(PcboardSys, ConnectSpeedIsUpperCasedAndLocalMeansLocal) {
  std::string image = PcbSysImage();
  // The connect speed takes five bytes at offset 18. Five NULs read as blanks and trim to an empty
  // text, which is how a record without a caller is recognised.
  Put(image, 18, "Local");
  EXPECT_EQ(ReadSys(image).door.baudText, "LOCAL");
  Put(image, 18, std::string(5, '\0'));
  EXPECT_EQ(ReadSys(image).door.baudText, "");
}

TEST(PcboardSys, ShortFileIsInputPastEndAndALongOneKeepsItsTail) {
  const std::string image = PcbSysImage();
  // One byte less than a record is already an error, the same as an empty file; no partial record
  // is accepted.
  EXPECT_EQ(ErrorCode([&] { ReadSys(image.substr(0, 127)); }), 62);
  EXPECT_EQ(ErrorCode([&] { ReadSys(""); }), 62);
  // The length is given because the text holds a NUL: without it the string would end after 13
  // characters and the test would not show that binary bytes in the tail survive. Both forms of
  // the written file must carry the tail on from offset 128.
  const std::string tail("NEWER PCBOARD\0\x01", 15);
  const Read r = ReadSys(image + tail);
  EXPECT_EQ(r.images.pcbSysTail, tail);
  EXPECT_EQ(WritePcboardSys(r.images, r.door, r.caller).substr(128), tail);
  EXPECT_EQ(WritePcboardSysHangUp(r.images, r.door, r.caller).substr(128),
            tail);
}

TEST(PcboardSys, NormalEndChangesOnlyTheDoorsFields) {
  const std::string image = PcbSysImage();
  Read r = ReadSys(image);
  // Even with no value changed, kind 1 turns "  AB" in field 80 into "AB  ", and that move alters
  // all four of its bytes.
  EXPECT_EQ(Changed(image, WritePcboardSys(r.images, r.door, r.caller)),
            Range(80, 4))
      << "unchanged: only field 80 is re-justified";
  r.door.localScreen = false;
  r.door.callerAlarm = true;
  r.caller.sysopNextFlag = "N";
  r.door.timeOnMinutes = 0x1234;
  r.door.minutesLeft = -2;
  const std::string out = WritePcboardSys(r.images, r.door, r.caller);
  // Each new value differs from the old one in every byte of its field, so the offsets can be
  // compared for equality. That proves two things at once: each changed field was written, and no
  // other byte was touched.
  std::set<std::size_t> owned = {0, 1, 6, 7, 8, 54, 55, 109, 110};
  for (std::size_t i : Range(80, 4)) owned.insert(i);
  EXPECT_EQ(Changed(image, out), owned);
  EXPECT_EQ(out.substr(0, 9), " 0 0-1-1N");
  // Two different bytes in the value would show a swapped byte order, and -2 shows that negative
  // minutes are stored in two's complement as 0xFFFE.
  EXPECT_EQ(Le16At(out, 54), 0x1234);
  EXPECT_EQ(Le16At(out, 109), 0xFFFE);
  EXPECT_EQ(out.substr(80, 4), "AB  ");
}

TEST(PcboardSys, GraphicsByteIsWrittenAsYOrN) {
  // Only a capital Y at offset 11 counts as yes. Anything else, a small y or a NUL included, goes
  // back as N, so this byte can change even when the door changed nothing.
  const std::pair<char, char> cases[] = {
      {'Y', 'Y'}, {'N', 'N'}, {'y', 'N'}, {'\0', 'N'}, {'G', 'N'}};
  for (const auto& [read, written] : cases) {
    std::string image = PcbSysImage();
    image[11] = read;
    const Read r = ReadSys(image);
    EXPECT_EQ(WritePcboardSys(r.images, r.door, r.caller)[11], written) << read;
  }
}

// Field 80 is moved to the left only for kind 1; the writer looks at the door's drop file kind,
// and for kind 2 the bytes stay as read.
TEST(PcboardSys, FieldEightyIsLeftAsItWasForUsersSys) {
  const Read r = ReadSys(PcbSysImage(), DropFileKind::UsersSys);
  Read written = r;
  written.door.dropFileKind = DropFileKind::UsersSys;
  EXPECT_EQ(WritePcboardSys(r.images, written.door, r.caller).substr(80, 4),
            "  AB");
}

TEST(PcboardSys, HangUpFormKeepsOnlyTheFlags) {
  Read r = ReadSys(PcbSysImage());
  r.caller.sysopNextFlag = "X";
  // The printer flag was off in the record as read, so "-1" in its place shows that the flags come
  // from the door's state and not from the kept image.
  r.door.printerToggle = true;
  const std::string out = WritePcboardSysHangUp(r.images, r.door, r.caller);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(out.substr(0, 9), "-1-1-1 0X");
  // Eight flag characters and the sysop flag fill 9 bytes, and 119 blanks complete the 128. The
  // name, speeds and times of the call are gone.
  EXPECT_EQ(out.substr(9), std::string(119, ' '));
}

// A NUL sysop flag reads as none; the normal form leaves the byte alone, the
// new record of the hang-up form has a blank there.
TEST(PcboardSys, AnUnsetSysopFlagIsABlankInTheHangUpForm) {
  std::string image = PcbSysImage();
  image[8] = '\0';
  const Read r = ReadSys(image);
  EXPECT_EQ(r.caller.sysopNextFlag, "");
  EXPECT_EQ(WritePcboardSys(r.images, r.door, r.caller)[8], '\0');
  EXPECT_EQ(WritePcboardSysHangUp(r.images, r.door, r.caller)[8], ' ');
}

std::vector<std::string> PcboardDat(const std::string& line78) {
  std::vector<std::string> lines(78, "x");
  lines[28] = " C:\\PCB\\MAIN\\USERS ";
  lines[29] = "C:\\PCB\\MAIN\\CALLER";
  lines[77] = line78;
  return lines;
}

TEST(PcboardDat, GivesThePathsAndMaySetTheSysopFlag) {
  struct FlagCase {
    const char* line78;
    const char* before;
    const char* after;
  };
  const FlagCase cases[] = {
      {"-1", "", "X"}, {"-1", " ", "X"},  {"-1", "N", "N"},
      {"0", "", ""},   {"-1.2", "", "X"}, {"1", "", ""},
  };
  for (const FlagCase& c : cases) {
    CallerRecord caller;
    caller.sysopNextFlag = c.before;
    PcboardImages images;
    ReadPcboardDat(PcboardDat(c.line78), caller, images);
    EXPECT_EQ(caller.sysopNextFlag, c.after) << c.line78 << "/" << c.before;
    EXPECT_EQ(images.usersFilePath, "C:\\PCB\\MAIN\\USERS");
    EXPECT_EQ(images.callerLogBase, "C:\\PCB\\MAIN\\CALLER");
  }
}

TEST(PcboardDat, FewerThanSeventyEightLinesIsInputPastEnd) {
  CallerRecord caller;
  PcboardImages images;
  std::vector<std::string> lines = PcboardDat("-1");
  lines.pop_back();
  EXPECT_EQ(ErrorCode([&] { ReadPcboardDat(lines, caller, images); }), 62);
}

TEST(PcboardDat, PathFromTheEnvironmentOrBesideTheDropFile) {
  dropfile::DropFileState door;
  door.dropFileKind = DropFileKind::PcboardSys;
  door.dropFilePath = "C:\\PCB\\NODE1\\PCBOARD.SYS";
  EXPECT_EQ(PcboardDatPath(door, ""), "C:\\PCB\\NODE1\\PCBOARD.DAT");
  // The environment value is used whole as the file's path, whatever its name, and the drop file's
  // directory then plays no part.
  EXPECT_EQ(PcboardDatPath(door, "D:\\PCB.DAT"), "D:\\PCB.DAT");
  door.dropFileKind = DropFileKind::UsersSys;
  door.dropFilePath = "C:\\PCB\\USERS.SYS";
  EXPECT_EQ(PcboardDatPath(door, ""), "C:\\PCB\\PCBOARD.DAT");
  EXPECT_EQ(PcboardSysBeside(door.dropFilePath), "C:\\PCB\\PCBOARD.SYS");
}

// Reads the sample user record into a fresh state. The door part stays at its defaults, since this
// reader takes the kind as an argument.
Read ReadUser(DropFileKind kind = DropFileKind::PcboardSys) {
  Read r;
  ReadPcbUserRecord(UserRecordImage(), kind, r.caller, r.images);
  return r;
}

TEST(PcbUserRecord, ReadsTheCallersFields) {
  const Read r = ReadUser();
  EXPECT_EQ(r.caller.city, "SPRINGFIELD, IL");
  EXPECT_EQ(r.caller.dataPhone, "217-555-0199");
  EXPECT_EQ(r.caller.homePhone, "217-555-0101");
  // The two dates end up in different forms: the last call is turned from the record's YYMMDD into
  // MM-DD-YY, while the last scan and the expiration keep YYMMDD. The writer has to turn the first
  // one back.
  EXPECT_EQ(r.caller.lastCallDate, "03-15-24");
  EXPECT_EQ(r.caller.expertMode, "Y");
  EXPECT_EQ(r.caller.protocol, "Z");
  EXPECT_EQ(r.caller.lastScanDate, "240201");
  EXPECT_EQ(r.caller.securityLevel, 110);
  EXPECT_EQ(r.caller.timesOn, 42);
  EXPECT_EQ(r.caller.pageLength, 23);
  EXPECT_EQ(r.caller.uploads, 12);
  EXPECT_EQ(r.caller.downloads, 345);
  EXPECT_EQ(r.caller.comment, Padded("NICE CALLER", 30, ' ')) << "untrimmed";
  EXPECT_EQ(r.caller.expirationDate, "251231");
}

// For kind 2 the other fields must stay untouched here, or the user file would compete with the
// values USERS.SYS gives.
TEST(PcbUserRecord, KindTwoTakesOnlyTheDates) {
  const Read r = ReadUser(DropFileKind::UsersSys);
  EXPECT_EQ(r.caller.city, "");
  EXPECT_EQ(r.caller.securityLevel, 0);
  EXPECT_EQ(r.caller.lastCallDate, "03-15-24");
  EXPECT_EQ(r.caller.lastScanDate, "240201");
  EXPECT_EQ(r.caller.expirationDate, "251231");
}

TEST(PcbUserRecord, UnchangedRecordIsWrittenBackByteForByte) {
  const Read r = ReadUser();
  // The writer lays every caller value over the kept record, so this holds only if each field's
  // reading and writing are exact opposites, padding and date order included.
  EXPECT_EQ(WritePcbUserRecord(r.images, r.caller), UserRecordImage());
  Read shortRecord;
  EXPECT_EQ(ErrorCode([&] {
              ReadPcbUserRecord(UserRecordImage().substr(0, 399),
                                DropFileKind::PcboardSys, shortRecord.caller,
                                shortRecord.images);
            }),
            62);
}

TEST(PcbUserRecord, ChangedFieldsArePaddedAndNumbersCut) {
  Read r = ReadUser();
  // The city has 24 bytes and the text is cut there without an error. The numbers overflow in two
  // ways: the one-byte security level is held at 255, while the two-byte upload count keeps its
  // low 16 bits, 70000 - 65536 = 4464.
  r.caller.city = "A VERY LONG CITY NAME THAT DOES NOT FIT";
  r.caller.lastCallDate = "12-31-99";
  r.caller.securityLevel = 300;
  r.caller.uploads = 70000;
  r.caller.expirationDate = "260630";
  const std::string out = WritePcbUserRecord(r.images, r.caller);
  std::set<std::size_t> owned = Range(25, 24);
  for (std::size_t i : Range(87, 6)) owned.insert(i);
  owned.insert(107);
  owned.insert(111);
  owned.insert(112);
  for (std::size_t i : Range(185, 6)) owned.insert(i);
  // A subset is checked here because some bytes keep their value: the old expiration 251231 and
  // the new 260630 both begin with 2.
  EXPECT_TRUE(Within(Changed(UserRecordImage(), out), owned));
  EXPECT_EQ(out.substr(25, 24), "A VERY LONG CITY NAME TH");
  EXPECT_EQ(out.substr(87, 6), "991231");
  EXPECT_EQ(static_cast<unsigned char>(out[107]), 255) << "held at 255";
  EXPECT_EQ(Le16At(out, 111), 70000 - 65536);
  EXPECT_EQ(out.substr(185, 6), "260630");
}

// The one-byte fields hold 0 to 255: a value outside is held at the nearer
// end, never wrapped (-1 would be 255, a sysop's level).
TEST(PcbUserRecord, OneByteFieldsAreHeldToTheirRange) {
  const std::pair<int, int> cases[] = {
      {-1, 0},    {256, 255}, {0, 0},     {255, 255},
      {300, 255}, {-300, 0},  {110, 110}, {70000, 255},
  };
  for (const auto& [value, written] : cases) {
    Read r = ReadUser();
    r.caller.securityLevel = value;
    // The value is brought into the 16-bit range before the cast, so the cast cannot wrap it:
    // 70000 goes in as 32767, which is still above 255 and is written as 255.
    r.caller.pageLength =
        static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    const std::string out = WritePcbUserRecord(r.images, r.caller);
    EXPECT_EQ(static_cast<unsigned char>(out[107]), written)
        << "level " << value;
    EXPECT_EQ(static_cast<unsigned char>(out[110]), written)
        << "page " << value;
  }
}

Read ReadUsers(const std::string& bytes) {
  Read r;
  ReadUsersSysRecord(bytes, r.caller, r.images);
  // Set after the read, because the USERS.SYS reader leaves the expiration empty when a user file
  // supplies it. The writer turns this date into day number 46021.
  r.caller.expirationDate = "251231";
  return r;
}

TEST(UsersSys, ReadsTheCallerFromTheShortLayout) {
  const Read r = ReadUsers(UsersSysImage(1450));
  EXPECT_EQ(r.images.usersSysVersion, 1450);
  // The 40-byte header and the 218-byte user record together make 258.
  EXPECT_EQ(r.images.usersSysRecord.size(), 258u);
  EXPECT_EQ(r.caller.userFullName, "JOHN Q PUBLIC");
  EXPECT_EQ(r.caller.city, "SPRINGFIELD, IL");
  EXPECT_EQ(r.caller.dataPhone, "217-555-0199");
  EXPECT_EQ(r.caller.homePhone, "217-555-0101");
  EXPECT_EQ(r.caller.expertMode, "Y");
  EXPECT_EQ(r.caller.protocol, "Z");
  EXPECT_EQ(r.caller.securityLevel, 110);
  EXPECT_EQ(r.caller.timesOn, 42);
  EXPECT_EQ(r.caller.pageLength, 23);
  EXPECT_EQ(r.caller.uploads, 12);
  EXPECT_EQ(r.caller.downloads, 345);
  // The comment comes without its padding here, unlike the one from the 400-byte user record,
  // which keeps all 30 characters.
  EXPECT_EQ(r.caller.comment, "NICE CALLER");
  EXPECT_EQ(r.images.elapsedMinutes, 15);
  EXPECT_EQ(r.caller.alias, "");
}

TEST(UsersSys, VersionFifteenHundredAddsTheAlias) {
  // The longer record alone does not give an alias: with '1' it is taken, with '0' it stays empty
  // although the version is the same.
  EXPECT_EQ(ReadUsers(UsersSysImage(1500, '1')).caller.alias, "JQP");
  EXPECT_EQ(ReadUsers(UsersSysImage(1500, '0')).caller.alias, "");
  EXPECT_EQ(ReadUsers(UsersSysImage(1500)).images.usersSysRecord.size(), 285u);
  std::string expert = UsersSysImage(1450);
  // A nonzero byte is not enough for expert mode: 2 at offset 140 reads as "N".
  expert[140] = 2;
  EXPECT_EQ(ReadUsers(expert).caller.expertMode, "N");
}

TEST(UsersSys, AFileShorterThanItsHeaderIsInputPastEnd) {
  EXPECT_EQ(ErrorCode([] { ReadUsers(UsersSysImage(1450).substr(0, 39)); }),
            62);
  EXPECT_EQ(ErrorCode([] { ReadUsers(""); }), 62);
  // A header alone is accepted, with every field after it read as empty; one byte less is the
  // error.
  EXPECT_EQ(ErrorCode([] { ReadUsers(UsersSysImage(1450).substr(0, 40)); }), 0);
}

// Synchronet says version 1530 but writes the 218-byte record of the older
// layout (258 bytes in all); other BBSes may stop sooner. What is there is
// read, the rest is empty, and nothing is written past the BBS's last byte.
TEST(UsersSys, ARecordShorterThanItsVersionIsReadAsFarAsItGoes) {
  struct ShortCase {
    int version;
    std::size_t length;
    const char* comment;
    int elapsed;
    const char* alias;
  };
  // Each length cuts the record at a telling place. At 270 bytes, 11 of the alias's 26 are there
  // and still give "JQP". At 200 the elapsed minutes at 220 are missing; at 221 only half of that
  // number is there, and it counts as 0 instead of being read from one byte. At 160 the comment is
  // down to two characters.
  const ShortCase cases[] = {
      {1530, 258, "NICE CALLER", 15, ""}, {1500, 270, "NICE CALLER", 15, "JQP"},
      {1450, 200, "NICE CALLER", 0, ""},  {1530, 221, "NICE CALLER", 0, ""},
      {1530, 160, "NI", 0, ""},
  };
  for (const ShortCase& c : cases) {
    const std::string image = UsersSysImage(c.version).substr(0, c.length);
    Read r = ReadUsers(image);
    EXPECT_EQ(r.images.usersSysRecord.size(), c.length) << c.length;
    EXPECT_EQ(r.caller.userFullName, "JOHN Q PUBLIC") << c.length;
    EXPECT_EQ(r.caller.securityLevel, 110) << c.length;
    EXPECT_EQ(r.caller.comment, c.comment) << c.length;
    EXPECT_EQ(r.images.elapsedMinutes, c.elapsed) << c.length;
    EXPECT_EQ(r.caller.alias, c.alias) << c.length;
    // A hang-up and a new alias make the writer reach for the most fields, some of them beyond the
    // end of the shorter records. Those must be dropped without making the output longer.
    r.door.hangUpOnExit = true;
    r.door.timeOnMinutes = 20;
    r.caller.alias = "NEW";
    r.caller.securityLevel = 120;
    const std::string out = WriteUsersSys(r.images, r.door, r.caller, kNow);
    ASSERT_EQ(out.size(), c.length) << "only the bytes the BBS wrote";
    std::set<std::size_t> owned = {39, 132, 133, 145, 146};
    for (std::size_t i : Range(134, 6)) owned.insert(i);
    for (std::size_t i : Range(220, 4)) owned.insert(i);
    for (std::size_t i : Range(259, 26)) owned.insert(i);
    EXPECT_TRUE(Within(Changed(image, out), owned)) << c.length;
    EXPECT_EQ(Le16At(out, 145), 120) << c.length;
  }
}

TEST(UsersSys, NormalEndWritesOnlyTheDoorsFields) {
  const std::string image = UsersSysImage(1500) + "TPA RECORDS";
  Read r = ReadUsers(image);
  r.door.sysopTimeAdjust = 2;
  r.door.purchaseTimeAdjust = -30;
  r.door.timeOnMinutes = 20;
  const std::string out = WriteUsersSys(r.images, r.door, r.caller, kNow);
  // Offsets 132 and 133, the day number of the call, are left out on purpose: only a hang-up
  // writes them.
  std::set<std::size_t> owned = {39, 220, 221, 222, 223};
  for (std::size_t i : Range(134, 6)) owned.insert(i);
  EXPECT_TRUE(Within(Changed(image, out), owned));
  EXPECT_EQ(out[39], 1);
  EXPECT_EQ(out.substr(134, 6), "10:20 ");
  // At a normal end the 20 minutes of this call are not added; only the two adjustments join the
  // 15 minutes used before. The result, -13, is stored in 16 bits and needs the signed cast to
  // compare.
  EXPECT_EQ(static_cast<std::int16_t>(Le16At(out, 220)), 2 + 15 - 30);
  EXPECT_EQ(Le16At(out, 222), 46021) << "31 December 2025";
  EXPECT_EQ(out.substr(285), "TPA RECORDS");
}

// Synchronet's USERS.SYS without a PCBOARD.DAT: the door does not know the
// caller's expiry, so the BBS's day number stays unless a purchase moved it.
TEST(UsersSys, WithoutPcboardDatOnlyAMovedExpiryIsWritten) {
  const std::string image = UsersSysImage(1450);
  Read r = ReadUsers(image);
  // Set after the read, so in this test the flag affects only the writer.
  r.images.withoutPcboardDat = true;
  r.caller.expirationDate = "240316";  // an item without days: today
  // The date in the caller would be day 45366, yet 46000 from the record stays, because no expiry
  // was granted.
  EXPECT_EQ(Le16At(WriteUsersSys(r.images, r.door, r.caller, kNow), 222), 46000);
  // With an expiry granted the writer replaces the record's number: 16 April 2024 is 45291 + 90 +
  // 16 = 45397.
  r.door.expiryGranted = 45397;  // the day serial of 16 April 2024
  r.caller.expirationDate = "240416";
  EXPECT_EQ(Le16At(WriteUsersSys(r.images, r.door, r.caller, kNow), 222),
            PcbDayNumber(2024, 4, 16));
}

TEST(UsersSys, WithoutPcboardDatTheExpiryIsUsersSysOwn) {
  std::string image = UsersSysImage(1450);
  PcboardImages images;
  // The flag has to be set before the read, since it decides whether the reader takes the
  // expiration from USERS.SYS. Below, with the flag off, the same bytes leave it empty.
  images.withoutPcboardDat = true;
  CallerRecord caller;
  ReadUsersSysRecord(image, caller, images);
  EXPECT_EQ(caller.expirationDate, "251210") << "day number 46000: 46021 is 31 December";
  // The way back gives the same number, 45656 + 334 + 10 = 46000, so an expiry that is read and
  // written again does not drift.
  EXPECT_EQ(PcbDayNumberOf(caller.expirationDate, 2026), 46000);
  PcboardImages withUserFile;
  CallerRecord fromUserFile;
  ReadUsersSysRecord(image, fromUserFile, withUserFile);
  EXPECT_EQ(fromUserFile.expirationDate, "") << "the user file's, read elsewhere";
}

TEST(PcbDayNumbers, ADayNumberGoesBackToItsDate) {
  struct DayCase {
    std::uint16_t number;
    const char* date;
  };
  // 31 December 2027 is 46751 and 1 January 2028 is 46753, so no date has 46752. The lookup then
  // tries the next number and finds 280101.
  for (DayCase c : {DayCase{0, "000000"}, DayCase{PcbDayNumber(2027, 12, 23), "271223"},
                    DayCase{PcbDayNumber(2024, 4, 16), "240416"},
                    DayCase{PcbDayNumber(2025, 12, 31), "251231"},
                    // 1 January 2028 as a count one day lower in a leap
                    // year's first months has it: the number after 31 December.
                    DayCase{static_cast<std::uint16_t>(PcbDayNumber(2027, 12, 31) + 1), "280101"},
                    DayCase{65535, "000000"}}) {
    EXPECT_EQ(YymmddOfPcbDayNumber(c.number), c.date) << c.number;
  }
}

TEST(UsersSys, HangUpAddsTheMinutesUsedAndTodaysDayNumber) {
  Read r = ReadUsers(UsersSysImage(1450));
  r.door.hangUpOnExit = true;
  r.door.timeOnMinutes = 20;
  const std::string out = WriteUsersSys(r.images, r.door, r.caller, kNow);
  // The year 2024 gives 45291, the months before March 59 and the day 16.
  EXPECT_EQ(Le16At(out, 132), 45366) << "16 March 2024";
  // Unlike a normal end, a hang-up adds the minutes of this call to those used before the door, 35
  // in all.
  EXPECT_EQ(Le16At(out, 220), 15 + 20);
  EXPECT_EQ(out.size(), 258u);
}

TEST(UsersSys, TheCallersValuesGoBackInTheirWidths) {
  Read r = ReadUsers(UsersSysImage(1500));
  r.caller.securityLevel = 70000;
  r.caller.pageLength = 300;
  r.caller.protocol = "X";
  r.caller.alias = "NEW";
  const std::string out = WriteUsersSys(r.images, r.door, r.caller, kNow);
  // The security level has two bytes in USERS.SYS and keeps its low 16 bits, 4464, whereas the
  // user file's single byte is held at 255. The page length is one byte here as well and follows
  // the holding rule.
  EXPECT_EQ(Le16At(out, 145), 70000 - 65536);
  EXPECT_EQ(static_cast<unsigned char>(out[149]), 255) << "held at 255";
  EXPECT_EQ(out[141], 'X');
  // The alias fills its 26 bytes with blanks, so nothing of a longer old alias can remain behind
  // the new one.
  EXPECT_EQ(out.substr(259, 26), "NEW" + std::string(23, ' '));
}

}  // namespace
}  // namespace dropfile
