// The real system's choices: which terminal is the console in each mode and
// role, the same object each time it is asked for again, and no sysop shell
// without a console.
#include "platform/linux/posix_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ScopedEnv;
using test_support::WithStdio;

// Goes by the dynamic type alone, so a console that shows output but reads no keys counts as not
// headless.
bool IsHeadless(Console& console) {
  return dynamic_cast<HeadlessConsole*>(&console) != nullptr;
}

// The input descriptor of a terminal console; -1 for any other.
int InputOf(Console& console) {
  auto* terminal = dynamic_cast<TerminalConsole*>(&console);
  return terminal == nullptr ? -1 : terminal->inputFd();
}

// GoogleTest builds a new fixture for each test, so the terminal, the descriptor and the
// environment setting below are not carried from one test to the next.
class PosixSystemTest : public ::testing::Test {
 protected:
  // The descriptor is opened in a member initializer, where ASSERT cannot be used. A failure here
  // skips the test body.
  void SetUp() override { ASSERT_GE(null_, 0); }
  void TearDown() override { close(null_); }

  // Open for both reading and writing because the tests pass it as standard input and standard
  // output at once. It is no terminal, so isatty() is false on it.
  int null_ = open("/dev/null", O_RDWR | O_CLOEXEC);
  Pty console_;
  // The starting point is no named terminal, whatever the environment of the test run says. A test
  // that wants one sets its own ScopedEnv over this.
  ScopedEnv named_{"DOOR_CONSOLE", std::nullopt};
};

TEST_F(PosixSystemTest, WithoutTerminalsTheConsoleIsHeadless) {
  PosixSystem system;
  WithStdio(null_, null_, [&] {
    for (bool channel : {false, true}) {
      for (ConsoleRole role :
           {ConsoleRole::kBeforeDropFile, ConsoleRole::kLocalCall,
            ConsoleRole::kRemoteCall}) {
        EXPECT_TRUE(IsHeadless(system.console(role, channel)));
      }
    }
    return 0;
  });
  // Run() gives -1 for an interactive command when its console input is negative. Had a shell run,
  // "exit 0" would have given 0, so the two cannot be confused.
  EXPECT_EQ(system.runner().Run(
                {.line = "exit 0", .directory = "", .interactive = true}),
            -1)
      << "no shell without a console";
}

TEST_F(PosixSystemTest, ChannelModeUsesTheNamedTerminalUnlessTheCallIsLocal) {
  ScopedEnv named{"DOOR_CONSOLE", console_.slavePath()};
  // A second terminal, apart from console_, so that the checks can tell standard input and output
  // from the named terminal.
  Pty stdio;
  WithStdio(stdio.slave(), stdio.slave(), [&] {
    PosixSystem system;
    Console& before = system.console(ConsoleRole::kBeforeDropFile, true);
    Console& remote = system.console(ConsoleRole::kRemoteCall, true);
    Console& local = system.console(ConsoleRole::kLocalCall, true);
    EXPECT_EQ(&before, &remote) << "not opened again";
    // Above 1 rules out standard input and output (0 and 1) as well as the -1 that InputOf() gives
    // for a console of another type.
    EXPECT_GT(InputOf(before), 1) << "the named terminal";
    EXPECT_EQ(&local, &system.console(ConsoleRole::kLocalCall, true));
    EXPECT_FALSE(IsHeadless(local)) << "shown on standard output";
    EXPECT_EQ(InputOf(local), -1) << "never a console of standard input";
    // The sysop's shell runs on the named terminal, whence the keys come.
    EXPECT_EQ(system.runner().Run(
                  {.line = "echo sysop", .directory = "", .interactive = true}),
              0);
    // The local console was asked for last, yet the output must still arrive at the named terminal
    // and not on standard output.
    EXPECT_NE(test_support::ReadUntil(console_.master(), "sysop").find("sysop"),
              std::string::npos);
    return 0;
  });
}

// Standard input in channel mode may be anyone: without DOOR_CONSOLE a local
// call has no sysop keys and no shell at all.
TEST_F(PosixSystemTest, ALocalCallInChannelModeWithoutNamedTerminalHasNoShell) {
  Pty stdio;
  WithStdio(stdio.slave(), stdio.slave(), [&] {
    PosixSystem system;
    Console& local = system.console(ConsoleRole::kLocalCall, true);
    EXPECT_FALSE(IsHeadless(local));
    stdio.SendToSlave("\x1b[15~");
    // Gives the bytes time to arrive, so that a 0 from ReadKey() means they are not read, not that
    // they are still on the way.
    system.clock().Wait(200);
    EXPECT_EQ(local.ReadKey(), 0) << "keys on standard input are not read";
    EXPECT_EQ(system.runner().Run(
                  {.line = "exit 0", .directory = "", .interactive = true}),
              -1);
    return 0;
  });
}

TEST_F(PosixSystemTest, DeviceModeUsesStandardIoWhenItIsATerminal) {
  ScopedEnv named{"DOOR_CONSOLE", console_.slavePath()};
  Pty stdio;
  WithStdio(stdio.slave(), stdio.slave(), [&] {
    PosixSystem system;
    // Descriptor 0 is expected although DOOR_CONSOLE names a terminal: device mode prefers
    // standard input and output, the opposite of a remote call in channel mode.
    EXPECT_EQ(InputOf(system.console(ConsoleRole::kRemoteCall, false)), 0);
    return 0;
  });
  WithStdio(null_, null_, [&] {
    // A new system, so that the console chosen above cannot be handed out again.
    PosixSystem system;
    EXPECT_GT(InputOf(system.console(ConsoleRole::kRemoteCall, false)), 1)
        << "the named terminal when standard io is none";
    return 0;
  });
}

TEST_F(PosixSystemTest, AConsoleThatCannotBeOpenedLeavesTheDoorHeadless) {
  ScopedEnv named{"DOOR_CONSOLE", "/nonexistent/pts/9"};
  PosixSystem system;
  EXPECT_TRUE(IsHeadless(system.console(ConsoleRole::kRemoteCall, true)));
}

TEST_F(PosixSystemTest, TheSysopsShellRunsOnTheConsoleInUse) {
  ScopedEnv named{"DOOR_CONSOLE", console_.slavePath()};
  PosixSystem system;
  // The result is dropped on purpose: the call is needed for the console it gives the runner,
  // without which an interactive Run() returns -1.
  system.console(ConsoleRole::kRemoteCall, true);
  EXPECT_EQ(system.runner().Run(
                {.line = "echo sysop", .directory = "", .interactive = true}),
            0);
  EXPECT_NE(test_support::ReadUntil(console_.master(), "sysop").find("sysop"),
            std::string::npos);
}

// A program's standard error (the shell's "not found" for a missing ONP.BAT)
// never reaches the caller. In channel mode it goes to the door's own only
// when that cannot lead to him: a file. His own line, or a pipe (which a BBS
// may copy to him), sends it to the sysop's terminal instead, or nowhere.
TEST_F(PosixSystemTest, AProgramsStandardErrorStaysOffTheCallersLine) {
  // The one place where the shell's "not found" must turn up; with kNowhere it must be in none of
  // the three that are read.
  enum class Where { kCaller, kSysop, kOwnStderr, kNowhere };
  enum class Stderr { kLine, kPipe, kFile };
  struct Case {
    const char* what;
    bool channel;
    bool named;
    Stderr stderrIs;
    Where where;
  };
  for (Case c : {Case{"channel, stderr the line, console", true, true, Stderr::kLine,
                      Where::kSysop},
                 Case{"channel, stderr the line, no console", true, false, Stderr::kLine,
                      Where::kNowhere},
                 Case{"channel, stderr a pipe, console", true, true, Stderr::kPipe,
                      Where::kSysop},
                 Case{"channel, stderr a file of the BBS's", true, true, Stderr::kFile,
                      Where::kOwnStderr},
                 Case{"device mode", false, false, Stderr::kLine, Where::kCaller}}) {
    SCOPED_TRACE(c.what);
    Pty sysop;
    ScopedEnv named{"DOOR_CONSOLE", c.named ? std::optional(sysop.slavePath())
                                            : std::nullopt};
    Pty stdio;
    // The pipe and the file are made in every case, though at most one becomes standard error, so
    // that the reading at the end is the same for all.
    test_support::Pipe own;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int target = c.stderrIs == Stderr::kLine   ? stdio.slave()
                       : c.stderrIs == Stderr::kPipe ? own.writer()
                                                     : fileno(file);
    // Standard error is swapped before the system is made and asked for its console, so that both
    // meet the one under test.
    test_support::SwapStderr swap(target);
    WithStdio(stdio.slave(), stdio.slave(), [&] {
      PosixSystem system;
      system.console(ConsoleRole::kRemoteCall, c.channel);
      // The echo proves that standard output still reaches the caller, and the missing program
      // writes the error. 127 is the shell's status for a command not found, where -1 would mean
      // the shell never started.
      EXPECT_EQ(system.runner().Run(
                    {.line = "echo shown; no-such-program-here", .directory = ""}),
                127);
      return 0;
    });
    std::string caller = test_support::ReadUntil(stdio.master(), "shown");
    // The error is written after "shown", so reading on is needed to catch it if it wrongly came
    // to the caller.
    caller += test_support::ReadAvailable(stdio.master(), 200);
    std::string console = test_support::ReadAvailable(sysop.master(), 200);
    // No waiting is needed: Run() has reaped the shell, so what it wrote is already in the pipe.
    std::string ownStderr = test_support::ReadAvailable(own.reader(), 0);
    // The shell's writes moved the file offset it shares with this stream, so reading without
    // going back would start at the end.
    std::rewind(file);
    for (int ch; (ch = std::fgetc(file)) != EOF;) ownStderr.push_back(static_cast<char>(ch));
    std::fclose(file);
    EXPECT_NE(caller.find("shown"), std::string::npos) << caller;
    auto found = [](const std::string& text) {
      return text.find("not found") != std::string::npos;
    };
    // Each comparison works both ways. For kSysop the text must be on the console and also be
    // absent from the caller's line and the door's own standard error.
    EXPECT_EQ(found(caller), c.where == Where::kCaller) << caller;
    EXPECT_EQ(found(console), c.where == Where::kSysop) << console;
    EXPECT_EQ(found(ownStderr), c.where == Where::kOwnStderr) << ownStderr;
  }
}

TEST_F(PosixSystemTest, EachLineBackendIsMadeOnce) {
  PosixSystem system;
  Line& channel = system.line(true);
  Line& device = system.line(false);
  EXPECT_NE(&channel, &device);
  EXPECT_EQ(&channel, &system.line(true));
  EXPECT_EQ(&device, &system.line(false));
  EXPECT_NE(dynamic_cast<ChannelLine*>(&channel), nullptr);
  EXPECT_NE(dynamic_cast<DeviceLine*>(&device), nullptr);
}

TEST_F(PosixSystemTest, EnvironmentAndDosVersion) {
  ScopedEnv set{"DOOR_TEST_VALUE", "42"};
  // Removes any value the test run inherited; GetEnv() then gives an empty string, not an error.
  ScopedEnv unset{"DOOR_TEST_UNSET", std::nullopt};
  PosixSystem system;
  EXPECT_EQ(system.GetEnv("DOOR_TEST_VALUE"), "42");
  EXPECT_EQ(system.GetEnv("DOOR_TEST_UNSET"), "");
  EXPECT_EQ(system.DosMajorVersion(), 5);
}

}  // namespace
}  // namespace platform::posix
