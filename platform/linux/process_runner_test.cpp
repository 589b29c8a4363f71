// The process runner with real programs: exit statuses, the working
// directory, a command that never started, one that was killed, and the
// sysop's shell only where there is a console for it.
#include "platform/linux/process_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::TempDir;

// Commands as the door builds them.
Command Sh(std::string line, std::string directory = "") {
  return {.line = std::move(line), .directory = std::move(directory)};
}

Command Interactive(std::string line) {
  return {.line = std::move(line), .directory = "", .interactive = true};
}

std::string Slurp(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

TEST(ProcessRunnerTest, ReturnsTheExitStatus) {
  struct Case {
    const char* line;
    int status;
  };
  PosixProcessRunner runner;
  for (Case c : {Case{"/bin/true", 0}, Case{"/bin/false", 1}, Case{"exit 3", 3},
                 Case{"no-such-program-here 2>/dev/null", 127},
                 Case{"kill -9 $$", -1}}) {
    EXPECT_EQ(runner.Run(Sh(c.line)), c.status) << c.line;
  }
}

TEST(ProcessRunnerTest, RunsInTheWorkingDirectoryGiven) {
  TempDir dir;
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run(Sh("pwd -P > where.txt", dir.path())), 0);
  EXPECT_EQ(Slurp(dir / "where.txt"),
            std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(ProcessRunnerTest, AMissingDirectoryMeansTheCommandNeverStarted) {
  TempDir dir;
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run(Sh("touch ran", dir / "nodir")), -1);
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

TEST(ProcessRunnerTest, TheChildGetsDefaultSignalHandling) {
  // The door ignores SIGPIPE; `yes` writing into a closed pipe must still
  // die of it (status 128 + 13) instead of seeing a write error.
  signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run(
                Sh("(yes 2>/dev/null; echo $? > status) | head -n 1 >/dev/null",
                   dir.path())),
            0);
  EXPECT_EQ(Slurp(dir / "status"), "141\n");
}

TEST(ProcessRunnerTest, TheInteractiveShellIsTheUsersShell) {
  ScopedEnv shell{"SHELL", "/bin/false"};
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Run(Interactive("")), 1);
  ScopedEnv noShell{"SHELL", std::nullopt};
  EXPECT_EQ(runner.Run(Interactive("exit 4")), 4);
}

TEST(ProcessRunnerTest, TheInteractiveShellRunsOnTheConsoleOrNotAtAll) {
  Pty pty;
  PosixProcessRunner runner;
  runner.SetConsole(pty.slave(), pty.slave());
  EXPECT_EQ(runner.Run(Interactive("echo on-the-console")), 0);
  EXPECT_NE(ReadUntil(pty.master(), "on-the-console").find("on-the-console"),
            std::string::npos);
  runner.SetConsole(-1, -1);
  EXPECT_EQ(runner.Run(Interactive("exit 0")), -1);
}

}  // namespace
}  // namespace platform::posix
