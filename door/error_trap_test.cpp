// The error trap: the texts of the error numbers, the log line, the panel on
// the local console and the end of the process, run in a scratch directory so
// that the error log can be read back.
#include "door/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "door/door_core.h"
#include "platform/font8x8.h"
#include "testing/door_fixture.h"
#include "testing/scripted_call.h"

namespace door {
namespace {

using platform::MakeAttr;
using testing_fakes::DoorFixture;
using testing_fakes::ScriptedCall;

// The value of kErrorBanner in error_trap.cpp, repeated because that constant sits in an unnamed
// namespace there; change both together. 207 is 0xCF: foreground 15 in the low half, background 4
// with the blink bit in the high half.
constexpr std::uint8_t kBannerAttr = 207;

// Bit 0 is the leftmost column (0x80 >> 0), as in BigBanner. The cast keeps a character above 127
// from becoming a negative glyph number.
bool GlyphBit(char ch, int glyphRow, int bit) {
  return (platform::Glyph8x8(static_cast<unsigned char>(ch))[glyphRow] & (0x80 >> bit)) != 0;
}

// Checks every cell of the banner's block against the font: a set bit holds
// `fill` in `attr`, a cleared bit still holds `untouched`.
void ExpectBanner(const platform::VideoScreen& screen, const std::string& text, int row,
                  int col, platform::Cell fill, platform::Cell untouched) {
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < 8; ++y)
      for (int bit = 0; bit < 8; ++bit) {
        // Letters stand eight columns apart with no gap: in "ERROR!" at column 20 the "!" (i = 5)
        // covers columns 60 to 67.
        int cellCol = col + 8 * static_cast<int>(i) + bit;
        const platform::Cell& cell = screen.At(row + y, cellCol);
        EXPECT_EQ(cell, GlyphBit(text[i], y, bit) ? fill : untouched)
            << text[i] << " at " << row + y << "," << cellCol;
      }
}

TEST(ErrorTextTest, EveryNumberHasItsTextAndOthersAreUndefined) {
  // The last five rows are numbers without a text: beyond the table (99), below it (0), in its
  // gaps (8 and 56), and a known number with its sign turned (-53), which must not match 53.
  const std::pair<int, std::string> cases[] = {
      {1, "NEXT without FOR"},      {2, "Syntax Error"},         {3, "RETURN without GOSUB"},
      {4, "Out of DATA"},           {5, "Illegal Function Call"}, {6, "Overflow"},
      {7, "Out of Memory"},         {9, "Subscript out of range"}, {10, "Duplicate Definition"},
      {11, "Division by Zero"},     {13, "Type Mismatch"},       {14, "Out of String Space"},
      {24, "Device Timeout"},       {26, "FOR without NEXT"},    {29, "WHILE without WEND"},
      {30, "WEND without WHILE"},   {50, "FIELD overflow"},      {52, "Bad File Number"},
      {53, "File not found"},       {54, "Bad File Mode"},       {55, "File already OPEN"},
      {57, "Device I/O Error"},     {58, "File Already Exists"}, {61, "Disk Full"},
      {62, "Input Past End"},       {63, "Bad record number"},   {64, "Bad file name"},
      {68, "Device unavailable"},   {70, "Permission denied"},   {75, "Path/File access error"},
      {76, "Path not found"},       {99, "Undefined error"},     {0, "Undefined error"},
      {8, "Undefined error"},       {56, "Undefined error"},     {-53, "Undefined error"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ErrorText(code), text) << code;
}

TEST(FatalLogLineTest, NumbersAreWrittenInTheirPrintForm) {
  // The print form puts a space on each side of a number, so the fixed text around it yields two
  // spaces after "#" and before "in" and "ON", but one after "Line".
  EXPECT_EQ(FatalLogLine(30, 53, "12-22-2026", "14:00:02"),
            "Portcullis: ERROR #  53  in Line 30  ON 12-22-2026 AT 14:00:02");
  EXPECT_EQ(FatalLogLine(0, 7, "01-02-2027", "09:05:00"),
            "Portcullis: ERROR #  7  in Line 0  ON 01-02-2027 AT 09:05:00");
}

// GoogleTest builds a new fixture for each test, so `scratch` is in place before the body makes
// its DoorFixture.
class FatalErrorTest : public ::testing::Test {
 protected:
  ScriptedCall scratch;  // the current directory, where the log is written
};

TEST_F(FatalErrorTest, ShowsThePanelLogsTheLineAndEndsWithItsOwnCode) {
  DoorFixture f;
  // Drops whatever was sent before the failure, so that the last check of this test sees only what
  // the trap sends.
  f.TakeSent();
  // The 3 is written out rather than taken from kFatalExitCode, so that changing the code a BBS
  // sees fails here.
  EXPECT_EQ(f.RunToEnd([] { FatalError(30, 53); }), 3);
  const platform::VideoScreen& shown = f.console().shown;
  ExpectBanner(shown, "ERROR!", 8, 20, {'#', kBannerAttr}, {' ', MakeAttr(7, 0)});
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // Six letters of 8 x 8 cells from row 8, column 20: rows 8 to 15 and columns 20 to 67 (20 +
      // 48 - 1).
      bool inBlock = row >= 8 && row <= 15 && col >= 20 && col <= 67;
      if (!inBlock) {
        EXPECT_NE(shown.At(row, col).ch, '#') << row << "," << col;
      }
    }
  EXPECT_EQ(shown.RowText(20), std::string(19, ' ') + "File not found  Aborting.......");
  EXPECT_EQ(shown.At(20, 20).attr, MakeAttr(12, 0, true));
  // "File not found" has 14 characters and fills columns 20 to 33. The two blanks before
  // "Aborting" take 34 and 35, so column 36 is the first visible cell in the second colour.
  EXPECT_EQ(shown.At(20, 33).attr, MakeAttr(12, 0, true));
  EXPECT_EQ(shown.At(20, 36).attr, MakeAttr(15, 0));
  EXPECT_GE(f.console().bells, 1);
  // The time is read after the two-second pause, hence 14:00:02. Without a detail the line ends
  // there, with no error text in brackets.
  EXPECT_EQ(scratch.ReadFile("PCULLIS.ERR"),
            "Portcullis: ERROR #  53  in Line 30  ON 12-22-2026 AT 14:00:02\r\n");
  EXPECT_EQ(f.TakeSent(), "") << "the caller sees nothing of the failure";
}

TEST_F(FatalErrorTest, TheReaderCheckLocationsTurnTheDoorLocal) {
  // 10 and 70 are the two ends of the range, 35 lies inside it but is no multiple of ten, and 80
  // is a multiple of ten just past it.
  const std::pair<int, bool> cases[] = {{30, true}, {10, true},  {70, true}, {7, false},
                                        {0, false}, {35, false}, {80, false}};
  for (const auto& [location, local] : cases) {
    DoorFixture f;
    // Switched off first, so that finding it on afterwards can only be the trap's doing.
    f.state().localScreen = false;
    EXPECT_EQ(f.RunToEnd([location] { FatalError(location, 53); }), 3);
    EXPECT_EQ(f.state().localMode, local) << location;
    EXPECT_EQ(f.state().localScreen, local) << location;
    // The panel goes straight to the console either way.
    EXPECT_EQ(f.console().shown.RowText(20),
              std::string(19, ' ') + "File not found  Aborting.......")
        << location;
  }
}

TEST_F(FatalErrorTest, ALocalKeyEndsThePauseEarly) {
  DoorFixture f;
  f.console().Press(500, 'x');
  EXPECT_EQ(f.RunToEnd([] { FatalError(0, 61); }), 3);
  // The key comes 500 ms into the 2000 ms pause, so the log's time below is still 14:00:00.
  EXPECT_EQ(f.clock().Elapsed(), 500);
  EXPECT_EQ(scratch.ReadFile("PCULLIS.ERR"),
            "Portcullis: ERROR #  61  in Line 0  ON 12-22-2026 AT 14:00:00\r\n");
}

TEST_F(FatalErrorTest, TwoFailedRunsAddTwoLinesToTheLog) {
  scratch.WriteFile("PCULLIS.ERR", "an earlier line\r\n");
  for (int run = 0; run < 2; ++run) {
    // No such configuration file exists in the scratch directory, so DoorStart fails at
    // kConfigLocation, the 7 in both lines.
    EXPECT_EQ(scratch.Run("MISSING.CFG", [] { DoorStart(); }), 3);
    EXPECT_EQ(scratch.ConsoleRow(20), std::string(19, ' ') + "File not found  Aborting.......");
  }
  // The first run failed at 14:00:00 and paused 2 seconds, the second 2 more;
  // each line names the file after the time.
  EXPECT_EQ(scratch.ReadFile("PCULLIS.ERR"),
            "an earlier line\r\n"
            "Portcullis: ERROR #  53  in Line 7  ON 12-22-2026 AT 14:00:02 (File not found): "
            "MISSING.CFG\r\n"
            "Portcullis: ERROR #  53  in Line 7  ON 12-22-2026 AT 14:00:04 (File not found): "
            "MISSING.CFG\r\n");
}

// Whatever a program lets escape still ends in the trap's report and the
// one way out, never in an abort that loses everything.
TEST_F(FatalErrorTest, AStrayExceptionEndsInTheTrap) {
  struct Case {
    std::function<void()> fault;
    std::string log, console;
  };
  // None of these is a FileError or FormatError, the two kinds Trapped catches. A length_error and
  // a thrown int both end as 5, an overflow_error as 6, and the out_of_range from at() as 9.
  const Case cases[] = {
      {[] { throw std::length_error("basic_string::_M_create"); },
       "Portcullis: ERROR #  5  in Line 0  ON ", "Illegal Function Call  Aborting......."},
      {[] { throw 42; }, "Portcullis: ERROR #  5  in Line 0  ON ",
       "Illegal Function Call  Aborting......."},
      {[] { throw std::overflow_error("sum"); }, "Portcullis: ERROR #  6  in Line 0  ON ",
       "Overflow  Aborting......."},
      {[] { (void)std::string("abc").at(7); }, "Portcullis: ERROR #  9  in Line 0  ON ",
       "Subscript out of range  Aborting......."},
  };
  for (const Case& c : cases) {
    // A call of its own for each case, so that its log starts with that case's line.
    ScriptedCall call;
    // Starts at a value no case expects, so an exception that escaped Run could not pass for exit
    // code 3.
    int code = -1;
    EXPECT_NO_THROW(code = call.Run("DOOR.CFG LOCAL", [&c] {
      State().programTitle = "T";
      DoorStart();
      c.fault();
    }));
    EXPECT_EQ(code, 3) << c.log;
    // rfind with position 0 tests only the start of the log, which leaves the date and time after
    // "ON" unchecked.
    EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(c.log, 0), 0u) << call.ReadFile("PCULLIS.ERR");
    EXPECT_EQ(call.ConsoleRow(20), std::string(19, ' ') + c.console);
  }
}

// The console and the error log name a file as the sysop configured it,
// in its own letter case, though the door reads the names upper-cased: the
// configuration file of the command line, the drop file of its line 1. A
// path the door made itself is named as it is on this machine.
TEST(PathAsNamedTest, AFileIsNamedAsTheSysopConfiguredIt) {
  struct Case {
    std::string commandLine, dropFile, named;
  };
  const Case cases[] = {
      {"Cfg/Door.cfg", "", "Cfg/Door.cfg"},
      {"DOOR.CFG", "Srv/Bbs/node2/DOOR.SYS", "Srv/Bbs/node2/DOOR.SYS"},
      {"DOOR.CFG", "Node2\\door.sys", "Node2\\door.sys"},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    if (!c.dropFile.empty()) call.WriteFile("DOOR.CFG", testing_fakes::ConfigText(c.dropFile));
    EXPECT_EQ(call.Run(c.commandLine, [] {
      State().programTitle = "T";
      DoorStart();
    }),
              kFatalExitCode);
    const std::string log = call.ReadFile("PCULLIS.ERR");
    EXPECT_NE(log.find(" not found): " + c.named + "\r\n"), std::string::npos) << log;
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
      shown = shown || call.ConsoleRow(row).find(c.named) != std::string::npos;
    EXPECT_TRUE(shown) << c.named;
  }
}

TEST(PathAsNamedTest, APathTheDoorMadeIsNamedAsOnThisMachine) {
  ScriptedCall call;
  std::filesystem::create_directories(call.dir() / "srv" / "Bbs");
  call.WriteFile("srv/Bbs/Door.Sys", "x");
  ForgetSpellings();
  EXPECT_EQ(PathAsNamed("SRV\\BBS\\DOOR.SYS"), "srv/Bbs/Door.Sys");
  EXPECT_EQ(PathAsNamed("SRV\\BBS\\SFUSERS.DAT"), "srv/Bbs/SFUSERS.DAT");  // a missing file
  EXPECT_EQ(PathAsNamed(".\\SYSOP.PUB"), "./SYSOP.PUB");
  // Not a path of this machine: left as it is.
  EXPECT_EQ(PathAsNamed("NOWHERE\\NODE2\\DOOR.SYS"), "NOWHERE\\NODE2\\DOOR.SYS");
  EXPECT_EQ(PathAsNamed("no DOOR.SYS (choose BBS\\DOOR.SYS)"),
            "no DOOR.SYS (choose BBS\\DOOR.SYS)");
  NoteSpelling("Srv\\bbs\\door.sys");
  EXPECT_EQ(PathAsNamed("SRV\\BBS\\DOOR.SYS"), "Srv\\bbs\\door.sys");
  ForgetSpellings();
}

TEST(BigBannerTest, ClearedBitsLeaveTheCellsUntouched) {
  DoorFixture f;
  f.state().localScreen = false;  // the banner is written to the cells anyway
  // Differs from the banner in both character and colour, so a cleared bit painted as a blank
  // would show up.
  const platform::Cell background{'x', 0x12};
  for (int row = 1; row <= 25; ++row)
    f.door().console.PutText(row, 1, std::string(80, 'x'), background.attr);
  BigBanner("Hi", '*', 3, 5, 0x4F);
  const platform::VideoScreen& shown = f.console().shown;
  ExpectBanner(shown, "Hi", 3, 5, {'*', 0x4F}, background);
  // "Hi" covers rows 3 to 10 and columns 5 to 20; these three cells lie just above, below and to
  // the right of it.
  EXPECT_EQ(shown.At(2, 5), background);
  EXPECT_EQ(shown.At(11, 5), background);
  EXPECT_EQ(shown.At(3, 21), background);
}

TEST(BigBannerTest, AnEmptyFillCharacterDrawsFullBlocks) {
  DoorFixture f;
  BigBanner("E", '\0', 1, 1, 0x0E);
  // 219 is the full block BigBanner puts in place of a zero fill character.
  ExpectBanner(f.console().shown, "E", 1, 1, {219, 0x0E}, {' ', 0x07});
}

}  // namespace
}  // namespace door
