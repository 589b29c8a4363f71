// Whole calls through start-up and exit with each drop-file format, as BBS
// programs write them (lower-case names, bare LF): what the door hands back,
// the exit codes, the PCBoard records and caller log, and the failures the
// error trap reports without writing anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "door/drop_file_io.h"
#include "door/door_core.h"
#include "door/drop_file_io.h"
#include "platform/files.h"
#include "dropfile/line_table.h"
#include "dropfile/number.h"
#include "dropfile/pcboard.h"
#include "dropfile/testdata/pcboard_images.h"
#include "platform/keys.h"
#include "platform/text_lines.h"
#include "testing/scripted_call.h"

namespace {

using dropfile::testdata::Le16;
using dropfile::testdata::Le16At;
using dropfile::testdata::PcbSysImage;
using dropfile::testdata::Put;
using dropfile::testdata::UserRecordImage;
using dropfile::testdata::UsersSysImage;
using testing_fakes::ConfigText;
using testing_fakes::ScriptedCall;

// The file is read as binary so that its line ends reach the tests byte for byte. A name that
// can't be opened gives an empty string here and no failure, so a misspelt sample shows up later,
// in the comparisons.
std::string Sample(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR) + "/dropfile/testdata/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A door that starts, lets the test look or change, and ends in `mode`.
std::function<void()> Door(const std::string& mode,
                           std::function<void()> look = {}) {
  // The title given here is the one the PCBoard tests find again in the caller log, as "Logged off
  // from (FORMAT TEST)". An empty `look` is allowed.
  return testing_fakes::DoorEndingIn(mode, std::move(look), "FORMAT TEST");
}

// The error-log line's start for `code` at `location`.
std::string LogStart(int code, int location) {
  // Callers compare with `rfind(start, 0)`, which is 0 exactly when the log begins with this text,
  // so what follows " ON " need not be known.
  return "Portcullis: ERROR # " + dropfile::PrintNumber(code) + " in Line" +
         dropfile::PrintNumber(location) + " ON ";
}

// The keys of `changed` count lines from 1, as the format's descriptions do; the test takes one
// off to index its vector. An empty map means that the file must come back byte for byte.
struct TextCase {
  const char* sample;
  const char* fileName;  // as the BBS spelled it
  const char* mode;
  int exitCode;
  std::map<int, std::string> changed;  // lines the door owns that moved
};

// 14:00 at the start of the call, logon at 14:35 in the sample: the minutes
// used wrap past midnight.
TEST(DropFileCall, EachTextFormatComesBackAsTheBbsWroteIt) {
  const TextCase cases[] = {
      {"CALLINFO.BBS", "callinfo.bbs", "G", 1, {{9, "1405"}}},
      {"DORINFO1.DEF", "dorinfo1.def", "Y", 0, {}},
      {"SFDOORS.DAT", "sfdoors.dat", "G", 62, {}},
      {"TRIBBS.SYS", "tribbs.sys", "Y", 0, {}},
  };
  for (const TextCase& c : cases) {
    ScriptedCall call;
    const std::string sample = Sample(c.sample);
    call.WriteFile("DOOR.CFG", ConfigText(c.sample));
    call.WriteFile(c.fileName, sample);
    EXPECT_EQ(call.Run("DOOR.CFG /FD", Door(c.mode)), c.exitCode) << c.sample;
    // The expected file is built from the sample, so a line that is not listed as changed is
    // checked too, along with the kind of line end and the last line's ending.
    std::vector<std::string> expected = platform::SplitLines(sample);
    for (const auto& [line, text] : c.changed) expected[line - 1] = text;
    EXPECT_EQ(call.ReadFile(c.fileName),
              platform::JoinLines(expected, platform::LineEndOf(sample)))
        << c.sample;
    EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << c.sample;
  }
}

// A stray CR before the LF is part of no value, and a file of CR-only lines
// is read as lines; each goes back with one line end of the kind it had.
TEST(DropFileCall, StrayCarriageReturnsAndCrOnlyFilesAreReadAsLines) {
  // The first of each pair is the line end the file is written with, the second the one it must
  // come back with. A lone CR stays a CR; one or two extra CRs before the LF are dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"\r\r\n", "\r\n"}, {"\r", "\r"}, {"\r\r\r\n", "\r\n"}};
  for (const auto& [written, back] : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("door.sys", testing_fakes::DoorSysText({}, written));
    // The values are copied out while the door is running, between its start and its exit, and
    // compared once the run has returned.
    std::string speed, name, expiry;
    int level = 0, port = 0;
    EXPECT_EQ(
        call.Run("DOOR.CFG /FD", Door("Y",
                                      [&] {
                                        speed = door::State().baudText;
                                        port = door::State().comPort;
                                        name = door::Caller().userFullName;
                                        level = door::Caller().securityLevel;
                                        expiry = door::Caller().expirationDate;
                                      })),
        0);
    // PrintToString writes the control characters as escapes, so a failure message names the line
    // end at fault instead of moving the cursor.
    const std::string shown = testing::PrintToString(std::string(written));
    EXPECT_EQ(speed, "38400") << shown;
    EXPECT_EQ(port, 1) << shown;
    EXPECT_EQ(name, "JOHN Q PUBLIC") << shown;
    EXPECT_EQ(level, 30) << shown;
    EXPECT_EQ(expiry.find('\r'), std::string::npos) << shown;
    EXPECT_EQ(call.ReadFile("door.sys"),
              testing_fakes::DoorSysText({{17, "12-21-26"}}, back))
        << shown;
  }
}

// Each node's DOOR.SYS a link to the BBS's own: the file the link names is
// rewritten, the link stays, and what a door killed in the middle of its
// rewrite left beside that file is gone as soon as the next door starts.
TEST(DropFileCall, ASymlinkedDoorSysIsRewrittenWhereTheLinkPoints) {
  ScriptedCall call;
  const std::string sample = testing_fakes::DoorSysText({}, "\n");
  // The configuration spells the path in capitals while the directory and link on disk are in
  // lower case, so finding the file must ignore case in the directory part too.
  call.WriteFile("DOOR.CFG", ConfigText("NODE1/DOOR.SYS"));
  call.WriteFile("shared/door.sys", sample);
  std::filesystem::create_directories(call.dir() / "node1");
  std::filesystem::create_symlink("../shared/door.sys",
                                  call.dir() / "node1/door.sys");
  // A child that exits at once supplies a process number that did exist and is now free, which is
  // what the name of a killed door's leftover carries. `_exit` ends the child without running the
  // test program's own exit handlers or flushing its buffers a second time.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  // The child has to be reaped before the door starts. Until then it is a zombie, its number still
  // counts as taken, and a check for a living owner would find one.
  waitpid(gone, nullptr, 0);
  const std::string left =
      "shared/.door.sys.door-" + std::to_string(gone) + "-k1ll3d";
  call.WriteFile(left, "half a DOOR.SYS");
  // It starts as true so that a run in which `look` is never reached fails the check below.
  bool leftAtStart = true;
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("Y",
                                          [&] {
                                            leftAtStart = call.Exists(left);
                                            door::Caller().securityLevel = 99;
                                          })),
            0);
  EXPECT_FALSE(leftAtStart) << "removed as the door started";
  EXPECT_TRUE(std::filesystem::is_symlink(call.dir() / "node1/door.sys"));
  EXPECT_EQ(call.ReadFile("shared/door.sys"),
            testing_fakes::DoorSysText({{15, "99"}, {17, "12-21-26"}}, "\n"));
  // The whole directory is listed, which catches the old leftover and also a temporary file that
  // this run's own rewrite might have left.
  std::vector<std::string> shared;
  for (const auto& entry :
       std::filesystem::directory_iterator(call.dir() / "shared"))
    shared.push_back(entry.path().filename().string());
  EXPECT_EQ(shared, std::vector<std::string>{"door.sys"});
}

TEST(DropFileCall, SfDoorsDatTakesAPurchasesMinutesAndKeepsExtraLines) {
  ScriptedCall call;
  std::string sample = Sample("SFDOORS.DAT");
  // These lines lie beyond those the test expects to change, and one is blank. They must come back
  // in place, the blank one included, or the lines after it would shift.
  sample += "SPITFIRE 34\n\n36\n37\n38\nSPITFIRE 39\n";
  call.WriteFile("DOOR.CFG", ConfigText("SFDOORS.DAT"));
  call.WriteFile("SFDOORS.DAT", sample);
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("Y",
                                          [] {
                                            // A purchase is a negative adjustment: -30 gives the
                                            // caller 30 minutes more.
                                            door::State().purchaseTimeAdjust =
                                                -30;
                                            door::Caller().securityLevel = 200;
                                            door::UpdateStatus();
                                          })),
            0);
  std::vector<std::string> expected = platform::SplitLines(sample);
  expected[6] = "90";     // 7 minutes left
  expected[10] = "200";   // 11 security level
  expected[15] = "7230";  // 16 seconds: 90.5 minutes plus 30
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SFDOORS.DAT")), expected);
}

// Handed back in the middle of the call, the drop file already carries what
// the door has just changed, the door goes on, and the exit hands it back
// again with what changed after. A failure there is the caller's to
// handle: thrown, not the trap.
TEST(DropFileCall, HandedBackInTheMiddleOfTheCallAndAgainAtTheEnd) {
  ScriptedCall call;
  const std::string sample = Sample("SFDOORS.DAT");
  call.WriteFile("DOOR.CFG", ConfigText("SFDOORS.DAT"));
  call.WriteFile("SFDOORS.DAT", sample);
  std::string middle;
  // Zero stands for "nothing was thrown", so a hand-back that swallowed the error would fail the
  // comparison with kDiskFull.
  int failure = 0;
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("Y",
                                          [&] {
                                            door::State().purchaseTimeAdjust = -30;
                                            door::Caller().securityLevel = 200;
                                            door::HandBackDropFile();
                                            // The file is read by its bare name because the door
                                            // runs in the call's own directory. Reading it here,
                                            // before the exit rewrites it, proves that the first
                                            // hand-back reached the disk.
                                            middle = platform::ReadFile("SFDOORS.DAT");
                                            // The hook is asked about each file action and answers
                                            // with an errno value, or 0 to let the action go
                                            // ahead. Just writes fail here, with a full disk, so
                                            // finding and reading the file still work.
                                            platform::SetFileFault(
                                                [](platform::FileAction action,
                                                   const std::string&) {
                                                  return action == platform::FileAction::kWrite
                                                             ? ENOSPC
                                                             : 0;
                                                });
                                            // Level 205 belongs to the hand-back that fails. It
                                            // must not be found in the file afterwards, and the
                                            // exit writes 210.
                                            door::Caller().securityLevel = 205;
                                            try {
                                              door::HandBackDropFile();
                                            } catch (const platform::FileError& e) {
                                              failure = e.code;
                                            }
                                            // The fault has to be lifted before `look` returns, or
                                            // the exit's own hand-back would meet the full disk as
                                            // well.
                                            platform::SetFileFault({});
                                            door::Caller().securityLevel = 210;
                                          })),
            0);
  std::vector<std::string> expected = platform::SplitLines(sample);
  expected[10] = "200";   // 11 security level
  expected[15] = "7230";  // 16 seconds: 90.5 minutes plus 30
  std::vector<std::string> got = platform::SplitLines(middle);
  // The sizes are asserted before indexing, since a truncated file would otherwise be read past
  // the end of the vector.
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got[10], expected[10]);
  EXPECT_EQ(got[15], expected[15]);
  EXPECT_EQ(got[6], "90");  // 7: the minutes left, counted again at once
  EXPECT_EQ(failure, platform::kDiskFull);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  // By the end the whole file is compared: 210 from the last change, and the purchase still
  // counted once, 7230 seconds, although the file was successfully written twice.
  expected[6] = "90";
  expected[10] = "210";
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SFDOORS.DAT")), expected);
}

// A grant makes the next hand-back one that must survive a power cut; only
// such a hand-back settles it. Either way the file comes back whole.
TEST(DropFileCall, OnlyADurableHandBackSettlesTheGrants) {
  ScriptedCall call;
  const std::string sample = Sample("SFDOORS.DAT");
  call.WriteFile("DOOR.CFG", ConfigText("SFDOORS.DAT"));
  call.WriteFile("SFDOORS.DAT", sample);
  std::vector<bool> pending;
  std::vector<std::string> levels;
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("N",
                                          [&] {
                                            door::DoorState& s = door::State();
                                            pending.push_back(s.grantsUnsaved);
                                            door::Caller().securityLevel = 200;
                                            s.grantsUnsaved = true;
                                            door::WriteDropFile(platform::Durability::kProcessEnd);
                                            pending.push_back(s.grantsUnsaved);
                                            levels.push_back(platform::SplitLines(
                                                platform::ReadFile("SFDOORS.DAT"))[10]);
                                            door::Caller().securityLevel = 201;
                                            door::WriteDropFile();
                                            pending.push_back(s.grantsUnsaved);
                                            levels.push_back(platform::SplitLines(
                                                platform::ReadFile("SFDOORS.DAT"))[10]);
                                          })),
            0);
  EXPECT_EQ(pending, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(levels, (std::vector<std::string>{"200", "201"}));
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SFDOORS.DAT"))[10], "201")
      << "and the way out hands it back again";
}

// A hand-back that says what the file already says leaves the BBS's file
// alone (the same file, not a copy renamed over it); one that changes a
// line replaces it.
TEST(DropFileCall, AnUnchangedHandBackLeavesTheFileAsItIs) {
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("SFDOORS.DAT"));
  call.WriteFile("SFDOORS.DAT", Sample("SFDOORS.DAT"));
  std::vector<ino_t> files;
  auto fileNow = [&] {
    struct stat info {};
    stat("SFDOORS.DAT", &info);
    files.push_back(info.st_ino);
  };
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("N",
                                          [&] {
                                            door::WriteDropFile(platform::Durability::kProcessEnd);
                                            fileNow();
                                            door::WriteDropFile(platform::Durability::kProcessEnd);
                                            fileNow();
                                            door::Caller().securityLevel = 77;
                                            door::WriteDropFile(platform::Durability::kProcessEnd);
                                            fileNow();
                                          })),
            0);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1], files[0]);
  EXPECT_NE(files[2], files[1]);
  EXPECT_EQ(platform::SplitLines(call.ReadFile("SFDOORS.DAT"))[10], "77");
}

TEST(DropFileCall, GtUserBbsTakesPortAndNodeFromTheConfigurationFile) {
  struct ConfigCase {
    std::string extra;
    int port, node;
    std::string nextLine;
  };
  const ConfigCase cases[] = {
      {"", 1, 1, ""},
      {"3\r\n7\r\nFIRST SETTING\r\n", 3, 7, "FIRST SETTING"},
      {"0\r\n-2\r\n", 1, 1, ""},
      {"12\r\n", 12, 1, ""},
  };
  for (const ConfigCase& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("GTUSER.BBS") + c.extra);
    call.WriteFile("gtuser.bbs", Sample("GTUSER.BBS"));
    int port = 0, node = 0;
    std::string next;
    EXPECT_EQ(call.Run("DOOR.CFG /FD",
                       [&] {
                         door::State().programTitle = "FORMAT TEST";
                         door::State().idleLimitSeconds = 240;
                         door::DoorStart();
                         port = door::State().comPort;
                         node = door::State().node;
                         if (!c.nextLine.empty()) {
                           const std::vector<std::string> rest = door::ReadApplicationLines();
                           if (!rest.empty()) next = rest.front();
                         }
                         door::DoorExit("G");
                       }),
              62);
    EXPECT_EQ(port, c.port) << c.extra;
    EXPECT_EQ(node, c.node) << c.extra;
    EXPECT_EQ(next, c.nextLine);
    EXPECT_EQ(call.ReadFile("gtuser.bbs"), Sample("GTUSER.BBS"))
        << "not handed back";
  }
}

// Kind 5 is never read and has no writer, GTUSER.BBS (9), DOOR32.SYS (11),
// CHAIN.TXT (12) and BBSDEV.DRP (14) are not handed back; a kind no reader
// set (none read) shows the sysop the write error, and the exit goes on.
TEST(DropFileCall, KindsWithoutAWriterLeaveTheFileAlone) {
  struct KindCase {
    int kind;
    bool error;
  };
  for (const KindCase& c : {KindCase{5, false}, KindCase{9, false},
                            KindCase{11, false}, KindCase{12, false},
                            KindCase{14, false}, KindCase{0, true},
                            KindCase{15, true}}) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", testing_fakes::DoorSysText({{19, "7"}}));
    const auto kind = static_cast<dropfile::DropFileKind>(c.kind);
    EXPECT_EQ(call.Run("DOOR.CFG /FD",
                       Door("G", [&] { door::State().dropFileKind = kind; })),
              62);
    EXPECT_EQ(call.ReadFile("DOOR.SYS"),
              testing_fakes::DoorSysText({{19, "7"}}))
        << c.kind;
    EXPECT_EQ(call.ConsoleRow(20).find("Error writing System File!!") == 19,
              c.error)
        << c.kind << ": " << call.ConsoleRow(20);
    EXPECT_NE(call.sent().find("Thanks for calling, JOHN!"), std::string::npos)
        << "the exit goes on";
  }
}

TEST(DropFileCall, AMissingDropFileIsReportedWithItsReadersLocation) {
  const std::pair<const char*, int> cases[] = {
      {"CALLINFO.BBS", 20}, {"DORINFO2.DEF", 40}, {"SFDOORS.DAT", 120},
      {"TRIBBS.SYS", 73},   {"GTUSER.BBS", 45},   {"PCBOARD.SYS", 50},
  };
  // The read is the one look at the file: a directory in its place is
  // told as a missing file, as before the read.
  for (const bool directory : {false, true}) {
    for (const auto& [path, location] : cases) {
      ScriptedCall call;
      call.WriteFile("DOOR.CFG", ConfigText(path));
      if (directory) std::filesystem::create_directory(call.dir() / path);
      EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("G")), 3) << path << directory;
      EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(53, location), 0), 0u)
          << path << ": " << call.ReadFile("PCULLIS.ERR");
      EXPECT_EQ(call.ConsoleRow(20).find("File not found"), 19u) << path << directory;
    }
  }
}

TEST(DropFileCall, MalformedFilesEndInTheTrapAndAreNotRewritten) {
  std::string garbage;
  // 37 is odd, so the products run through all 256 byte values before they repeat. The garbage
  // therefore holds NUL, CR, LF and Ctrl-Z among the rest.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 37) % 256);
  std::vector<std::string> shortCallInfo =
      platform::SplitLines(Sample("CALLINFO.BBS"));
  // Cut to 28 lines, the file is well formed as far as it goes but too short for its reader.
  shortCallInfo.resize(28);
  struct BadCase {
    const char* path;
    std::string content;
    int code, location;
  };
  // Text formats that can't be made sense of end with error 5. The binary PCBOARD.SYS, cut to 100
  // of its 128 bytes, ends with 62, input past the end. The location again tells which reader gave
  // up.
  const BadCase cases[] = {
      {"CALLINFO.BBS", platform::JoinLines(shortCallInfo), 5, 20},
      {"CALLINFO.BBS", garbage, 5, 20},
      {"DORINFO1.DEF", "BBS\nSAM\nSYSOP\nC\n", 5, 40},
      {"GTUSER.BBS", "B JOHN DOE 0 2400 ANSI\r\n", 5, 45},
      {"PCBOARD.SYS", PcbSysImage().substr(0, 100), 62, 50},
  };
  for (const BadCase& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText(c.path));
    call.WriteFile(c.path, c.content);
    EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("G")), 3) << c.path;
    EXPECT_EQ(
        call.ReadFile("PCULLIS.ERR").rfind(LogStart(c.code, c.location), 0), 0u)
        << c.path << ": " << call.ReadFile("PCULLIS.ERR");
    // The trap ends the door without a hand-back, so a file that could not be understood is left
    // to the BBS exactly as it stood.
    EXPECT_EQ(call.ReadFile(c.path), c.content) << c.path;
  }
}

TEST(DropFileCall, GarbageWithoutAPortLineStillRunsAndHandsBackEveryByte) {
  // The length is passed so that the three bytes are taken as they are. They make the first line
  // unusable as a number, yet for this format that is no error.
  std::string garbage("\x01\xff\x7f", 3);
  for (int i = 0; i < 6000; ++i) {
    const char c = static_cast<char>((i * 131) % 256);
    garbage += c == 26 ? '\x1b' : c;  // no Ctrl-Z: the file goes on
  }
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("TRIBBS.SYS"));
  call.WriteFile("TRIBBS.SYS", garbage);
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("N")), 0);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  // Both files are split by the function for drop files, so bytes that are no valid text are
  // divided the same way on both sides.
  const std::vector<std::string> in = dropfile::DropFileLines(garbage);
  const std::vector<std::string> out =
      dropfile::DropFileLines(call.ReadFile("TRIBBS.SYS"));
  // Without more than 18 lines the loop below would check nothing and the test would pass for the
  // wrong reason.
  ASSERT_GT(in.size(), 18u);
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 18; i < in.size(); ++i) EXPECT_EQ(out[i], in[i]) << i;
}

// The BBS's PCBoard files: a PCBOARD.SYS for record 2 of a three-record user
// file, PCBOARD.DAT naming that file and the caller log, and a log of 130
// bytes, which is not a whole number of lines.
class PcboardCall : public ::testing::Test {
 protected:
  void SetUp() override {
    // Offset 23 is the user's record number. The logon is given twice, as minutes at 52 (13 * 60 +
    // 50 = 830) and as text at 56, and must agree. With the start of the call at 14:00 this makes
    // the 10 minutes used that the tests expect.
    pcbSys = PcbSysImage();
    Put(pcbSys, 23, Le16(2));
    Put(pcbSys, 52, Le16(13 * 60 + 50));
    Put(pcbSys, 56, "13:50");
    // These bytes follow the 128 the door knows. They stand for a longer PCBOARD.SYS and must
    // outlive both forms of the rewrite.
    pcbSys += "NEWER FIELDS";
    // Records are 400 bytes, so record 2 starts at offset 400. The filler on both sides shows at
    // once if a write lands in a neighbour's record.
    users = std::string(400, 'A') + UserRecordImage() + std::string(400, 'C');
    std::vector<std::string> dat(78, "setting");
    dat[28] = "USERS";
    dat[29] = "CALLER";
    dat[77] = "-1";
    callerLog = std::string(128, 'L') + "\r\n";
    pcboardDat = platform::JoinLines(dat);
    WriteFiles(call);
  }

  // It takes the call as a parameter because some tests run several calls, each in a fresh
  // ScriptedCall, from the same set of files.
  void WriteFiles(ScriptedCall& into) {
    into.WriteFile("DOOR.CFG", ConfigText("PCBOARD.SYS"));
    into.WriteFile("pcboard.sys", pcbSys);
    into.WriteFile("pcboard.dat", pcboardDat);
    into.WriteFile("users", users);
    into.WriteFile("CALLER3", callerLog);
  }

  int Run(const std::string& mode, std::function<void()> look = {},
          const std::string& commandLine = "DOOR.CFG /FD") {
    return call.Run(commandLine, Door(mode, std::move(look)));
  }

  // The files are compared with the fixture's strings, so a test that puts other contents on disk
  // must change these members too, or the check compares with the wrong original.
  void ExpectNothingWritten() {
    EXPECT_EQ(call.ReadFile("pcboard.sys"), pcbSys);
    EXPECT_EQ(call.ReadFile("users"), users);
    EXPECT_EQ(call.ReadFile("CALLER3"), callerLog);
  }

  ScriptedCall call;
  std::string pcbSys;
  std::string users;
  std::string callerLog;
  std::string pcboardDat;
};

TEST_F(PcboardCall, HangUpWritesTheShortFormTheUserRecordAndTheCallerLog) {
  // The new level reaches the user file as byte 107 of the record, while the rest of that record
  // and both neighbours stay as they were.
  EXPECT_EQ(Run("G", [] { door::Caller().securityLevel = 120; }), 62);
  const std::string sys = call.ReadFile("pcboard.sys");
  // The short form is nine characters and 119 blanks, 128 bytes in all, which wipes the caller's
  // fields. What lies beyond byte 128 is kept.
  EXPECT_EQ(sys, "-1 0-1 0X" + std::string(119, ' ') + "NEWER FIELDS");
  std::string record = UserRecordImage();
  record[107] = 120;
  EXPECT_EQ(call.ReadFile("users"),
            users.substr(0, 400) + record + users.substr(800));
  const std::string log = call.ReadFile("CALLER3");
  // The old log of 130 bytes holds two whole 64-byte lines and two bytes over. Writing starts at
  // 128, the last whole line, so the stray CR LF is overwritten and the four new lines stay
  // aligned: 128 + 4 * 64 = 384.
  ASSERT_EQ(log.size(), 128u + 4 * 64);
  EXPECT_EQ(log.substr(0, 128), callerLog.substr(0, 128));
  // Each line is a 64-byte record: the text in 62 columns, then CR LF.
  EXPECT_EQ(log.substr(128, 64), "      Logged off from (FORMAT TEST)" +
                                     std::string(27, ' ') + "\r\n");
  EXPECT_EQ(log.substr(192, 64),
            "      Minutes Used: 10" + std::string(40, ' ') + "\r\n");
  EXPECT_EQ(log.substr(256, 64),
            "12-22-26 (14:00) (3) JOHN Q PUBLIC Off Normally" +
                std::string(15, ' ') + "\r\n");
  EXPECT_EQ(log.substr(320, 64), std::string(62, '*') + "\r\n");
}

// Left at level 0 leaves 0, and the byte the user file gets stays in its
// range: a wrapped level would make the caller a sysop (255).
TEST_F(PcboardCall, TheLevelByteNeverWraps) {
  // `level` is what the door sets, `lefts` how often the sysop lowers it, and `written` the byte
  // expected in the user file. Level 1 lowered three times stops at 0; 256 is held to 255 and -4
  // to 0, because the record has a single byte for it.
  struct LevelCase {
    int level;
    int lefts;
    int written;
  };
  for (const LevelCase& c : {LevelCase{0, 1, 0}, LevelCase{1, 3, 0},
                             LevelCase{256, 0, 255}, LevelCase{-4, 0, 0}}) {
    ScriptedCall one;
    WriteFiles(one);
    // The sysop's keys come at 1000, 1100 and 1200 at the latest, before the caller's key at 2000.
    // The input field keeps the door waiting meanwhile, so the keys are handled before it goes on
    // to its exit.
    for (int i = 0; i < c.lefts; ++i) {
      one.SysopPresses(1000 + 100 * i,
                       platform::ExtendedKey(platform::kScanLeft));
    }
    one.CallerTypes(2000, "1");
    EXPECT_EQ(
        one.Run("DOOR.CFG /FD", Door("G",
                                     [&] {
                                       door::Caller().securityLevel = c.level;
                                       door::InputField({.maxLen = 1,
                                                         .autoEnter = true,
                                                         .prompt = ""});
                                     })),
        62);
    // The byte is read as unsigned, since a plain char may be signed and would turn 255 into -1.
    EXPECT_EQ(static_cast<unsigned char>(one.ReadFile("users")[400 + 107]),
              c.written)
        << c.level << " less " << c.lefts;
  }
}

TEST_F(PcboardCall, ACallerLogThatDoesNotExistYetIsCreated) {
  std::filesystem::remove(call.dir() / "CALLER3");
  EXPECT_EQ(Run("G"), 62);
  const std::string log = call.ReadFile("CALLER3");
  // A new log starts at offset 0, so it holds just the four lines of this call, and the row of
  // stars is the fourth, at 3 * 64 = 192.
  ASSERT_EQ(log.size(), 4u * 64);
  EXPECT_EQ(log.substr(192), std::string(62, '*') + "\r\n");
}

TEST_F(PcboardCall, NormalEndRewritesTheRecordAndLeavesTheLogAlone) {
  // Ending with "Y" keeps the full record for the BBS to carry on with, where a hang-up leaves the
  // short form. Since the level was not changed, the user file comes back with the same bytes.
  EXPECT_EQ(Run("Y"), 0);
  const std::string sys = call.ReadFile("pcboard.sys");
  ASSERT_EQ(sys.size(), pcbSys.size());
  EXPECT_EQ(sys.substr(0, 9), "-1 0-1 0X");
  // Offset 54 takes the minutes used, 14:00 less 13:50. The 60 at offset 109 is a value the record
  // already had, as the loop below covers that byte too.
  EXPECT_EQ(Le16At(sys, 54), 10);
  EXPECT_EQ(Le16At(sys, 109), 60);
  EXPECT_EQ(sys.substr(80, 4), "AB  ");
  // Outside the first nine bytes, just the minutes used and the four bytes at 80 may differ, so a
  // field written at the wrong offset is caught wherever it falls.
  for (std::size_t i = 9; i < sys.size(); ++i) {
    if (i == 54 || i == 55 || (i >= 80 && i < 84)) continue;
    EXPECT_EQ(sys[i], pcbSys[i]) << "byte " << i;
  }
  EXPECT_EQ(call.ReadFile("users"), users);
  EXPECT_EQ(call.ReadFile("CALLER3"), callerLog);
}

TEST_F(PcboardCall,
       ARecordNumberOutsideTheUserFileIsReportedAndNothingWritten) {
  struct RecordCase {
    int number;
    std::size_t fileLength;
    int code;
  };
  // The file has three records, so 0, -3 and 4 are bad record numbers (63). Record 3 is a good
  // number, but in a file of 1000 bytes it would run from 800 to 1200 and ends too soon (62).
  const RecordCase cases[] = {
      {0, 1200, 63},
      {-3, 1200, 63},
      {4, 1200, 63},
      {3, 1000, 62},
  };
  for (const RecordCase& c : cases) {
    Put(pcbSys, 23, Le16(c.number));
    // The shortened file has to be the last case: resizing back to 1200 would fill the lost part
    // with NUL bytes and not restore it.
    users.resize(c.fileLength);
    call.WriteFile("pcboard.sys", pcbSys);
    call.WriteFile("users", users);
    // The previous case's error log is removed so that its first line can't be taken for this
    // one's. Removing a file that is not there is no error.
    std::filesystem::remove(call.dir() / "PCULLIS.ERR");
    EXPECT_EQ(Run("G"), 3) << c.number;
    EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(c.code, 52), 0), 0u)
        << c.number << ": " << call.ReadFile("PCULLIS.ERR");
    // The record is checked before the first write, so a bad number leaves PCBOARD.SYS and the log
    // untouched as well as the user file.
    ExpectNothingWritten();
  }
}

TEST_F(PcboardCall, NoConnectSpeedEndsTheDoorAtOnceAndSilently) {
  // The connect speed is five characters at offset 18. Blank, it stops the door before mode "G"
  // counts, so the exit code is 0 and not 62.
  Put(pcbSys, 18, "     ");
  call.WriteFile("pcboard.sys", pcbSys);
  EXPECT_EQ(Run("G"), 0);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  ExpectNothingWritten();
}

TEST_F(PcboardCall, AShortPcboardDatIsInputPastEnd) {
  // Three lines end long before those that name the user file and the log. Location 51 is the
  // reading of PCBOARD.DAT, as against 50 for PCBOARD.SYS and 52 for the user record.
  call.WriteFile("pcboard.dat", "only\r\nthree\r\nlines\r\n");
  EXPECT_EQ(Run("G"), 3);
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(62, 51), 0), 0u);
  ExpectNothingWritten();
}

// The console's rows 1 to 23 as one text.
std::string ConsoleText(const ScriptedCall& call) {
  std::string text;
  for (int row = 1; row <= 23; ++row) text += call.ConsoleRow(row) + "\n";
  return text;
}

// Synchronet writes PCBOARD.SYS but no PCBOARD.DAT and no user file: the
// door runs from PCBOARD.SYS, says so, and writes only PCBOARD.SYS.
TEST_F(PcboardCall, WithoutPcboardDatTheDoorRunsFromPcboardSysAlone) {
  // Both endings are run because they write different forms of PCBOARD.SYS, and neither may touch
  // the user file or the log, which still lie there under their usual names.
  for (const char* mode : {"G", "Y"}) {
    ScriptedCall one;
    WriteFiles(one);
    std::filesystem::remove(one.dir() / "pcboard.dat");
    std::string console, name;
    int node = 0;
    EXPECT_EQ(one.Run("DOOR.CFG /FD", Door(mode,
                                           [&] {
                                             // The screen is copied while the door runs, to catch
                                             // the notice as the sysop sees it during the call.
                                             console = ConsoleText(one);
                                             name = door::Caller().userFullName;
                                             node = door::State().node;
                                           })),
              std::string(mode) == "G" ? 62 : 0);
    EXPECT_FALSE(one.Exists("PCULLIS.ERR")) << mode;
    EXPECT_NE(console.find("No PCBOARD.DAT: the PCBoard user file and caller "
                           "log are not updated."),
              std::string::npos)
        << console;
    EXPECT_EQ(name, "JOHN Q PUBLIC");
    // The node comes from PCBOARD.SYS, so it is known without PCBOARD.DAT.
    EXPECT_EQ(node, 3);
    EXPECT_EQ(one.ReadFile("users"), users) << mode;
    EXPECT_EQ(one.ReadFile("CALLER3"), callerLog) << mode;
    const std::string sys = one.ReadFile("pcboard.sys");
    EXPECT_EQ(sys.substr(0, 9), "-1 0-1 0 ") << mode << ": no line 78 either";
    if (std::string(mode) == "G") {
      EXPECT_EQ(sys.substr(9, 119), std::string(119, ' '));
    } else {
      EXPECT_EQ(Le16At(sys, 109), 60);
    }
  }
}

// PCBDAT names the file the sysop set up: a missing one is an error.
TEST_F(PcboardCall, APcboardDatThatPcbdatNamesMustBeThere) {
  std::filesystem::remove(call.dir() / "pcboard.dat");
  // The variable turns a tolerated absence into error 53: without PCBDAT the door carries on when
  // PCBOARD.DAT is missing, as the test above shows.
  call.system.env["PCBDAT"] = "PCB.DAT";
  EXPECT_EQ(Run("G"), door::kFatalExitCode);
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(53, 51), 0), 0u)
      << call.ReadFile("PCULLIS.ERR");
  ExpectNothingWritten();
}

// A USERS.SYS door: the PCBOARD.SYS beside it, PCBOARD.DAT from PCBDAT, and
// the caller's values copied from USERS.SYS into the user file.
class UsersSysCall : public PcboardCall {
 protected:
  void SetUp() override {
    // The base set-up comes first, because it writes the pcboard.dat that is then moved to the
    // path in PCBDAT, and the DOOR.CFG that is replaced here.
    PcboardCall::SetUp();
    usersSys = UsersSysImage(1500) + "TPA DATA";
    // Offset 145 holds the security level. 130 is what the user file must later receive, which
    // proves that the value came by way of USERS.SYS.
    Put(usersSys, 145, Le16(130));
    call.WriteFile("DOOR.CFG", ConfigText("USERS.SYS"));
    call.WriteFile("users.sys", usersSys);
    call.WriteFile("cfg/PCB.DAT", call.ReadFile("pcboard.dat"));
    std::filesystem::remove(call.dir() / "pcboard.dat");
    call.system.env["PCBDAT"] = "cfg/PCB.DAT";
  }
  std::string usersSys;
};

TEST_F(UsersSysCall, HangUpUpdatesUsersSysTheUserFileAndTheLog) {
  EXPECT_EQ(Run("G"), 62);
  const std::string out = call.ReadFile("users.sys");
  ASSERT_EQ(out.size(), usersSys.size());
  // Byte 39 set to 1 marks that the door has updated the file. At 220 the 10 minutes of this call
  // are added to the 15 already there. The two day numbers differ by 46377 - 46021 = 356, just as
  // their dates do.
  EXPECT_EQ(out[39], 1);
  EXPECT_EQ(Le16At(out, 132), 46377) << "22 December 2026";
  EXPECT_EQ(out.substr(134, 6), "14:00 ");
  EXPECT_EQ(Le16At(out, 220), 15 + 10);
  EXPECT_EQ(Le16At(out, 222), 46021) << "31 December 2025";
  // The known part of the file is 285 bytes; what another program keeps behind it must come back
  // unchanged.
  EXPECT_EQ(out.substr(285), "TPA DATA");
  EXPECT_EQ(static_cast<unsigned char>(call.ReadFile("users")[400 + 107]), 130);
  // With PCBOARD.DAT found through PCBDAT, the beginning of PCBOARD.SYS ends in "X" again, and the
  // log is cut to 128 bytes and gains its four lines.
  EXPECT_EQ(call.ReadFile("pcboard.sys").substr(0, 9), "-1 0-1 0X");
  EXPECT_EQ(call.ReadFile("CALLER3").size(), 128u + 4 * 64);
}

// Synchronet's USERS.SYS: version 1530 in the header, the 218-byte record
// of the older layout, 258 bytes in all.
TEST_F(UsersSysCall, ASynchronetUsersSysRunsAndKeepsItsLength) {
  // 40 bytes of header and 218 of record make 258. The length has to decide the layout here, since
  // the version in the header alone would promise a longer record.
  usersSys = UsersSysImage(1530).substr(0, 258);
  call.WriteFile("users.sys", usersSys);
  EXPECT_EQ(Run("G"), 62);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  const std::string out = call.ReadFile("users.sys");
  ASSERT_EQ(out.size(), 258u);
  EXPECT_EQ(out[39], 1);
  EXPECT_EQ(Le16At(out, 220), 15 + 10);
  // The 92 bytes from offset 40 end at 131, just before the date at 132, which is the first field
  // after them that the door may rewrite.
  EXPECT_EQ(out.substr(40, 92), usersSys.substr(40, 92)) << "name to phones";
}

// Synchronet as it is: USERS.SYS of 258 bytes and PCBOARD.SYS, nothing
// else. USERS.SYS gets the door's values; its expiry stays the BBS's.
TEST_F(UsersSysCall, OnSynchronetOnlyPcboardSysAndUsersSysGoBack) {
  // The variable must go along with the file: left set, it would name a missing PCBOARD.DAT and
  // end the door with error 53.
  call.system.env.erase("PCBDAT");
  std::filesystem::remove(call.dir() / "cfg/PCB.DAT");
  std::filesystem::remove(call.dir() / "users");
  usersSys = UsersSysImage(1530).substr(0, 258);
  call.WriteFile("users.sys", usersSys);
  EXPECT_EQ(Run("G", [] { door::Caller().securityLevel = 120; }), 62);
  EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
  EXPECT_FALSE(call.Exists("users"));
  const std::string out = call.ReadFile("users.sys");
  ASSERT_EQ(out.size(), 258u);
  EXPECT_EQ(out[39], 1);
  EXPECT_EQ(Le16At(out, 145), 120);
  // With a user file the same field becomes 46021, as the hang-up test shows. Here there is none
  // to take an expiry from, so the day already in USERS.SYS stands.
  EXPECT_EQ(Le16At(out, 222), 46000) << "the BBS's expiry day";
  EXPECT_EQ(call.ReadFile("CALLER3"), callerLog);
  EXPECT_EQ(call.ReadFile("pcboard.sys").substr(0, 9), "-1 0-1 0 ");
}

// Local as the design has it: a local drop file read without "/FD" (with
// it the caller is on the door's standard input and output).
TEST_F(UsersSysCall, ALocalCallLeavesTheCallerLogAlone) {
  Put(pcbSys, 18, "Local");
  call.WriteFile("pcboard.sys", pcbSys);
  EXPECT_EQ(Run("G", {}, "DOOR.CFG"), 62);
  EXPECT_EQ(call.ReadFile("CALLER3"), callerLog);
  EXPECT_EQ(call.ReadFile("users.sys")[39], 1);
}

TEST_F(UsersSysCall, WithoutPcboardSysTheSysopIsToldAndNothingIsLogged) {
  // An empty string stands for no file at all; the other case is one byte short of the 128 the
  // record needs. Both must be refused in the same way.
  for (const std::string& bytes : {std::string(), pcbSys.substr(0, 127)}) {
    std::filesystem::remove(call.dir() / "pcboard.sys");
    if (!bytes.empty()) call.WriteFile("pcboard.sys", bytes);
    // The door ends with the fatal exit code but does not go through the error trap, hence the
    // message on the console and no PCULLIS.ERR.
    EXPECT_EQ(Run("G"), door::kFatalExitCode);
    EXPECT_NE(call.ConsoleRow(19).find("Error reading PCBOARD.SYS"),
              std::string::npos);
    EXPECT_FALSE(call.Exists("PCULLIS.ERR"));
    EXPECT_EQ(call.ReadFile("users.sys"), usersSys);
  }
}

// DOOR32.SYS as Synchronet writes it for a native stdio door.
const char kDoor32Stdio[] =
    "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.20\n14\nJane Roe\n"
    "Jayro\n90\n59\n1\n2\n";

// The door reads it at start, greets the caller by its names, takes the
// channel whatever the command line said, and leaves the file as it was.
TEST(DropFileCall, Door32SysStartsAChannelCallAndIsNotHandedBack) {
  // The second command line lacks /FD, and the outcome must be the same, because the drop file
  // itself says how the caller is connected.
  for (const char* commandLine : {"DOOR.CFG /FD", "DOOR.CFG"}) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("door32.sys"));
    call.WriteFile("door32.sys", kDoor32Stdio);
    bool channel = false;
    int handle = 0, kind = 0;
    EXPECT_EQ(call.Run(commandLine, Door("G", [&] {
                         channel = door::State().useFossil;
                         handle = door::State().lineHandle;
                         kind = static_cast<int>(door::State().dropFileKind);
                       })),
              62)
        << commandLine;
    EXPECT_TRUE(channel) << commandLine;
    EXPECT_EQ(handle, -1) << commandLine;
    EXPECT_EQ(kind, 11) << commandLine;
    EXPECT_NE(call.sent().find("Thanks for calling, Jane!"), std::string::npos)
        << commandLine;
    EXPECT_EQ(call.ReadFile("door32.sys"), kDoor32Stdio) << "not handed back";
    EXPECT_FALSE(call.Exists("PCULLIS.ERR")) << commandLine;
  }
}

// On Synchronet the grants of a DOOR32.SYS call go into MODUSER.DAT beside
// it. Handed back in the middle of the call and again at its end, the file
// says each time all the call's purchases granted: the minutes are the
// call's total, not a sum of the writes.
TEST(DropFileCall, ModUserDatIsWrittenWholeAtEveryHandBack) {
  ScriptedCall call;
  std::filesystem::create_directory(call.dir() / "node2");
  call.system.env["SBBSNODE"] = (call.dir() / "node2").string() + "/";
  call.WriteFile("DOOR.CFG", ConfigText("%SBBSNODE%door32.sys"));
  call.WriteFile("node2/door32.sys", kDoor32Stdio);
  std::string midCall;
  bool existedBefore = true;
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("Y", [&] {
              door::WriteDropFile();  // nothing bought yet
              existedBefore = call.Exists("node2/MODUSER.DAT");
              door::State().levelGranted = true;
              door::Caller().securityLevel = 95;
              door::State().purchaseTimeAdjust = -30;
              door::WriteDropFile();
              midCall = call.ReadFile("node2/MODUSER.DAT");
              door::State().purchaseTimeAdjust = -75;  // a second purchase
            })),
            0);
  EXPECT_FALSE(existedBefore);
  EXPECT_EQ(midCall, "\n95\n\n\n\n\n\n\n30\n");
  EXPECT_EQ(call.ReadFile("node2/MODUSER.DAT"), "\n95\n\n\n\n\n\n\n75\n");
  EXPECT_EQ(call.ReadFile("node2/door32.sys"), kDoor32Stdio);
}

TEST(DropFileCall, AnUnusableDoor32SysEndsInTheTrapSayingWhy) {
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("DOOR32.SYS"));
  // The file has three lines where the format needs eleven. The count is reported on row 22, below
  // the general error text, so the sysop learns what is wrong with the file.
  call.WriteFile("DOOR32.SYS", "2\nsocket\n38400\n");
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("G")), 3);
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(5, 32), 0), 0u)
      << call.ReadFile("PCULLIS.ERR");
  EXPECT_EQ(call.ConsoleRow(20).find("Illegal Function Call"), 19u);
  EXPECT_EQ(call.ConsoleRow(22), "DOOR32.SYS has 3 lines; it needs 11");
  EXPECT_EQ(call.ReadFile("DOOR32.SYS"), "2\nsocket\n38400\n");
}

TEST(DropFileCall, AMissingDoor32SysIsFileNotFoundAtItsLocation) {
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("DOOR32.SYS"));
  EXPECT_EQ(call.Run("DOOR.CFG /FD", Door("G")), 3);
  // Location 32 is shared with the unusable file above; the code alone tells the two apart, 53 for
  // missing and 5 for unusable.
  EXPECT_EQ(call.ReadFile("PCULLIS.ERR").rfind(LogStart(53, 32), 0), 0u)
      << call.ReadFile("PCULLIS.ERR");
}

}  // namespace
