// The sample door run for real on a TCP connection, handed to it the way a
// socket BBS hands one: open as a descriptor that DOOR32.SYS names. The
// caller is the real Debian telnet client on a pseudo-terminal, so what the
// test reads is what the caller's screen shows; only loopback addresses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <csignal>

#include "tests/line_harness.h"
#include "tests/pty_harness.h"

namespace {

using line_harness::kTcpHandle;
using line_harness::LineDoor;
using line_harness::LineKind;
using line_harness::TcpDoor32Sys;
using pty_harness::PtyDoor;
using pty_harness::ScratchDir;

const std::string kDoor = BIN_DIR "/sample-door";
const std::string kTelnet = "/usr/bin/telnet";
const std::string kPrompt = "Press a key (G = goodbye): ";
constexpr int kAtOnceMs = 2000;  // a generous bound, as for the other lines

// A listening socket on 127.0.0.1 and a port the kernel chose.
struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(fd, 1) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
  }
  ~Listener() { close(fd); }

  // The next connection, or -1 after `ms`.
  int Accept(int ms) const {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, ms) <= 0) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }

  int fd = -1;
  int port = 0;
};

// The door as a socket BBS starts it: the caller's socket open on
// kTcpHandle, standard input and output /dev/null, standard error a log.
pid_t StartDoorOn(int socketFd, const std::string& dir) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  int log = open((dir + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(log, 2);
  if (socketFd == kTcpHandle) {
    fcntl(kTcpHandle, F_SETFD, 0);
  } else {
    dup2(socketFd, kTcpHandle);
  }
  if (chdir(dir.c_str()) != 0) _exit(126);
  unsetenv("DOOR_CONSOLE");
  unsetenv("DOOR_TELNET");
  execl(kDoor.c_str(), kDoor.c_str(), "DOOR.CFG", "/FD", nullptr);
  _exit(127);
}

// The door's exit code, or -1 when it has not ended within `ms`.
int WaitForDoor(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// What the telnet client showed once the connection was made.
std::string Screen(const PtyDoor& telnet) {
  const std::string& all = telnet.output();
  std::size_t at = all.find("Escape character is");
  return at == std::string::npos ? all : all.substr(at);
}

class TelnetRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kTelnet.c_str(), X_OK), 0)
        << "the telnet client is missing: sudo ./setup.sh";
    dir.Write("DOOR.CFG", "door32.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door32.sys", TcpDoor32Sys());
    ASSERT_GT(listener.port, 0);
    telnet = std::make_unique<PtyDoor>(
        std::vector<std::string>{kTelnet, "127.0.0.1",
                                 std::to_string(listener.port)},
        dir.path());
    int socketFd = listener.Accept(5000);
    ASSERT_GE(socketFd, 0) << telnet->output();
    door = StartDoorOn(socketFd, dir.path());
    close(socketFd);
    // The terminal check goes through the client to its terminal, and the
    // terminal's answer back through the client to the door.
    ASSERT_TRUE(telnet->WaitFor("\x1b[6n")) << telnet->output();
    telnet->Type("\x1b[12;1R");
    ASSERT_TRUE(telnet->WaitFor("\xC3\xA9\x1b[6n")) << telnet->output();
    telnet->Type("\x1b[12;3R");  // a CP437 terminal
    ASSERT_TRUE(telnet->WaitFor(kPrompt)) << telnet->output();
  }
  // A door still running is ended (WaitForDoor kills it when its time is
  // up, here at once).
  void TearDown() override {
    if (door > 0) WaitForDoor(door, 0);
  }

  ScratchDir dir;
  Listener listener;
  std::unique_ptr<PtyDoor> telnet;
  pid_t door = -1;
};

TEST_F(TelnetRun, TheCallerSeesCleanScreensAndHisKeysArrive) {
  EXPECT_NE(Screen(*telnet).find("Hello, Alice!"), std::string::npos);
  telnet->Type("g");
  ASSERT_TRUE(telnet->WaitFor("Thanks for calling, Alice!")) << telnet->output();
  // The door's hang-up closes the connection, and the client says so.
  EXPECT_TRUE(telnet->WaitFor("Connection closed by foreign host.", 15000))
      << telnet->output();
  EXPECT_EQ(WaitForDoor(door, 15000), 62);
  door = -1;
  const std::string screen = Screen(*telnet);
  EXPECT_EQ(screen.find('\xff'), std::string::npos) << "no telnet command shown";
  EXPECT_EQ(screen.find("12;1R"), std::string::npos)
      << "the client did not echo the answer itself";
  const std::size_t prompt = screen.find(kPrompt);
  const std::size_t thanks = screen.find("Thanks for calling");
  ASSERT_LT(prompt, thanks);
  const std::string afterPrompt =
      screen.substr(prompt + kPrompt.size(), thanks - prompt - kPrompt.size());
  EXPECT_EQ(std::count(afterPrompt.begin(), afterPrompt.end(), 'g'), 1)
      << "the key came back once, as the door's echo: " << afterPrompt;
  EXPECT_EQ(dir.Read("door32.sys"), TcpDoor32Sys()) << "not handed back";
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

TEST_F(TelnetRun, TheCallerHangingUpEndsTheDoorAtOnce) {
  telnet->Signal(SIGKILL);  // the client gone: its socket closes
  EXPECT_EQ(WaitForDoor(door, kAtOnceMs), 0);
  door = -1;
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
  EXPECT_EQ(dir.Read("stderr.log"), "");
}

// The BBS's SIGHUP ends a door on a socket the same way as on the other
// lines, and so does the connection closing under a caller that spoke
// only as much telnet as a raw client does.
TEST(TcpLineRun, AHangUpAtThePromptEndsTheDoorAtOnce) {
  for (bool signal : {true, false}) {
    ScratchDir dir;
    dir.Write("DOOR.CFG", "door32.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door32.sys", TcpDoor32Sys());
    line_harness::AwayFromTheHalfMinute();
    LineDoor door(LineKind::kTcp, {kDoor, "DOOR.CFG", "/FD"}, dir.path());
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.WaitFor("\x1b[6n")) << door.output();
    EXPECT_EQ(door.output().rfind("\xff\xfb\x01\xff\xfb\x03", 0), 0u)
        << "the offers come first";
    door.Type("\xff\xfd\x01\xff\xfd\x03\x1b[12;1R");
    ASSERT_TRUE(door.WaitFor("\xC3\xA9\x1b[6n")) << door.output();
    door.Type("\x1b[12;3R");  // a CP437 terminal
    ASSERT_TRUE(door.WaitFor(kPrompt)) << door.output();
    if (signal) {
      door.Signal(SIGHUP);
    } else {
      door.CloseLine();
    }
    EXPECT_EQ(door.WaitExit(kAtOnceMs), 0) << (signal ? "SIGHUP" : "closed");
    EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
  }
}

// Synchronet's DOOR32.SYS for a native standard-I/O door: the caller on the
// door's pseudo-terminal. Even without "/FD" nothing meant for the sysop's
// console (its alternate screen, its status line) reaches the caller.
TEST(Door32StdioRun, TheCallerOnStandardIoSeesOnlyTheDoor) {
  for (const char* fd : {"/FD", ""}) {
    ScratchDir dir;
    dir.Write("DOOR.CFG", "door32.sys\nTest BBS\nPat\nSysop\n");
    const std::string sys =
        "0\n-1\n38400\nSynchronet BBS for Linux  Version 3.20\n14\n"
        "Jane Roe\nJayro\n90\n59\n1\n2\n";
    dir.Write("door32.sys", sys);
    std::vector<std::string> argv{kDoor, "DOOR.CFG"};
    if (*fd != '\0') argv.push_back(fd);
    PtyDoor door(argv, dir.path(), {{"DOOR_TELNET", ""}});
    ASSERT_TRUE(door.WaitFor("\x1b[6n")) << door.output();
    EXPECT_EQ(door.output().rfind("\x1b[6n", 0), 0u) << fd << door.output();
    door.Type("\x1b[12;1R");
    ASSERT_TRUE(door.WaitFor("\xC3\xA9\x1b[6n")) << door.output();
    door.Type("\x1b[12;3R");  // a CP437 terminal
    ASSERT_TRUE(door.WaitFor(kPrompt)) << door.output();
    EXPECT_NE(door.output().find("Hello, Jane!"), std::string::npos);
    door.Type("x");
    EXPECT_EQ(door.WaitExit(), 0) << fd;
    EXPECT_NE(door.output().find("Please wait while "), std::string::npos);
    EXPECT_EQ(door.output().find("\x1b[?1049h"), std::string::npos) << fd;
    EXPECT_EQ(dir.Read("door32.sys"), sys) << "not handed back";
  }
}

// Synchronet's socket door: its DOOR32.SYS names a loopback connection that
// is its own pass-through, telnet already taken out: not one telnet byte
// goes to the caller. A BBS that hands over the caller's own connection on
// the same kind of socket still gets telnet.
TEST(Door32SocketRun, SynchronetsPassThroughGetsNoTelnet) {
  struct BbsCase {
    const char* software;
    bool telnet;
  };
  for (const BbsCase& c : {BbsCase{"Synchronet BBS for Linux  Version 3.22a", false},
                           BbsCase{"Mystic BBS 1.12 A48", true}}) {
    SCOPED_TRACE(c.software);
    ScratchDir dir;
    dir.Write("DOOR.CFG", "door32.sys\nTest BBS\nPat\nSysop\n");
    dir.Write("door32.sys", "2\n" + std::to_string(kTcpHandle) + "\n38400\n" +
                                c.software + "\n1\nAlice Smith\nalice\n50\n60\n1\n1\n");
    LineDoor door(LineKind::kTcp, {kDoor, "DOOR.CFG"}, dir.path(), {{"DOOR_TELNET", ""}});
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.WaitFor("\x1b[6n")) << door.output();
    EXPECT_EQ(door.output().rfind("\xff\xfb\x01\xff\xfb\x03", 0) == 0, c.telnet)
        << door.output();
    door.Type("\x1b[12;1R");
    ASSERT_TRUE(door.WaitFor("\xC3\xA9\x1b[6n")) << door.output();
    door.Type("\x1b[12;3R");  // a CP437 terminal
    ASSERT_TRUE(door.WaitFor(kPrompt)) << door.output();
    if (!c.telnet) {
      EXPECT_EQ(door.output().find('\xff'), std::string::npos) << "no telnet byte";
    }
    door.Type("g");
    ASSERT_TRUE(door.WaitFor("Thanks for calling, Alice!")) << door.output();
    EXPECT_EQ(door.WaitExit(15000), 62);
    if (!c.telnet) {
      EXPECT_EQ(door.output().find('\xff'), std::string::npos) << "no telnet byte";
    }
    EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
  }
}

// WWIV hands a door its socket on the command line (%H) and writes comm type
// 0 in DOOR32.SYS: "/SOCKET:n" names the descriptor, and the door speaks
// telnet on it as on a socket DOOR32.SYS names.
TEST(InheritedSocketRun, TheSocketSwitchPutsTheCallerOnTheSocket) {
  ScratchDir dir;
  dir.Write("DOOR.CFG", "door32.sys\nTest BBS\nPat\nSysop\n");
  const std::string sys = "0\n0\n38400\nWWIV 5.9.0.3620\n1\nAlice Smith\nalice\n50\n3600\n1\n1\n";
  dir.Write("door32.sys", sys);
  LineDoor door(LineKind::kTcp,
                {kDoor, "DOOR.CFG", "/SOCKET:" + std::to_string(kTcpHandle)}, dir.path(),
                {{"DOOR_TELNET", ""}});
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.WaitFor("\x1b[6n")) << door.output();
  EXPECT_EQ(door.output().rfind("\xff\xfb\x01\xff\xfb\x03", 0), 0u) << "telnet offers first";
  door.Type("\xff\xfd\x01\xff\xfd\x03\x1b[12;1R");
  ASSERT_TRUE(door.WaitFor("\xC3\xA9\x1b[6n")) << door.output();
  door.Type("\x1b[12;3R");  // a CP437 terminal
  ASSERT_TRUE(door.WaitFor(kPrompt)) << door.output();
  EXPECT_NE(door.output().find("Hello, Alice!"), std::string::npos);
  door.Type("g");
  ASSERT_TRUE(door.WaitFor("Thanks for calling, Alice!")) << door.output();
  EXPECT_EQ(door.WaitExit(15000), 62);
  EXPECT_EQ(dir.Read("door32.sys"), sys) << "not handed back";
  EXPECT_FALSE(dir.Exists("PCULLIS.ERR")) << dir.Read("PCULLIS.ERR");
}

}  // namespace
