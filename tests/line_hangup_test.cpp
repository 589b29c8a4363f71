// The caller's hang-up, run for real on every kind of line a BBS gives a
// native door: a pseudo-terminal, a socket pair and two pipes in channel
// mode, and a pseudo-terminal as the COM device. The BBS reports a hang-up
// with SIGHUP, or the line simply closes; either way the door ends at once
// and hands the drop file back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/line_harness.h"
#include "tests/pty_harness.h"

namespace {

using line_harness::AwayFromTheHalfMinute;
using line_harness::LineDoor;
using line_harness::LineKind;
using line_harness::NameOf;
using pty_harness::Lines;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/sample-door";
const std::string kPrompt = "Press a key (G = goodbye): ";

// The example BBS's DOOR.SYS as a remote call on COM1, bare LF.
std::string RemoteDoorSys() {
  std::ifstream in(SOURCE_DIR "/examples/bbs/DOOR.SYS", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines = Lines(text.str());
  lines[0] = "COM1:";
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A generous bound for "at once": far below the half minute the loop may
// sleep, far above what the exit takes.
constexpr int kAtOnceMs = 2000;

class LineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door.sys", RemoteDoorSys());
    std::filesystem::last_write_time(
        dir.path() + "/door.sys",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }

  // Starts the sample door on `kind` and brings it to its prompt.
  std::unique_ptr<LineDoor> Start(LineKind kind,
                                  std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv{kDoor, "DOOR.CFG"};
    if (kind != LineKind::kDevicePty) argv.push_back("/FD");
    auto door = std::make_unique<LineDoor>(kind, argv, dir.path(), env);
    EXPECT_TRUE(door->started());
    EXPECT_TRUE(door->WaitFor("\x1b[6n")) << NameOf(kind);
    door->Type("\x1b[12;1R");
    EXPECT_TRUE(door->WaitFor(kPrompt)) << NameOf(kind) << ": " << door->output();
    return door;
  }

  bool DropFileRewritten() const {
    return std::filesystem::last_write_time(dir.path() + "/door.sys") >
           std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  }

  ScratchDir dir;
};

constexpr LineKind kChannelKinds[] = {LineKind::kPty, LineKind::kSocketPair,
                                      LineKind::kPipe};

TEST_F(LineRun, TheLineClosingAtThePromptEndsTheDoorAtOnce) {
  for (LineKind kind : {LineKind::kPty, LineKind::kSocketPair, LineKind::kPipe,
                        LineKind::kDevicePty}) {
    SetUp();
    AwayFromTheHalfMinute();
    auto door = Start(kind);
    auto hungUp = LineDoor::Clock::now();
    door->CloseLine();
    EXPECT_EQ(door->WaitExit(kAtOnceMs), 0) << NameOf(kind);
    EXPECT_TRUE(DropFileRewritten()) << NameOf(kind);
    EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << NameOf(kind) << ": " << dir.Read("PCULLIS.ERR");
    (void)hungUp;
  }
}

}  // namespace
