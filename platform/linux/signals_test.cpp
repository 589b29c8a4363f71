// Signals: a hang-up or termination only sets the stop flag, SIGPIPE does
// not kill, and a terminal left in raw mode gets its settings back when the
// process dies of a fatal signal or calls exit().
#include "platform/linux/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/raw_mode.h"
#include "platform/linux/terminal_console.h"
#include "platform/video_screen.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;

bool Canonical(const termios& settings) {
  return (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
}

// Forks a child that takes the pty into raw mode and then ends through
// `end`; returns the child's wait status.
template <typename End>
int RunChildInRawMode(const Pty& pty, End end) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallSignalHandling();
    auto* raw = new RawMode(pty.slave());  // never destroyed on purpose
    if (Canonical(pty.SlaveSettings()) || !raw->terminal()) _exit(99);
    end();
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(SignalsTest, FatalSignalsRestoreRawTerminalsBeforeDying) {
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    ASSERT_TRUE(Canonical(pty.SlaveSettings()));
    int status = RunChildInRawMode(pty, [sig] { raise(sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(Canonical(pty.SlaveSettings()));
  }
}

TEST(SignalsTest, ExitRestoresRawTerminals) {
  Pty pty;
  int status = RunChildInRawMode(pty, [] { std::exit(7); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(Canonical(pty.SlaveSettings()));
}

// A console that showed its alternate screen leaves it when the process dies
// of a fatal signal, so the sysop gets the terminal back as it was.
TEST(SignalsTest, AFatalSignalLeavesTheAlternateScreen) {
  Pty pty;
  int status = RunChildInRawMode(pty, [&pty] {
    TerminalConsole* console = new TerminalConsole(pty.slave(), pty.slave());
    console->Show(VideoScreen{});  // never destroyed on purpose
    raise(SIGABRT);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  std::string out = test_support::ReadUntil(pty.master(), "\x1b[?1049l");
  EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0m\x1b[?25h\x1b[?1049l"), std::string::npos) << out;
}

TEST(SignalsTest, WithoutTheRegistryRawModeWouldSurviveTheCrash) {
  // The control case: a terminal the registry does not know stays raw.
  Pty pty;
  int status = RunChildInRawMode(pty, [&pty] {
    UnregisterRawTerminal(pty.slave());
    raise(SIGABRT);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(Canonical(pty.SlaveSettings()));
}

TEST(SignalsTest, WriteToAClosedPipeFailsInsteadOfKilling) {
  InstallSignalHandling();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  errno = 0;
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}

TEST(SignalsTest, HangUpTerminationAndInterruptSetTheStopFlagAndWakeThePipe) {
  InstallSignalHandling();
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    ClearStopSignal();
    ASSERT_FALSE(StopSignalled());
    raise(sig);
    EXPECT_TRUE(StopSignalled());
    char byte = 0;
    EXPECT_EQ(read(SignalWakeFd(), &byte, 1), 1);
    ClearStopSignal();
    EXPECT_FALSE(StopSignalled());
  }
}

// A stop signal that came before the handlers (here: pending while blocked,
// as a BBS may leave it) is taken the orderly way once they are in place.
TEST(SignalsTest, AStopSignalFromBeforeTheHandlersEndsInOrder) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, sig);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      ClearStopSignal();
      raise(sig);
      InstallSignalHandling();
      _exit(StopSignalled() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the signal was not taken";
  }
}

TEST(SignalsTest, RegistryRestoresEveryRegisteredTerminal) {
  Pty first;
  Pty second;
  RawMode rawFirst(first.slave());
  RawMode rawSecond(second.slave());
  ASSERT_FALSE(Canonical(first.SlaveSettings()));
  RestoreRawTerminals();
  EXPECT_TRUE(Canonical(first.SlaveSettings()));
  EXPECT_TRUE(Canonical(second.SlaveSettings()));
}

}  // namespace
}  // namespace platform::posix
