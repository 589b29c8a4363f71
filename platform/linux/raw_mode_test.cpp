// The raw-mode guard on a pseudo-terminal: what it sets, what it puts back,
// and that it leaves a descriptor that is not a terminal alone.
#include "platform/linux/raw_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;

TEST(RawModeTest, TakesTheTerminalRawAndPutsTheFoundSettingsBack) {
  Pty pty;
  termios before = pty.SlaveSettings();
  {
    // The inner block ends the guard's life, so its destructor has put the settings back before
    // they are read again below.
    RawMode raw(pty.slave());
    ASSERT_TRUE(raw.terminal());
    termios now = pty.SlaveSettings();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    EXPECT_EQ(now.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(now.c_cc[VMIN], 1);
    // Default options carry speed 0, which skips the speed calls and keeps the rate found.
    EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before));
  }
  termios after = pty.SlaveSettings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(RawModeTest, RestoreAndApplyHandTheTerminalBackAndTakeItAgain) {
  Pty pty;
  RawMode raw(pty.slave());
  // Restore() clears the applied flag; without that, the Apply() below would return early and
  // leave line editing on.
  raw.Restore();
  EXPECT_NE(pty.SlaveSettings().c_lflag & ICANON, 0u);
  raw.Apply();
  EXPECT_EQ(pty.SlaveSettings().c_lflag & ICANON, 0u);
}

TEST(RawModeTest, OptionsSetSpeedFlowControlAndNoHangUpOnClose) {
  Pty pty;
  termios found = pty.SlaveSettings();
  // Set by hand first, so that finding HUPCL clear later proves the guard cleared it.
  found.c_cflag |= HUPCL;
  tcsetattr(pty.slave(), TCSANOW, &found);
  {
    // Flow control 3 has both bits set: 3 & 1 adds IXON and IXOFF, 3 & 2 adds CRTSCTS. They are
    // added after cfmakeraw, which clears IXON.
    RawMode raw(pty.slave(),
                {.speed = 9600, .flowControl = 3, .neverHangUp = true});
    termios now = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B9600));
    EXPECT_EQ(now.c_iflag & (IXON | IXOFF),
              static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_NE(now.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(now.c_cflag & HUPCL, 0u);
  }
  termios after = pty.SlaveSettings();
  // HUPCL is dropped from the remembered settings too, so the restore brings back ICANON but not
  // HUPCL.
  EXPECT_EQ(after.c_cflag & HUPCL, 0u) << "closing must not hang up";
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

TEST(RawModeTest, SpeedConstantsCoverTheModemSpeeds) {
  struct Case {
    int bitsPerSecond;
    speed_t constant;
  };
  for (Case c : {Case{300, B300}, Case{2400, B2400}, Case{9600, B9600},
                 Case{19200, B19200}, Case{38400, B38400},
                 Case{115200, B115200}, Case{1234, B0}, Case{0, B0}}) {
    // 1234 and 0 match no table entry and fall through to B0, which raw mode takes as leaving the
    // speed alone.
    EXPECT_EQ(SpeedConstant(c.bitsPerSecond), c.constant) << c.bitsPerSecond;
  }
}

TEST(RawModeTest, LeavesADescriptorThatIsNoTerminalAlone) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // tcgetattr fails on a pipe, so Restore(), Apply() and the destructor, which runs after both
  // ends are closed, return without touching the descriptor.
  RawMode raw(fds[0]);
  EXPECT_FALSE(raw.terminal());
  raw.Restore();
  raw.Apply();
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform::posix
