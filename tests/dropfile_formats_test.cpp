// The sample door run for real in channel mode on a pseudo-terminal, started
// from the drop files of other BBS families: a DORINFO1.DEF, a Spitfire
// SFDOORS.DAT of 39 lines and a PCBoard PCBOARD.SYS with its user file,
// all written the way Linux BBS programs write them, and the files of
// today's hosts (Envy's DOOR.SYS, WWIV's CHAIN.TXT).
#include <gtest/gtest.h>

#include <memory>

#include "dropfile/testdata/pcboard_images.h"
#include "tests/pty_harness.h"

namespace {

using dropfile::testdata::Le16;
using dropfile::testdata::PcbSysImage;
using dropfile::testdata::Put;
using dropfile::testdata::UserRecordImage;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/sample-door";

std::string Sample(const std::string& name) {
  std::ifstream in(SOURCE_DIR "/dropfile/testdata/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class FormatRun : public ::testing::Test {
 protected:
  // Starts the door on `dropFile` and answers its terminal check as a CP437 ANSI
  // terminal; returns once the door waits for its key.
  std::unique_ptr<PtyDoor> Start(const std::string& dropFile) {
    dir.Write("door.cfg", dropFile + "\nTest BBS\nPat\nSysop\n");
    auto door = std::make_unique<PtyDoor>(
        std::vector<std::string>{kDoor, "DOOR.CFG", "/FD"}, dir.path());
    EXPECT_TRUE(door->started());
    EXPECT_TRUE(pty_harness::AnswerAsCp437Terminal(*door));
    EXPECT_TRUE(door->WaitFor("Press a key (G = goodbye): "));
    return door;
  }

  // The minutes left may have ticked once while the door ran.
  static void ExpectMinutesLeft(const std::string& line,
                                const std::string& prefix = "") {
    EXPECT_TRUE(line == prefix + "60" || line == prefix + "59") << line;
  }

  ScratchDir dir;
};

TEST_F(FormatRun, DorInfoDefComesBackAsTheBbsWroteIt) {
  const std::vector<std::string> lines = Lines(Sample("DORINFO1.DEF"));
  dir.Write("dorinfo1.def", LfText(lines));
  auto door = Start("DORINFO1.DEF");
  EXPECT_NE(door->output().find("Hello, JOHN!"), std::string::npos);
  door->Type("x");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  const std::string written = dir.Read("dorinfo1.def");
  EXPECT_EQ(written.find('\r'), std::string::npos) << "bare LF kept";
  std::vector<std::string> out = Lines(written);
  ASSERT_EQ(out.size(), lines.size());
  ExpectMinutesLeft(out[11], " ");
  out[11] = lines[11];
  EXPECT_EQ(out, lines);
}

TEST_F(FormatRun, SpitfireSfDoorsDatKeepsItsExtraLinesAndExactSeconds) {
  std::vector<std::string> lines = Lines(Sample("SFDOORS.DAT"));
  for (int n = 34; n <= 39; ++n)
    lines.push_back("SPITFIRE " + std::to_string(n));
  dir.Write("sfdoors.dat", LfText(lines));
  auto door = Start("SFDOORS.DAT");
  EXPECT_NE(door->output().find("Hello, JOHN!"), std::string::npos);
  // Any key but G ends without the hang-up's pauses; the write-back is the
  // same (the hang-up codes are tested in virtual time).
  door->Type("x");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  std::vector<std::string> out = Lines(dir.Read("sfdoors.dat"));
  ASSERT_EQ(out.size(), 39u);
  EXPECT_EQ(out[15], "5430") << "90.5 minutes stay 5430 seconds";
  ExpectMinutesLeft(out[6]);
  out[6] = lines[6];
  EXPECT_EQ(out, lines);
}

// A normal end: the record keeps every byte but the door's flags, times and
// the re-justified field at 80; the user file and the log stay as they were.
TEST_F(FormatRun, PcboardSysComesBackWithOnlyTheDoorsFieldsChanged) {
  std::string pcbSys = PcbSysImage();
  Put(pcbSys, 23, Le16(2));
  pcbSys += "TAIL OF A NEWER PCBOARD";
  dir.Write("pcboard.sys", pcbSys);
  std::vector<std::string> dat(78, "setting");
  dat[28] = "users";
  dat[29] = "caller";
  dir.Write("pcboard.dat", LfText(dat));
  const std::string users = std::string(400, 'A') + UserRecordImage();
  dir.Write("users", users);
  dir.Write("caller3", std::string(70, 'L'));
  auto door = Start("PCBOARD.SYS");
  EXPECT_NE(door->output().find("Hello, JOHN!"), std::string::npos);
  door->Type("x");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  const std::string sys = dir.Read("pcboard.sys");
  ASSERT_EQ(sys.size(), pcbSys.size());
  EXPECT_EQ(sys.substr(80, 4), "AB  ");
  const int left = static_cast<unsigned char>(sys[109]);
  EXPECT_TRUE(left == 60 || left == 59) << left;
  for (std::size_t i = 0; i < sys.size(); ++i) {
    if (i == 54 || i == 55 || (i >= 80 && i < 84) || i == 109) continue;
    EXPECT_EQ(sys[i], pcbSys[i]) << "byte " << i;
  }
  EXPECT_EQ(dir.Read("users"), users);
  EXPECT_EQ(dir.Read("caller3"), std::string(70, 'L'));
}

// Envy writes COM0:, LOCAL and a logon time of 00:00 for the caller it
// runs on the door's standard input and output: with "/FD" he gets the
// door (its terminal check first), his G hangs up, and the lines the door
// does not own go back as Envy wrote them.
TEST_F(FormatRun, EnvysCom0DoorSysIsACallerOnTheLine) {
  const std::string envy = Sample("hosts/envy/door.sys");
  dir.Write("door.sys", envy);
  auto door = Start("DOOR.SYS");
  EXPECT_NE(door->output().find("Hello, Dave!"), std::string::npos);
  EXPECT_EQ(door->output().find("\x1b[?1049h"), std::string::npos) << "no sysop screen";
  door->Type("G");
  EXPECT_TRUE(door->WaitFor("Thanks for calling, Dave!"));
  EXPECT_EQ(door->WaitExit(20000), 62);
  std::vector<std::string> out = Lines(dir.Read("door.sys"));
  std::vector<std::string> in = Lines(envy);
  ASSERT_EQ(out.size(), in.size());
  ExpectMinutesLeft(out[18]);
  out[18] = in[18];
  EXPECT_EQ(out[16], "12-22-26") << "the last call's date, which the door owns";
  out[16] = in[16];
  EXPECT_EQ(out, in) << "COM0:, LOCAL and 00:00 as written";
  EXPECT_NE(dir.Read("door.sys").find("\r\n"), std::string::npos) << "CR LF kept";
}

// WWIV's CHAIN.TXT of 37 lines: its caller, and the file left as it was.
TEST_F(FormatRun, WwivsChainTxtIsReadAndLeftAlone) {
  const std::string chain = Sample("hosts/wwiv/chain.txt");
  dir.Write("chain.txt", chain);
  auto door = Start("CHAIN.TXT");
  EXPECT_NE(door->output().find("Hello, Carol!"), std::string::npos);
  door->Type("x");
  EXPECT_TRUE(door->WaitFor("Please wait while "));
  EXPECT_EQ(door->WaitExit(), 0);
  EXPECT_EQ(dir.Read("chain.txt"), chain);
}

}  // namespace
