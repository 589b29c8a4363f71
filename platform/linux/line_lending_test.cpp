// A program run on the caller's line, for real: a pseudo-terminal as the
// BBS's channel or as the modem's tty device, the process runner starting a
// shell command on it, and the line taken back afterwards with the door's
// raw settings, or found hung up when the caller went meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <thread>

#include "platform/linux/channel_line.h"
#include "platform/linux/device_line.h"
#include "platform/linux/process_runner.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::Slurp;
using test_support::TempDir;
using test_support::WithStdio;

bool Raw(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

class LineLendingTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearStopSignal(); }
  void TearDown() override { ClearStopSignal(); }
  Pty pty;
  TempDir dir;
  PosixProcessRunner runner;
};

// The program reads the caller's keys and writes to his screen on standard
// input and output, with the terminal in the door's raw mode; what it
// changes goes back to that mode.
TEST_F(LineLendingTest, AChannelProgramTalksToTheCallerAndTheLineComesBack) {
  std::string seen;
  std::thread caller([&] {
    seen = ReadUntil(pty.master(), "ready");
    pty.SendToSlave("from-caller\r");
    seen += ReadUntil(pty.master(), "done");
  });
  auto [status, settings, carrier] = WithStdio(pty.slave(), pty.slave(), [&] {
    ChannelLine line;
    line.Open({.channel = true});
    line.Lend();
    int result = runner.Run(
        {.line = "if stty -a | grep -q -- -icanon; then echo raw; else echo "
                 "cooked; fi > mode.txt; printf ready; "
                 "x=$(dd bs=1 count=12 2>/dev/null); echo \"$x\" > got.txt; "
                 "stty icanon echo; printf done",
         .directory = dir.path()});
    line.Reclaim();
    return std::tuple{result, pty.SlaveSettings(), line.Carrier()};
  });
  caller.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Slurp(dir / "mode.txt"), "raw\n");
  EXPECT_EQ(Slurp(dir / "got.txt"), "from-caller\r\n");
  EXPECT_NE(seen.find("done"), std::string::npos);
  EXPECT_TRUE(Raw(settings));
  EXPECT_TRUE(carrier);
}

TEST_F(LineLendingTest, ADescriptorLeftNonBlockingIsPutBack) {
  int before = fcntl(pty.slave(), F_GETFL);
  int after = WithStdio(pty.slave(), pty.slave(), [&] {
    ChannelLine line;
    line.Open({.channel = true});
    line.Lend();
    fcntl(0, F_SETFL, before | O_NONBLOCK);  // as a transfer program might
    line.Reclaim();
    return fcntl(0, F_GETFL);
  });
  EXPECT_EQ(after & O_NONBLOCK, before & O_NONBLOCK);
}

TEST_F(LineLendingTest, ACallerWhoHangsUpDuringTheProgramIsGoneAfterwards) {
  std::thread caller([&] {
    ReadUntil(pty.master(), "ready");
    pty.CloseMaster();
  });
  auto [before, after] = WithStdio(pty.slave(), pty.slave(), [&] {
    ChannelLine line;
    line.Open({.channel = true});
    bool carrier = line.Carrier();
    line.Lend();
    runner.Run({.line = "printf ready; read x", .directory = dir.path()});
    line.Reclaim();
    return std::pair{carrier, line.Carrier()};
  });
  caller.join();
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
}

// In device mode the program opens the tty device itself; the door's
// descriptor gets its raw settings back afterwards.
TEST_F(LineLendingTest, ADeviceProgramOpensTheNamedDevice) {
  ScopedEnv port{"DOOR_COM2", pty.slavePath()};
  DeviceLine line;
  line.Open({.port = 2});
  EXPECT_EQ(line.DeviceName(), pty.slavePath());
  line.Lend();
  Command command{.line = "printf to-caller > \"$DOOR_LINE\"; stty icanon echo "
                          "< \"$DOOR_LINE\"",
                  .directory = dir.path()};
  command.environment = {{"DOOR_LINE", line.DeviceName()}};
  EXPECT_EQ(runner.Run(command), 0);
  line.Reclaim();
  EXPECT_NE(ReadUntil(pty.master(), "to-caller").find("to-caller"),
            std::string::npos);
  EXPECT_TRUE(Raw(pty.SlaveSettings()));
  EXPECT_TRUE(line.Carrier());
  line.Close();
  EXPECT_EQ(line.DeviceName(), "");
}

TEST_F(LineLendingTest, ADeviceHungUpDuringTheProgramHasNoCarrier) {
  ScopedEnv port{"DOOR_COM2", pty.slavePath()};
  DeviceLine line;
  line.Open({.port = 2});
  line.Lend();
  pty.CloseMaster();
  runner.Run({.line = "true", .directory = dir.path()});
  line.Reclaim();
  EXPECT_FALSE(line.Carrier());
}

}  // namespace
}  // namespace platform::posix
