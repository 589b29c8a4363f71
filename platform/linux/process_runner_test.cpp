// The process runner with real programs: exit statuses, the working
// directory, a command that never started, one that was killed, and the
// sysop's shell only where there is a console for it.
#include "platform/linux/process_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pipe;
using test_support::Pty;
using test_support::ReadAvailable;
using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::Slurp;
using test_support::SwapStderr;
using test_support::TempDir;

// Commands as the door builds them.
Command Sh(std::string line, std::string directory = "") {
  return {.line = std::move(line), .directory = std::move(directory)};
}

Command Interactive(std::string line) {
  return {.line = std::move(line), .directory = "", .interactive = true};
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

TEST(ProcessRunnerTest, TheCommandsVariablesAreAddedToTheEnvironment) {
  ScopedEnv old{"DOOR_LINE", "/dev/old"};
  ScopedEnv home{"HOME", "/home/sysop"};
  TempDir dir;
  PosixProcessRunner runner;
  Command command = Sh("printf '%s|%s' \"$DOOR_LINE\" \"$HOME\" > env.txt", dir.path());
  command.environment = {{"DOOR_LINE", "/dev/ttyS1"}};
  EXPECT_EQ(runner.Run(command), 0);
  EXPECT_EQ(Slurp(dir / "env.txt"), "/dev/ttyS1|/home/sysop");
  EXPECT_EQ(runner.Run(Sh("printf '%s' \"$DOOR_LINE\" > env.txt", dir.path())), 0);
  EXPECT_EQ(Slurp(dir / "env.txt"), "/dev/old");
}

// As the DOS command interpreter did, a program in the working directory is
// found before the search path and in any letter case; a batch file that
// may not be executed runs through the shell.
TEST(ProcessRunnerTest, AProgramInTheWorkingDirectoryIsFoundInAnyCase) {
  TempDir dir;
  std::ofstream(dir / "onp.bat") << "echo \"bat $1\" > out.txt\n";
  std::ofstream(dir / "Pkt.Exe") << "#!/bin/sh\necho \"exe $1\" > out.txt\n";
  chmod((dir / "Pkt.Exe").c_str(), 0755);
  struct Case {
    const char* line;
    int status;
    const char* out;
  };
  PosixProcessRunner runner;
  for (Case c : {Case{"ONP.BAT C", 0, "bat C\n"}, Case{"onp.bat A", 0, "bat A\n"},
                 Case{"  Onp.Bat B", 0, "bat B\n"}, Case{"PKT.EXE x", 0, "exe x\n"},
                 Case{"echo plain > out.txt", 0, "plain\n"},
                 Case{"ONP.BAT.OLD 2>/dev/null", 127, ""},
                 Case{"MISSING.BAT 2>/dev/null", 127, ""}}) {
    std::filesystem::remove(dir / "out.txt");
    EXPECT_EQ(runner.Run(Sh(c.line, dir.path())), c.status) << c.line;
    EXPECT_EQ(Slurp(dir / "out.txt"), c.out) << c.line;
  }
}

// A program name spelled in several cases in one directory runs from the
// file the file layer finds (as spelled, else the smallest spelling), so the
// door checks and runs the same file; one found nowhere starts nothing, and
// the runner says so where the program's complaint would have gone.
TEST(ProcessRunnerTest, TheFileFoundIsTheFileRunAndAMissingOneIsSaid) {
  TempDir dir;
  for (const char* name : {"grant.bat", "Grant.bat", "GRANT.bAT"})
    std::ofstream(dir / name) << "echo " << name << " > out.txt\n";
  struct Case {
    const char* line;
    const char* ran;
  };
  PosixProcessRunner runner;
  for (Case c : {Case{"GRANT.BAT", "GRANT.bAT"}, Case{"grant.bat", "grant.bat"},
                 Case{"GRANT.bat", "GRANT.bAT"}}) {
    std::filesystem::remove(dir / "out.txt");
    const std::string found = FindInDirectory(dir.path(), c.line);
    EXPECT_EQ(found, c.ran) << c.line;
    EXPECT_TRUE(runner.Finds(Sh(c.line, dir.path()))) << c.line;
    EXPECT_EQ(runner.Run(Sh(c.line, dir.path())), 0) << c.line;
    EXPECT_EQ(Slurp(dir / "out.txt"), std::string(c.ran) + "\n") << c.line;
  }
  Pipe sysop;
  runner.SetErrorOutput(sysop.writer());
  Command missing = Sh("ONP.BAT Z", dir.path());
  missing.environment.emplace_back("PATH", "/nowhere");
  EXPECT_FALSE(runner.Finds(missing));
  EXPECT_EQ(runner.Run(missing), kNotFound);
  EXPECT_EQ(ReadAvailable(sysop.reader(), 200), "ONP.BAT: not found\n");
  // On PATH only the exact name counts, as the shell finds it there.
  std::filesystem::create_directory(dir / "bin");
  std::ofstream(dir / "bin/onp.bat") << "exit 0\n";
  missing.environment.back().second = dir / "bin";
  EXPECT_FALSE(runner.Finds(missing));
  std::ofstream(dir / "bin/ONP.BAT") << "exit 0\n";
  EXPECT_TRUE(runner.Finds(missing));
}

// A transfer to a caller who has gone cannot finish: the BBS's hang-up
// signal reaches the program too, and the runner returns once it has ended.
TEST(ProcessRunnerTest, AHangUpFromTheBbsIsPassedToTheProgram) {
  InstallSignalHandling();
  ClearStopSignal();
  TempDir dir;
  PosixProcessRunner runner;
  int status = runner.Run(Sh("trap 'kill $!; echo passed > got.txt; exit 7' HUP; "
                             "sleep 30 & kill -HUP $PPID; wait",
                             dir.path()));
  bool stopped = StopSignalled();
  ClearStopSignal();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(Slurp(dir / "got.txt"), "passed\n");
}

// sz is the child of ONP.BAT's shell: a hang-up must reach it too, and the
// door may touch the files only once it has gone. Without the group the
// shell alone would die at once and leave the sender running, unsignalled.
TEST(ProcessRunnerTest, AHangUpReachesTheWholeTransferAndTheRunnerWaitsForIt) {
  InstallSignalHandling();
  ClearStopSignal();
  TempDir dir;
  PosixProcessRunner runner;
  int status = runner.Run(Sh(
      "sh -c 'trap \"sleep 0.3; echo got > sender.txt; exit 0\" HUP; "
      "echo ready > ready.txt; while :; do sleep 0.05; done' 2>/dev/null & "
      "while [ ! -f ready.txt ]; do sleep 0.05; done; kill -HUP $PPID; wait",
      dir.path()));
  bool stopped = StopSignalled();
  ClearStopSignal();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(status, -1);  // the shell died of the hang-up
  EXPECT_EQ(Slurp(dir / "sender.txt"), "got\n");
}

// A sender that ignores the hang-up is not waited for without end: it is
// killed a few seconds later, and the runner returns once it is gone.
TEST(ProcessRunnerTest, ASenderThatIgnoresTheHangUpIsKilled) {
  InstallSignalHandling();
  ClearStopSignal();
  TempDir dir;
  PosixProcessRunner runner;
  int status = runner.Run(Sh(
      "sh -c 'trap \"\" HUP; echo $$ > sender.pid; while :; do sleep 1; done' & "
      "while [ ! -s sender.pid ]; do sleep 0.05; done; kill -HUP $PPID; wait",
      dir.path()));
  ClearStopSignal();
  EXPECT_EQ(status, -1);
  const pid_t sender = std::stoi(Slurp(dir / "sender.pid"));
  EXPECT_NE(kill(sender, 0), 0) << "the sender is still there";
}

// A program gets the caller's line and its standard error, nothing else of
// the door's (or of what the BBS left open for the door).
TEST(ProcessRunnerTest, TheProgramGetsNoneOfTheDoorsDescriptors) {
  TempDir dir;
  const int leaked = open((dir / "open.txt").c_str(), O_WRONLY | O_CREAT, 0600);  // no CLOEXEC
  ASSERT_GT(leaked, 2);
  PosixProcessRunner runner;
  const std::string probe = "[ -e /proc/$$/fd/";
  EXPECT_EQ(runner.Run(Sh(probe + std::to_string(leaked) + " ] && exit 1; exit 0")), 0);
  EXPECT_EQ(runner.Run(Sh(probe + "2 ] && exit 1; exit 0")), 1);  // the control
  close(leaked);
}

TEST(ProcessRunnerTest, APrivateCommandsFilesAreItsOwnersOnly) {
  TempDir dir;
  const mode_t saved = umask(022);
  PosixProcessRunner runner;
  struct stat info {};
  Command command = Sh("echo key > private.txt", dir.path());
  command.privateFiles = true;
  EXPECT_EQ(runner.Run(command), 0);
  ASSERT_EQ(stat((dir / "private.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(runner.Run(Sh("echo key > shared.txt", dir.path())), 0);
  ASSERT_EQ(stat((dir / "shared.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  umask(saved);
}

TEST(ProcessRunnerTest, TheSysopsShellIsNotHungUp) {
  InstallSignalHandling();
  ClearStopSignal();
  Pty pty;
  PosixProcessRunner runner;
  runner.SetConsole(pty.slave(), pty.slave());
  int status = runner.Run(
      Interactive("trap 'exit 7' HUP; kill -HUP $PPID; sleep 0.2; exit 3"));
  ClearStopSignal();
  EXPECT_EQ(status, 3);
}

// The shell's complaint about a missing program goes where the door says,
// never to the caller on the program's standard output.
TEST(ProcessRunnerTest, AProgramsStandardErrorGoesWhereTheDoorPutsIt) {
  Pty caller;
  Pipe sysop;
  Pipe doorsOwn;
  SwapStderr swap(doorsOwn.writer());
  PosixProcessRunner runner;
  Command command = Sh("echo shown; no-such-program-here");
  command.callerLine = {.in = caller.slave(), .out = caller.slave()};

  runner.SetErrorOutput(sysop.writer());
  EXPECT_EQ(runner.Run(command), 127);
  std::string onLine = ReadUntil(caller.master(), "shown");
  EXPECT_NE(onLine.find("shown"), std::string::npos);
  onLine += ReadAvailable(caller.master(), 200);
  EXPECT_EQ(onLine.find("not found"), std::string::npos) << onLine;
  EXPECT_NE(ReadUntil(sysop.reader(), "not found").find("not found"),
            std::string::npos);
  EXPECT_EQ(ReadAvailable(doorsOwn.reader(), 0), "");

  runner.SetErrorOutput(-1);  // the door's own standard error, unchanged
  EXPECT_EQ(runner.Run(command), 127);
  EXPECT_NE(ReadUntil(doorsOwn.reader(), "not found").find("not found"),
            std::string::npos);
  EXPECT_EQ(ReadAvailable(sysop.reader(), 0), "");
}


// A program run off the line (the grant command) reads nothing, and what it
// writes goes to the sysop's terminal, or nowhere without one: never to the
// door's standard output or error, which may be the caller's.
TEST(ProcessRunnerTest, AnOffLineProgramHasNoLineOfTheCallers) {
  Pipe sysop;
  Pipe doorsOwn;
  SwapStderr swap(doorsOwn.writer());
  PosixProcessRunner runner;
  Command command = Sh("cat; echo out; echo err >&2");
  command.offLine = true;
  runner.SetConsole(-1, sysop.writer());
  EXPECT_EQ(runner.Run(command), 0);
  std::string shown = ReadUntil(sysop.reader(), "err");
  EXPECT_EQ(shown, "out\nerr\n");
  runner.SetConsole(-1, -1);
  EXPECT_EQ(runner.Run(command), 0);
  EXPECT_EQ(ReadAvailable(sysop.reader(), 100), "");
  EXPECT_EQ(ReadAvailable(doorsOwn.reader(), 0), "");
}

// Nor does it get any other descriptor of the door's, such as a caller's
// socket a BBS passed without close-on-exec.
TEST(ProcessRunnerTest, AnOffLineProgramGetsNoOtherDescriptor) {
  TempDir dir;
  int passed = open("/dev/null", O_RDONLY);  // inherited by any exec
  ASSERT_GE(passed, 0);
  ASSERT_EQ(dup2(passed, 40), 40);
  close(passed);
  PosixProcessRunner runner;
  Command command = Sh("ls /proc/self/fd > fds.txt; ls /proc/$$/fd > shell.txt", dir.path());
  command.offLine = true;
  EXPECT_EQ(runner.Run(command), 0);
  close(40);
  EXPECT_EQ(Slurp(dir / "shell.txt").find("40"), std::string::npos) << Slurp(dir / "shell.txt");
  EXPECT_EQ(Slurp(dir / "fds.txt"), "0\n1\n2\n3\n") << "and the one ls lists them with";
}

// Values in the environment are data: the shell never reads them as text
// of the command.
TEST(ProcessRunnerTest, EnvironmentValuesAreNeverCommandText) {
  TempDir dir;
  PosixProcessRunner runner;
  const std::string value = "O'Neil $(touch made) `touch made2` \"; touch made3";
  Command command = Sh("printf %s \"$MERCADOR_NAME\" > got.txt", dir.path());
  command.offLine = true;
  command.environment = {{"MERCADOR_NAME", value}};
  EXPECT_EQ(runner.Run(command), 0);
  EXPECT_EQ(Slurp(dir / "got.txt"), value);
  for (const char* made : {"made", "made2", "made3"})
    EXPECT_FALSE(std::filesystem::exists(dir / made)) << made;
}

// A hang-up while it runs: it may finish within its grace, and it is not
// told to stop before that.
TEST(ProcessRunnerTest, AnOffLineProgramMayFinishAfterAHangUp) {
  InstallSignalHandling();
  ClearStopSignal();
  TempDir dir;
  PosixProcessRunner runner;
  Command command = Sh("kill -HUP $PPID; sleep 0.3; echo done > got.txt; exit 4", dir.path());
  command.offLine = true;
  command.stopGraceMs = 20000;
  int status = runner.Run(command);
  bool stopped = StopSignalled();
  ClearStopSignal();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(Slurp(dir / "got.txt"), "done\n");
}

bool Gone(pid_t pid) {
  if (kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  stat >> pidText >> name >> state;
  return state == "Z";
}

// One that ignores the hang-up and every polite signal is killed with all
// it started once its grace is over: nothing of it runs on after the door.
TEST(ProcessRunnerTest, AnOffLineProgramThatHangsIsEndedAfterAHangUp) {
  InstallSignalHandling();
  ClearStopSignal();
  TempDir dir;
  PosixProcessRunner runner;
  Command command = Sh("trap '' HUP TERM; sleep 60 & echo $! > pid.txt; "
                       "kill -HUP $PPID; wait; wait; exit 0", dir.path());
  command.offLine = true;
  command.stopGraceMs = 100;
  int status = runner.Run(command);
  ClearStopSignal();
  EXPECT_EQ(status, -1);
  const pid_t sleeper = static_cast<pid_t>(std::stol(Slurp(dir / "pid.txt")));
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = Gone(sleeper);
    if (!gone) usleep(10000);
  }
  EXPECT_TRUE(gone) << "the program's own child was left running";
}

}  // namespace
}  // namespace platform::posix
