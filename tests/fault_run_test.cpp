// mercador run for real while the machine fails it: the disk full, a
// directory it must write mounted read-only, the caller's line hung up or
// closed during the download and during GRANT.BAT. The packet item is bought
// each time; whatever happens, the caller is charged with every grant and
// his key is sent or kept for the sysop (or named for him), or he is told he
// was not charged and nothing is granted. The mounts need root: without it
// those cases skip themselves.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/mercador_call.h"
#include "tests/pty_harness.h"

namespace {

namespace fs = std::filesystem;
using pty_harness::Lines;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/mercador";
using mercador_call::kAliceExpiry;

enum class Fault {
  kDiskFull,          // the door's home on a file system with no room left
  kBbsReadOnly,       // the BBS directory (DOOR.SYS, SFUSERS.DAT) read-only
  kPacketReadOnly,    // the packet directory read-only
  kHangUpInDownload,  // SIGHUP while ONP.BAT runs
  kLineClosedInDownload,  // the caller's end of the line closed then
  kHangUpInGrantBat,  // SIGHUP while GRANT.BAT runs
};

struct Case {
  const char* name;
  Fault fault;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A mount made for one test, undone at its end.
class Mount {
 public:
  bool Tmpfs(const std::string& at, const char* options) {
    made_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    at_ = at;
    return made_;
  }
  bool ReadOnlyBind(const std::string& at) {
    at_ = at;
    made_ = mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (made_ && mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      Undo();
    return made_;
  }
  void Undo() {
    if (made_) umount2(at_.c_str(), MNT_DETACH);
    made_ = false;
  }
  ~Mount() { Undo(); }

 private:
  std::string at_;
  bool made_ = false;
};

// Waits up to 10 s for the end of the script whose process number is in
// `pidFile` (true when it has ended, or had already).
bool Ended(const std::string& pidFile) {
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  if (pid <= 0) return false;
  const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (ends < 0) return errno == ESRCH;
  pollfd end{ends, POLLIN, 0};
  const bool ended = poll(&end, 1, 10000) == 1;
  close(ends);
  return ended;
}

class FaultRun : public ::testing::TestWithParam<Case> {
 protected:
  std::string Home() const { return dir.path() + "/home"; }
  std::string Read(const std::string& name) const { return dir.Read("home/" + name); }
  bool Exists(const std::string& name) const { return dir.Exists("home/" + name); }
  std::string Line(const std::string& file, int number) const {
    std::vector<std::string> lines = Lines(Read(file));
    return number <= int(lines.size()) ? lines[number - 1] : "<missing>";
  }
  std::size_t Charges() const {
    std::size_t n = 0;
    for (const std::string& line : Lines(Read("SYSOP.CHG")))
      if (line.find("\"ALICE CALLER\"") != std::string::npos) ++n;
    return n;
  }

  // The example BBS in home/, the caller on the line at 38400.
  void MakeBbs() {
    fs::copy(SOURCE_DIR "/examples/mercador", Home(), fs::copy_options::recursive);
    ASSERT_EQ(std::system((Home() + "/make_bbs.sh").c_str()), 0);
    std::vector<std::string> lines = Lines(Read("SFDOORS.DAT"));
    lines[4] = "38400";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    dir.Write("home/SFDOORS.DAT", text);
    fs::create_directory(dir.path() + "/received");
  }

  // The next caller's start of the door: he quits at the catalogue.
  void NextStart() {
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, Home(), {}, dir.path() + "/next.err");
    ASSERT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    caller.Answer("\x1b[6n", "\x1b[12;1R");
    caller.Answer("\xC3\xA9\x1b[6n", "\x1b[12;3R");
    caller.Answer("Press Any Key to Continue", "x");
    caller.Answer("ENTER: ", "\r");
    EXPECT_GE(door.WaitExit(20000), 0);
  }

  ScratchDir dir;
};

TEST_P(FaultRun, ChargedWithEveryGrantAndTheKeySentOrKeptOrNotChargedAtAll) {
  const Case& c = GetParam();
  Mount mount;
  fs::create_directory(Home());
  if (c.fault == Fault::kDiskFull) {
    if (geteuid() != 0 || !mount.Tmpfs(Home(), "size=1m")) GTEST_SKIP() << "no tmpfs mount";
  }
  MakeBbs();
  const std::string users = Read("BBS/SFUSERS.DAT");
  const std::string doorSys = Read("BBS/DOOR.SYS");
  if (c.fault == Fault::kDiskFull) {
    // Every block taken: a file grown until the disk refuses more.
    std::ofstream filler(Home() + "/FILLER", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  if (c.fault == Fault::kBbsReadOnly || c.fault == Fault::kPacketReadOnly) {
    const std::string at = Home() + (c.fault == Fault::kBbsReadOnly ? "/BBS" : "/PACKET");
    if (geteuid() != 0 || !mount.ReadOnlyBind(at)) GTEST_SKIP() << "no read-only mount";
  }
  if (c.fault == Fault::kHangUpInDownload || c.fault == Fault::kLineClosedInDownload) {
    // A sender that takes its time: the hang-up comes while it runs.
    dir.Write("home/ONP.BAT", "#!/bin/sh\necho $$ > SENDER.PID\nsleep 30\necho sent > SENT\n");
  }
  if (c.fault == Fault::kHangUpInGrantBat)
    // Slow the first time only: the next start runs it again, to its end.
    dir.Write("home/GRANT.BAT",
              "#!/bin/sh\nif [ -e GRANT.RUNS ]; then touch GRANT.DONE; exit 0; fi\n"
              "echo $$ > GRANT.RUNS\nsleep 30\ntouch GRANT.DONE\n");

  // Whatever else the door asks, the caller gives up: no protocol, no
  // second try, no other purchase, nothing more at the catalogue.
  const struct {
    const char* prompt;
    const char* keys;
  } answers[] = {{"[y/n]", "n"}, {"Press Any Key", "x"}, {"ENTER: ", "\r"},
                 {"Please select A, B, or C. ", "q"}, {"the sysop keeps your order", "n"}};
  // Reads until the door has shown `prompt` since the caller's last answer
  // (true), or has ended, or asks one of the questions above instead.
  auto shows = [&](PtyDoor& door, std::size_t from, const std::string& prompt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (door.output().find(prompt, from) == std::string::npos) {
      for (const auto& a : answers)
        if (door.output().find(a.prompt, from) != std::string::npos) return false;
      if (door.exited() || std::chrono::steady_clock::now() > deadline) return false;
      door.WaitExit(20);
    }
    return true;
  };

  std::string seen;
  {
    PtyDoor door({kDoor, "MERCADOR.CFG", "/FD"}, Home(), {}, dir.path() + "/door.err");
    ASSERT_TRUE(door.started());
    mercador_call::Caller<PtyDoor> caller(door, door.master(), false);
    caller.Choose(4);
    caller.Pay();
    if (c.fault == Fault::kHangUpInGrantBat) {
      for (int i = 0; i < 1000 && !Exists("GRANT.RUNS"); ++i) door.WaitFor("\x01never\x01", 10);
      ASSERT_TRUE(Exists("GRANT.RUNS"));
      door.Signal(SIGHUP);
    } else if (shows(door, caller.mark, "Enter your BBS name then press Enter: ")) {
      caller.mark = door.output().size();
      caller.Type("Nite Owl\r");
      if (shows(door, caller.mark, "Would you like a Receipt [y/N]")) {
        caller.mark = door.output().size();
        caller.Type("y");
      }
      if (shows(door, caller.mark, "Please select A, B, or C. ")) {
        caller.mark = door.output().size();
        caller.Type("c");
      }
      if (c.fault == Fault::kHangUpInDownload || c.fault == Fault::kLineClosedInDownload) {
        ASSERT_TRUE(door.WaitFor("BEGIN YOUR DOWNLOAD NOW!", 10000, caller.mark));
        for (int i = 0; i < 1000 && !Exists("SENDER.PID"); ++i) door.WaitFor("\x01never\x01", 10);
        ASSERT_TRUE(Exists("SENDER.PID"));
        if (c.fault == Fault::kHangUpInDownload) door.Signal(SIGHUP);
        else door.CloseLine();
      }
    }
    // Each question the door asks is answered, until it ends.
    for (int turn = 0; turn < 12; ++turn) {
      bool answered = false;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!answered && !door.exited() && std::chrono::steady_clock::now() < deadline) {
        door.WaitExit(20);
        for (const auto& a : answers) {
          if (door.output().find(a.prompt, caller.mark) == std::string::npos) continue;
          caller.mark = door.output().size();
          caller.Type(a.keys);
          answered = true;
          break;
        }
      }
      if (!answered) break;
    }
    const int status = door.WaitExit(20000);
    EXPECT_GE(status, 0) << "the door ended by itself: "
                         << mercador_call::Printable(door.output().substr(caller.mark));
    seen = door.output();
  }
  // The room comes back and the directories are writable again, as the
  // sysop makes them, for the next start.
  fs::remove(Home() + "/FILLER");
  if (c.fault != Fault::kDiskFull) mount.Undo();
  if (c.fault == Fault::kHangUpInDownload || c.fault == Fault::kLineClosedInDownload ||
      c.fault == Fault::kHangUpInGrantBat) {
    // What the door ran was ended with it: nothing of it finishes later.
    const char* pidFile = c.fault == Fault::kHangUpInGrantBat ? "GRANT.RUNS" : "SENDER.PID";
    EXPECT_TRUE(Ended(Home() + "/" + pidFile)) << "what the door ran outlived it";
    EXPECT_FALSE(Exists("SENT"));
    EXPECT_FALSE(Exists("GRANT.DONE"));
  }
  for (const char* name : {"SYSOP.CHG", "ONLINE.LOG", "PCULLIS.ERR"})
    if (Exists(name)) {
      EXPECT_NE(Read(name), "") << name << " left empty";
    }
  ASSERT_LE(Charges(), 1u);
  const bool charged = Charges() == 1;
  RecordProperty("outcome", charged ? "charged" : "not charged");
  if (!charged) {
    EXPECT_NE(seen.find("You have NOT been charged"), std::string::npos)
        << mercador_call::Printable(seen);
    EXPECT_EQ(Read("BBS/SFUSERS.DAT"), users);
    EXPECT_EQ(Read("BBS/DOOR.SYS"), doorSys);
    EXPECT_EQ(Line("SFDOORS.DAT", 11), "20");
    return;
  }
  NextStart();
  // Every grant: the level and time in the drop file, the expiry in both of
  // the BBS's files.
  EXPECT_EQ(Line("SFDOORS.DAT", 11), "25");
  EXPECT_EQ(Line("SFDOORS.DAT", 16), "4200");
  EXPECT_NE(Line("BBS/DOOR.SYS", 25), Lines(doorSys)[24]);
  EXPECT_NE(Read("BBS/SFUSERS.DAT").substr(kAliceExpiry, 4), users.substr(kAliceExpiry, 4));
  // The key: received whole, kept for the sysop, or named to him.
  bool kept = false;
  std::error_code none;
  for (const auto& folder : fs::directory_iterator(Home() + "/UNDELIVERED", none))
    kept = kept || fs::exists(folder.path() / "PURCHASE.TXT");
  const bool named = Read("ONLINE.LOG").find("the packet was never made or sent") !=
                     std::string::npos;
  const bool received = fs::exists(dir.path() + "/received/REGISTER.KEY");
  EXPECT_TRUE(received || kept || named) << Read("ONLINE.LOG");
  EXPECT_TRUE(fs::is_empty(Home() + "/PACKET"));
  EXPECT_FALSE(Exists("CUSTOM.LST"));
  EXPECT_TRUE(!fs::exists(Home() + "/JOURNAL") || fs::is_empty(Home() + "/JOURNAL"))
      << dir.Read("next.err");
  if (c.fault == Fault::kHangUpInGrantBat) {
    // Stopped before its end, the grant command was run again by the next
    // start, which said so.
    EXPECT_TRUE(Exists("GRANT.DONE"));
    EXPECT_NE(Read("ONLINE.LOG").find("  GRANT.BAT run late"), std::string::npos)
        << Read("ONLINE.LOG");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failing, FaultRun,
    ::testing::Values(Case{"the disk full", Fault::kDiskFull},
                      Case{"the BBS directory read-only", Fault::kBbsReadOnly},
                      Case{"the packet directory read-only", Fault::kPacketReadOnly},
                      Case{"a hang-up during the download", Fault::kHangUpInDownload},
                      Case{"the line closed during the download", Fault::kLineClosedInDownload},
                      Case{"a hang-up during GRANT.BAT", Fault::kHangUpInGrantBat}),
    [](const ::testing::TestParamInfo<Case>& row) {
      std::string name;
      for (const char* c = row.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
