// The caller's hang-up, run for real on every kind of line a BBS gives a
// native door: a pseudo-terminal, a socket pair and two pipes in channel
// mode, and a pseudo-terminal as the COM device. The BBS reports a hang-up
// with SIGHUP, or the line simply closes; either way the door ends at once
// and hands the drop file back, also while its output is blocked.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/test_support.h"
#include "tests/line_harness.h"
#include "tests/pty_harness.h"

namespace {

using line_harness::AwayFromTheHalfMinute;
using line_harness::LineDoor;
using line_harness::LineKind;
using line_harness::NameOf;
using pty_harness::Lines;
using pty_harness::RemoteDoorSys;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/sample-door";
const std::string kPrompt = "Press a key (G = goodbye): ";

// A generous bound for "at once": far below the half minute for which the
// input loop may sleep and the 8 s of a modem's hang-up, far above what the
// exit takes.
constexpr int kAtOnceMs = 2000;

constexpr LineKind kChannels[] = {LineKind::kPty, LineKind::kSocketPair,
                                  LineKind::kPipe};
constexpr LineKind kAllLines[] = {LineKind::kPty, LineKind::kSocketPair,
                                  LineKind::kPipe, LineKind::kDevicePty};

enum class HangUp { kSighup, kSigterm, kLineCloses };

std::string NameOf(HangUp way) {
  switch (way) {
    case HangUp::kSighup: return "SIGHUP";
    case HangUp::kSigterm: return "SIGTERM";
    case HangUp::kLineCloses: return "the line closing";
  }
  return "?";
}

void Do(LineDoor& door, HangUp way) {
  switch (way) {
    case HangUp::kSighup: door.Signal(SIGHUP); break;
    case HangUp::kSigterm: door.Signal(SIGTERM); break;
    case HangUp::kLineCloses: door.CloseLine(); break;
  }
}

// One BBS directory for one run, its drop file an hour old, so that a
// rewrite shows in its time.
struct Bbs {
  Bbs() {
    dir.Write("door.cfg", "door.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door.sys", RemoteDoorSys());
    std::filesystem::last_write_time(
        dir.path() + "/door.sys",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    std::filesystem::create_directory(dir.path() + "/node1");
  }

  // Starts the sample door on `kind` and answers its terminal check as an
  // CP437 ANSI terminal.
  std::unique_ptr<LineDoor> Start(LineKind kind,
                                  std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv{kDoor, "DOOR.CFG"};
    if (kind != LineKind::kDevicePty) argv.push_back("/FD");
    auto door = std::make_unique<LineDoor>(kind, argv, dir.path(), env);
    EXPECT_TRUE(door->started());
    EXPECT_TRUE(pty_harness::AnswerAsCp437Terminal(*door)) << NameOf(kind);
    return door;
  }

  std::unique_ptr<LineDoor> StartAtPrompt(LineKind kind,
                                          std::map<std::string, std::string> env = {}) {
    auto door = Start(kind, std::move(env));
    EXPECT_TRUE(door->WaitFor(kPrompt)) << NameOf(kind) << ": " << door->output();
    return door;
  }

  bool DropFileRewritten() const {
    return std::filesystem::last_write_time(dir.path() + "/door.sys") >
           std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  }

  ScratchDir dir;
};

TEST(LineRun, AHangUpAtThePromptEndsTheDoorAtOnce) {
  for (LineKind kind : kAllLines) {
    for (HangUp way : {HangUp::kSighup, HangUp::kLineCloses}) {
      std::string label = std::string(NameOf(kind)) + ", " + NameOf(way);
      Bbs bbs;
      AwayFromTheHalfMinute();
      auto door = bbs.StartAtPrompt(kind);
      Do(*door, way);
      EXPECT_EQ(door->WaitExit(kAtOnceMs), 0) << label;
      EXPECT_TRUE(bbs.DropFileRewritten()) << label;
      EXPECT_FALSE(bbs.dir.Exists("PCULLIS.ERR")) << label << ": " << bbs.dir.Read("PCULLIS.ERR");
      EXPECT_EQ(door->output().find("Thank you for using"), std::string::npos) << label;
    }
  }
}

// The caller stops reading while the door sends a long screen: its output
// is blocked when the BBS sends one signal, or the line goes.
TEST(LineRun, AHangUpEndsADoorWhoseOutputIsBlocked) {
  std::string screen;
  while (screen.size() < (4 << 20)) screen += "\x1b[C" + std::string(70, '#') + "\r\n";
  for (LineKind kind : kChannels) {
    for (HangUp way : {HangUp::kSighup, HangUp::kSigterm, HangUp::kLineCloses}) {
      std::string label = std::string(NameOf(kind)) + ", " + NameOf(way);
      Bbs bbs;
      bbs.dir.Write("WELCOME.ANS", screen);
      auto door = bbs.Start(kind);
      EXPECT_TRUE(door->WaitFor("Hello, ALICE!")) << label;
      ASSERT_TRUE(platform::posix::test_support::WaitUntilBlockedWriting(
          door->pid(), door->callerOutput()))
          << label << ": still sending";
      Do(*door, way);
      EXPECT_EQ(door->WaitExit(kAtOnceMs, false), 0) << label;
      EXPECT_TRUE(bbs.DropFileRewritten()) << label;
      EXPECT_FALSE(bbs.dir.Exists("PCULLIS.ERR")) << label;
    }
  }
}

// Goodbye on a channel: no modem commands and no DTR steps. A socket is
// shut down; on a pseudo-terminal or a pipe the door asks Synchronet (whose
// node directory SBBSNODE names) to hang up, with hangup.now.
TEST(LineRun, GoodbyeOnAChannelEndsTheCallOrAsksTheBbsTo) {
  for (LineKind kind : kChannels) {
    const char* label = NameOf(kind);
    Bbs bbs;
    auto door = bbs.StartAtPrompt(kind, {{"SBBSNODE", bbs.dir.path() + "/node1/"}});
    door->Type("g");
    EXPECT_EQ(door->WaitExit(kAtOnceMs), 62) << label;
    EXPECT_NE(door->output().find("Thanks for calling, ALICE!"), std::string::npos) << label;
    EXPECT_EQ(door->output().find("ATH1"), std::string::npos) << label;
    EXPECT_TRUE(bbs.DropFileRewritten()) << label;
    EXPECT_EQ(bbs.dir.Exists("node1/hangup.now"), kind != LineKind::kSocketPair) << label;
  }
}

}  // namespace
