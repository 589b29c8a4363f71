// The BBS channel on standard input and output, played with a socket pair,
// pipes and a pseudo-terminal put in place of descriptors 0 and 1. Each test
// acts with the descriptors swapped and asserts after putting them back, so
// the test's own output never goes down the channel.
#include "platform/linux/channel_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/real_clock.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ReadAll;
using test_support::ReadAvailable;
using test_support::WithStdio;

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

class ChannelSocketTest : public ::testing::Test {
 protected:
  // Runs `act` with the door's end of the socket as standard input and
  // output.
  template <typename Act>
  auto InChannel(Act act) {
    return WithStdio(fds_[0], fds_[0], act);
  }
  void SetUp() override {
    ClearStopSignal();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    status_ = InChannel([this] { return line_.Open({.channel = true}); });
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    ClearStopSignal();
  }

  int caller() const { return fds_[1]; }
  void HangUpCaller() {
    close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  ChannelLine line_;
  int status_ = 0;
};

TEST_F(ChannelSocketTest, OpenReportsTheChannelReady) {
  EXPECT_EQ(status_, kChannelReady);
  EXPECT_TRUE(line_.Carrier());
}

TEST_F(ChannelSocketTest, BytesGoBothWays) {
  EXPECT_TRUE(InChannel([this] { return line_.Write("Hello\r\n\xDB"); }));
  EXPECT_EQ(ReadAvailable(caller(), 2000), "Hello\r\n\xDB");
  Send(caller(), "Y\r");
  EXPECT_EQ(InChannel([this] { return ReadAll(line_); }), "Y\r");
  EXPECT_EQ(InChannel([this] { return ReadAll(line_); }), "");
  EXPECT_TRUE(line_.Carrier());
}

TEST_F(ChannelSocketTest, EndOfFileLosesTheCarrier) {
  HangUpCaller();
  InChannel([this] { return ReadAll(line_); });
  EXPECT_FALSE(line_.Carrier());
  EXPECT_FALSE(InChannel([this] { return line_.Write("x"); }));
}

TEST_F(ChannelSocketTest, AFailedWriteLosesTheCarrierWithoutKillingTheDoor) {
  HangUpCaller();
  EXPECT_FALSE(InChannel([this] { return line_.Write("are you there?"); }));
  EXPECT_FALSE(line_.Carrier());
}

TEST_F(ChannelSocketTest, LoweringDtrShutsTheSocketDown) {
  InChannel([this] {
    line_.SetDtr(false);
    return 0;
  });
  char byte;
  EXPECT_EQ(read(caller(), &byte, 1), 0) << "the caller sees end of file";
}

TEST_F(ChannelSocketTest, EndingTheCallShutsTheSocketDown) {
  EXPECT_TRUE(InChannel([this] { return line_.EndCall(); }));
  char byte;
  EXPECT_EQ(read(caller(), &byte, 1), 0) << "the caller sees end of file";
}

TEST_F(ChannelSocketTest, DiscardInputDropsWhatWaits) {
  Send(caller(), "typed ahead");
  InChannel([this] {
    line_.DiscardInput();
    return 0;
  });
  Send(caller(), "N");
  EXPECT_EQ(InChannel([this] { return ReadAll(line_); }), "N");
  EXPECT_TRUE(line_.Carrier());
}

TEST_F(ChannelSocketTest, AStopSignalDropsTheCarrier) {
  raise(SIGTERM);
  EXPECT_FALSE(line_.Carrier());
  ClearStopSignal();
  EXPECT_TRUE(line_.Carrier());
}

TEST(ChannelPipeTest, PipesCarryBytesUntilEndOfFileAndCannotBeHungUp) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ChannelLine line;
  EXPECT_EQ(WithStdio(in[0], out[1], [&] { return line.Open({}); }),
            kChannelReady);
  Send(in[1], "abc");
  WithStdio(in[0], out[1], [&] {
    line.SetDtr(false);
    return line.Write("ok");
  });
  EXPECT_TRUE(line.Carrier()) << "a pipe has no way to hang up";
  EXPECT_EQ(ReadAvailable(out[0], 2000), "ok");
  close(in[1]);
  EXPECT_EQ(WithStdio(in[0], out[1], [&] { return ReadAll(line); }), "abc");
  WithStdio(in[0], out[1], [&] { return ReadAll(line); });
  EXPECT_FALSE(line.Carrier());
  for (int fd : {in[0], out[0], out[1]}) close(fd);
}

// Standard input is read through a non-blocking copy of its own, so the
// BBS's descriptor stays blocking; a read that leaves the input dry is the
// last until the door has waited again, and the wait ends on what came
// meanwhile.
TEST(ChannelPipeTest, AReadThatLeavesTheInputDryIsTheLastUntilTheNextWait) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  RealClock clock;
  ChannelLine line(&clock);
  std::vector<std::string> reads = WithStdio(in[0], out[1], [&] {
    std::vector<std::string> got;
    line.Open({});
    Send(in[1], "ab");
    got.push_back(ReadAll(line));
    Send(in[1], "c");
    got.push_back(ReadAll(line));
    clock.Wait(10000);
    got.push_back(ReadAll(line));
    return got;
  });
  EXPECT_EQ(reads, (std::vector<std::string>{"ab", "", "c"}));
  EXPECT_EQ(fcntl(in[0], F_GETFL) & O_NONBLOCK, 0) << "the BBS's flags stay";
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// A pipe cannot be hung up from the door's side: only the BBS can end it.
TEST(ChannelPipeTest, EndingTheCallOnAPipeIsLeftToTheBbs) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ChannelLine line;
  bool ended = WithStdio(in[0], out[1], [&] {
    line.Open({});
    return line.EndCall();
  });
  EXPECT_FALSE(ended);
  EXPECT_TRUE(line.Carrier());
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// Standard output is blocking, as the BBS made it, and nobody reads it: the
// write waits in poll() and gives up when the caller's input hangs up,
// while the descriptor keeps the BBS's flags.
TEST(ChannelPipeTest, ABlockedWriteEndsWhenTheInputHangsUp) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ChannelLine line;
  std::atomic<bool> done{false}, rescued{false};
  const pid_t writer = gettid();
  std::thread caller([&] {
    // Once the write waits for room, the caller hangs up.
    test_support::WaitUntilBlockedWriting(writer, out[0]);
    close(in[1]);
    // Should the write not notice, the reader's end goes after 3 s, so the
    // test fails instead of hanging.
    for (int i = 0; i < 300 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
      rescued = true;
      close(out[0]);
      out[0] = -1;
    }
  });
  bool written = WithStdio(in[0], out[1], [&] {
    line.Open({});
    return line.Write(std::string(1 << 20, 'x'));
  });
  done = true;
  caller.join();
  EXPECT_FALSE(rescued) << "the write did not notice the hang-up";
  EXPECT_FALSE(written);
  EXPECT_FALSE(line.Carrier());
  EXPECT_EQ(fcntl(out[1], F_GETFL) & O_NONBLOCK, 0) << "the BBS's flags stay";
  for (int fd : {in[0], out[0], out[1]})
    if (fd >= 0) close(fd);
}

TEST(ChannelClosedTest, AClosedStandardInputIsNotReady) {
  ChannelLine line;
  int status = WithStdio(-1, 1, [&] { return line.Open({}); });
  EXPECT_NE(status, kChannelReady);
  EXPECT_FALSE(line.Carrier());
}

// A port reset closes and reopens the line; the terminal stays raw across
// it (a normal-mode terminal would echo the caller's keys) and gets its
// settings back when the line goes away.
TEST(ChannelTerminalTest, ATerminalOnStandardInputIsRawUntilTheLineGoes) {
  Pty pty;
  auto [during, afterClose] = WithStdio(pty.slave(), pty.slave(), [&] {
    ChannelLine line;
    line.Open({});
    termios open = pty.SlaveSettings();
    line.Close();
    return std::make_pair(open, pty.SlaveSettings());
  });
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(afterClose.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(pty.SlaveSettings().c_lflag & ICANON, 0u);
}

// Output speed 0 ends nothing on a pseudo-terminal, which has no modem
// leads: the BBS must end the call.
TEST(ChannelTerminalTest, EndingTheCallOnAPseudoTerminalIsLeftToTheBbs) {
  Pty pty;
  ChannelLine line;
  bool ended = WithStdio(pty.slave(), pty.slave(), [&] {
    line.Open({});
    bool result = line.EndCall();
    line.Close();
    return result;
  });
  EXPECT_FALSE(ended);
  EXPECT_EQ(pty.SlaveOutputSpeed(), static_cast<speed_t>(B0));
}

TEST(ChannelTerminalTest, LoweringDtrOnATerminalSetsOutputSpeedZero) {
  Pty pty;
  ChannelLine line;
  auto [lowered, raised] = WithStdio(pty.slave(), pty.slave(), [&] {
    line.Open({});
    line.SetDtr(false);
    speed_t low = pty.SlaveOutputSpeed();
    line.SetDtr(true);
    speed_t high = pty.SlaveOutputSpeed();
    line.Close();
    return std::pair{low, high};
  });
  EXPECT_EQ(lowered, static_cast<speed_t>(B0));
  EXPECT_NE(raised, static_cast<speed_t>(B0));
}

}  // namespace
}  // namespace platform::posix
