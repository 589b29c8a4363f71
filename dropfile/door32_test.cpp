// DOOR32.SYS as a table of files, among them the forms Linux BBSes write
// (stdio doors with handle -1 or 0, socket doors with a descriptor, bare LF
// and CR LF), the ways a file may be loosely written, and the files the door
// cannot use.
#include "dropfile/door32.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_lines.h"

namespace dropfile {
namespace {

using Type = Door32CommType;

// One row is a whole file as text and the record it must read to. The text carries its own line
// ends, so a row tests the cutting into lines together with the reading of them.
struct GoodCase {
  const char *name;
  std::string file;
  // A field a row leaves out would be expected at its default in Door32Info, such as -1 for the
  // handle, so each row spells out all eleven.
  Door32Info info;
};

// clang-format off
const GoodCase kGoodCases[] = {
    {"Synchronet, native stdio door (bare LF)",
     "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.20a\n1\n"
     "Jane Roe\nJayro\n90\n59\n1\n2\n",
     {.commType = Type::kLocal, .handle = -1, .baudRate = 38400,
      .bbsName = "Synchronet BBS for Linux  Version 3.20a", .userRecord = 1,
      .realName = "Jane Roe", .alias = "Jayro", .securityLevel = 90,
      .minutesLeft = 59, .emulation = 1, .node = 2}},
    {"Synchronet, socket door (bare LF)",
     "2\n7\n38400\nSynchronet BBS for Linux  Version 3.20a\n12\n"
     "Ann Lee\nannie\n50\n30\n0\n1\n",
     {.commType = Type::kTelnet, .handle = 7, .baudRate = 38400,
      .bbsName = "Synchronet BBS for Linux  Version 3.20a", .userRecord = 12,
      .realName = "Ann Lee", .alias = "annie", .securityLevel = 50,
      .minutesLeft = 30, .emulation = 0, .node = 1}},
    {"ENiGMA, telnet with no socket (CR LF)",
     "2\r\n-1\r\n115200\r\nNowhere BBS\r\n3\r\nSam Hill\r\nsamh\r\n"
     "10\r\n546\r\n1\r\n4\r\n",
     {.commType = Type::kTelnet, .handle = -1, .baudRate = 115200,
      .bbsName = "Nowhere BBS", .userRecord = 3, .realName = "Sam Hill",
      .alias = "samh", .securityLevel = 10, .minutesLeft = 546,
      .emulation = 1, .node = 4}},
    {"ENiGMA, local stdio door (CR LF)",
     "0\r\n0\r\n115200\r\nNowhere BBS\r\n3\r\nSam Hill\r\nsamh\r\n"
     "10\r\n546\r\n1\r\n4\r\n",
     {.commType = Type::kLocal, .handle = 0, .baudRate = 115200,
      .bbsName = "Nowhere BBS", .userRecord = 3, .realName = "Sam Hill",
      .alias = "samh", .securityLevel = 10, .minutesLeft = 546,
      .emulation = 1, .node = 4}},
    {"Mystic on Linux, caller on stdio (handle 0)",
     "2\n0\n38400\nMystic 1.10\n5\nOla Berg\nola\n255\n120\n1\n1\n",
     {.commType = Type::kTelnet, .handle = 0, .baudRate = 38400,
      .bbsName = "Mystic 1.10", .userRecord = 5, .realName = "Ola Berg",
      .alias = "ola", .securityLevel = 255, .minutesLeft = 120,
      .emulation = 1, .node = 1}},
    {"an empty twelfth line after the node, serial",
     "1\r\n1564\r\n115200\r\nEleBBS/W32 v20130208.d\r\n1\r\nKim Park\r\n"
     "kp\r\n500\r\n348\r\n2\r\n1\r\n\r\n",
     {.commType = Type::kSerial, .handle = 1564, .baudRate = 115200,
      .bbsName = "EleBBS/W32 v20130208.d", .userRecord = 1,
      .realName = "Kim Park", .alias = "kp", .securityLevel = 500,
      .minutesLeft = 348, .emulation = 2, .node = 1}},
    {"no line end after the node",
     "2\n5\n0\nBBS\n1\nA B\nab\n10\n20\n4\n9",
     {.commType = Type::kTelnet, .handle = 5, .baudRate = 0, .bbsName = "BBS",
      .userRecord = 1, .realName = "A B", .alias = "ab", .securityLevel = 10,
      .minutesLeft = 20, .emulation = 4, .node = 9}},
    {"blanks around every line",
     " 2 \n\t6\t\n 9600  \n  Some BBS 1.0  \n 1 \n  Al  Bo \n al \n"
     " 20 \n 30 \n 3 \n 2 \r\n",
     {.commType = Type::kTelnet, .handle = 6, .baudRate = 9600,
      .bbsName = "Some BBS 1.0", .userRecord = 1, .realName = "Al  Bo",
      .alias = "al", .securityLevel = 20, .minutesLeft = 30, .emulation = 3,
      .node = 2}},
    {"numbers by the number rule, a signed handle",
     "+2\n+8\n57600 BPS\n\n1e1\n\n\n\n12.5\nANSI\n3 \n",
     {.commType = Type::kTelnet, .handle = 8, .baudRate = 57600,
      .bbsName = "", .userRecord = 10, .realName = "", .alias = "",
      .securityLevel = 0, .minutesLeft = 12, .emulation = 0, .node = 3}},
};
// clang-format on

TEST(ReadDoor32Sys, ReadsTheFilesBbsesWrite) {
  // The rows run in table order, and the trace adds the row's name to any failure inside the loop
  // body.
  for (const GoodCase &c : kGoodCases) {
    SCOPED_TRACE(c.name);
    const Door32Read read = ReadDoor32Sys(platform::SplitLines(c.file));
    // An ASSERT leaves the whole test, so a refused file stops the rows after it too. The record
    // means nothing unless ok is set, and the reader's own reason is printed instead.
    ASSERT_TRUE(read.ok) << read.error;
    const Door32Info &got = read.info;
    const Door32Info &want = c.info;
    EXPECT_EQ(got.commType, want.commType) << "line 1";
    // Handles -1 and 0 must both come through as written, with type 0 and type 2 alike. The reader
    // of the lines does not judge them; "+8" shows that a sign is accepted and gives 8.
    EXPECT_EQ(got.handle, want.handle) << "line 2";
    EXPECT_EQ(got.baudRate, want.baudRate) << "line 3";
    EXPECT_EQ(got.bbsName, want.bbsName) << "line 4";
    EXPECT_EQ(got.userRecord, want.userRecord) << "line 5";
    // Trimming touches the ends alone: "  Al  Bo " must give "Al  Bo" with both inner blanks kept.
    EXPECT_EQ(got.realName, want.realName) << "line 6";
    EXPECT_EQ(got.alias, want.alias) << "line 7";
    EXPECT_EQ(got.securityLevel, want.securityLevel) << "line 8";
    EXPECT_EQ(got.minutesLeft, want.minutesLeft) << "line 9";
    // The number itself is compared, not Ansi(), so that 2, 3 and 4 are not mistaken for 1.
    EXPECT_EQ(got.emulation, want.emulation) << "line 10";
    // The node is the line most exposed to how the file ends: the rows give it no line end, a
    // blank before CR LF, and an empty twelfth line after it.
    EXPECT_EQ(got.node, want.node) << "line 11";
  }
}

TEST(ReadDoor32Sys, EveryEmulationButAsciiIsAnsi) {
  const struct {
    const char *line10;
    bool ansi;
  } cases[] = {{"0", false}, {"1", true}, {"2", true},
               {"3", true},  {"4", true}, {"", false}};
  for (const auto &c : cases) {
    // Nine fixed lines come before the emulation and the node follows it, which makes eleven even
    // when line10 is empty. The first literal is made a std::string because two bare literals
    // cannot be joined with +.
    const std::string file =
        std::string("0\n-1\n0\nB\n1\nR\nA\n1\n1\n") + c.line10 + "\n1\n";
    const Door32Read read = ReadDoor32Sys(platform::SplitLines(file));
    ASSERT_TRUE(read.ok) << read.error;
    // The quotes keep the empty row visible in the message.
    EXPECT_EQ(read.info.Ansi(), c.ansi) << "emulation \"" << c.line10 << '"';
  }
}

// One row is a file that must be refused, with the reason it must be refused for.
struct BadCase {
  const char *name;
  std::string file;
  // The full text is compared, so a change of wording in the reader has to be made here as well.
  // The four-argument ReadDoor32Sys hands the same text on in its FormatError.
  std::string error;
};

const std::string kRest = "38400\nBBS\n1\nR\nA\n10\n60\n1\n1\n";

// clang-format off
const BadCase kBadCases[] = {
    {"an empty file", "", "DOOR32.SYS has 0 lines; it needs 11"},
    {"ten lines", "2\n5\n38400\nBBS\n1\nR\nA\n10\n60\n1\n",
     "DOOR32.SYS has 10 lines; it needs 11"},
    {"cut after two lines", "2\r\n5", "DOOR32.SYS has 2 lines; it needs 11"},
    {"a handle in words", "2\nabc\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"abc\""},
    {"an empty handle", "2\n\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"\""},
    {"a handle with a tail", "2\n12abc\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"12abc\""},
    {"a handle with a fraction", "2\n3.5\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"3.5\""},
    {"a handle that is only a sign", "2\n-\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is not a number: \"-\""},
    {"a handle too large", "2\n99999999999\n" + kRest,
     "DOOR32.SYS line 2 (comm or socket handle) is out of range: "
     "\"99999999999\""},
    {"a comm type in words", "telnet\n5\n" + kRest,
     "DOOR32.SYS line 1 (comm type) is not a number: \"telnet\""},
    {"no comm type", "\n5\n" + kRest,
     "DOOR32.SYS line 1 (comm type) is not a number: \"\""},
    {"an unknown comm type", "3\n5\n" + kRest,
     "DOOR32.SYS line 1 (comm type) is \"3\": it must be 0 (local), "
     "1 (serial) or 2 (telnet)"},
    {"a negative comm type", "-1\n5\n" + kRest,
     "DOOR32.SYS line 1 (comm type) is \"-1\": it must be 0 (local), "
     "1 (serial) or 2 (telnet)"},
};
// clang-format on

TEST(ReadDoor32Sys, RefusesFilesItCannotUseAndSaysWhy) {
  // The rows cover three kinds of refusal: too few lines, text that is not a whole number, and a
  // whole number outside its range. "99999999999" is a number but does not fit an int, and "-1" as
  // comm type is told apart from "telnet" in the same way.
  for (const BadCase &c : kBadCases) {
    const Door32Read read = ReadDoor32Sys(platform::SplitLines(c.file));
    // EXPECT lets the remaining rows run, and the row's name goes into each message because no
    // trace is set here.
    EXPECT_FALSE(read.ok) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace dropfile
