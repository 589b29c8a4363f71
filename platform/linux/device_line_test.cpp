// The modem line over a pseudo-terminal named by DOOR_COM1: raw mode with
// the settings asked for, bytes both ways, carrier lost when the other side
// hangs up, and the settings found put back on close.
#include "platform/linux/device_line.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/linux/signals.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ReadUntil;
using test_support::ScopedEnv;
using test_support::TempDir;

// Drives a DeviceLine against one end of a pseudo-terminal while the test plays the caller at the
// other end. The fixture points DOOR_COM1 at the slave's path, so Open() with port 1 reaches it
// through the normal lookup. Input tests send on the master and collect through ReadLine(), which
// alternates clock waits and reads as a door would. The stop signal state outlives a test and
// makes Carrier() false, so it is cleared before and after each one.
class DeviceLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearStopSignal(); }
  void TearDown() override { ClearStopSignal(); }

  // Reads from the line, waiting on the clock, until `count` bytes came or
  // the carrier went.
  std::string ReadLine(std::size_t count) {
    std::string got;
    for (int turn = 0; turn < 50 && got.size() < count && line_.Carrier();
         ++turn) {
      // The wait must come before the read: once a read has drained the input, Read() returns 0
      // until the clock's wait count moves on.
      clock_.Wait(200);
      std::uint8_t buffer[64];
      std::size_t n = line_.Read(buffer);
      got.append(reinterpret_cast<char*>(buffer), n);
    }
    return got;
  }

  // Declaration order matters: com1_ needs the path from pty_, and line_ must be destroyed before
  // clock_, because its destructor removes its watch from the clock.
  Pty pty_;
  ScopedEnv com1_{"DOOR_COM1", pty_.slavePath()};
  RealClock clock_;
  DeviceLine line_{&clock_};
};

TEST_F(DeviceLineTest, OpensTheDeviceNamedByTheEnvironmentInRawMode) {
  speed_t speed = pty_.SlaveOutputSpeed();
  EXPECT_EQ(line_.Open({.port = 1}), 0);
  termios now = pty_.SlaveSettings();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(now.c_cflag & HUPCL, 0u);
  EXPECT_EQ(cfgetospeed(&now), speed) << "speed 0 keeps the speed found";
  EXPECT_TRUE(line_.Carrier()) << "a pty has carrier until it hangs up";
}

TEST_F(DeviceLineTest, SpeedAndFlowControlAreSetWhenAskedFor) {
  line_.Open({.port = 1, .speed = 19200, .flowControl = 3});
  termios now = pty_.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B19200));
  EXPECT_EQ(now.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_NE(now.c_cflag & CRTSCTS, 0u);
}

TEST_F(DeviceLineTest, CloseRestoresTheSettingsFoundWithoutHangUpOnClose) {
  termios found = pty_.SlaveSettings();
  // Set beforehand, so that its absence after Close() is the line's doing.
  found.c_cflag |= HUPCL;
  tcsetattr(pty_.slave(), TCSANOW, &found);
  line_.Open({.port = 1});
  line_.Close();
  termios after = pty_.SlaveSettings();
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag & ~HUPCL);
  EXPECT_FALSE(line_.Carrier()) << "a closed line has no carrier";
}

TEST_F(DeviceLineTest, WriteReachesTheOtherSide) {
  line_.Open({.port = 1});
  // Output processing or a 7-bit line would alter these bytes, for example by adding a second
  // carriage return before the line feed.
  std::string text = "Welcome\r\n\xC4\xC4\x1b[1;33m";
  EXPECT_TRUE(line_.Write(text));
  EXPECT_EQ(ReadUntil(pty_.master(), text), text);
}

TEST_F(DeviceLineTest, ReadReturnsWhatTheOtherSideSent) {
  line_.Open({.port = 1});
  std::uint8_t buffer[8];
  // This empty read also marks the input as drained, so the bytes sent next are seen only after
  // the wait in ReadLine().
  EXPECT_EQ(line_.Read(buffer), 0u) << "nothing there yet";
  pty_.SendToSlave("yes\r");
  EXPECT_EQ(ReadLine(4), "yes\r");
  EXPECT_TRUE(line_.Carrier());
}

TEST_F(DeviceLineTest, CarrierIsLostWhenTheOtherSideHangsUp) {
  line_.Open({.port = 1});
  pty_.CloseMaster();
  ReadLine(1);
  EXPECT_FALSE(line_.Carrier());
  EXPECT_FALSE(line_.Write("anyone?"));
}

// A pseudo-terminal has no modem leads to ask: its closing master is the
// carrier gone, seen without a read (the port reset asks before it reads).
TEST_F(DeviceLineTest, WithoutModemLeadsTheHangUpIsTheCarrierGoneBeforeAnyRead) {
  line_.Open({.port = 1});
  EXPECT_TRUE(line_.Carrier());
  pty_.CloseMaster();
  EXPECT_FALSE(line_.Carrier());
}

TEST_F(DeviceLineTest, AStopSignalDropsTheCarrier) {
  line_.Open({.port = 1});
  // raise() returns only after the handler has run, so the stop is already visible on the next
  // line. The handler comes from the DeviceLine constructor; without it SIGHUP would end the test
  // process.
  raise(SIGHUP);
  EXPECT_FALSE(line_.Carrier());
  EXPECT_FALSE(line_.Write("x"));
}

TEST_F(DeviceLineTest, DiscardInputDropsWhatArrived) {
  line_.Open({.port = 1});
  pty_.SendToSlave("old");
  // Lets "old" arrive first, so that there is input to flush.
  clock_.Wait(2000);
  line_.DiscardInput();
  pty_.SendToSlave("new");
  EXPECT_EQ(ReadLine(3), "new");
}

TEST_F(DeviceLineTest, LoweringDtrWithoutTheLeadSetsOutputSpeedZero) {
  line_.Open({.port = 1, .speed = 9600});
  line_.SetDtr(false);
  EXPECT_EQ(pty_.SlaveOutputSpeed(), static_cast<speed_t>(B0));
  // The settings saved by Open() still hold 9600, as SetDtr(false) zeroes the speed only in a
  // copy.
  line_.SetDtr(true);
  EXPECT_EQ(pty_.SlaveOutputSpeed(), static_cast<speed_t>(B9600));
}

TEST(DevicePathTest, DefaultsToTheSerialPortBeforeThePortNumber) {
  ScopedEnv unset{"DOOR_COM4", std::nullopt};
  EXPECT_EQ(DevicePathFor(4), "/dev/ttyS3");
  ScopedEnv set{"DOOR_COM4", "/dev/ttyUSB0"};
  EXPECT_EQ(DevicePathFor(4), "/dev/ttyUSB0");
}

TEST(DeviceOpenTest, AMissingDeviceIsAFileError) {
  TempDir dir;
  struct Case {
    std::string path;
    int code;
  };
  // open() reports ENOENT for both, so the two codes can differ only through the path, whose
  // parent exists in the first case alone.
  for (const Case& c : {Case{dir / "ttyS9", kFileNotFound},
                        Case{dir / "nodir/ttyS9", kPathNotFound}}) {
    ScopedEnv com{"DOOR_COM2", c.path};
    DeviceLine line;
    try {
      line.Open({.port = 2});
      ADD_FAILURE() << "opened " << c.path;
    } catch (const FileError& error) {
      EXPECT_EQ(error.code, c.code) << c.path;
      EXPECT_EQ(error.path, c.path);
    }
  }
}

}  // namespace
}  // namespace platform::posix
