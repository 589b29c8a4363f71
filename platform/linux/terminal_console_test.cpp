// The terminal console on a pseudo-terminal: frames drawn as changes only,
// CP437 as UTF-8 or as it is, keys decoded with the lone-ESC rule, and the
// terminal's mode handed back for a shell and at the end.
#include "platform/linux/terminal_console.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/test_support.h"

namespace platform::posix {
namespace {

using test_support::Pty;
using test_support::ReadUntil;
using test_support::ScopedEnv;

class TerminalConsoleTest : public ::testing::Test {
 protected:
  // The next keys, waiting on the clock for them to arrive.
  std::vector<int> Keys(std::size_t count) {
    std::vector<int> keys;
    for (int turn = 0; turn < 50 && keys.size() < count; ++turn) {
      if (int key = console_->ReadKey()) {
        keys.push_back(key);
      } else {
        clock_.Wait(200);
      }
    }
    return keys;
  }

  // Makes sure everything sent so far has reached the console's side.
  void AwaitInput() { clock_.Wait(2000); }

  // Reads the console's output up to a bell rung after it.
  std::string Drain() {
    console_->Bell();
    return ReadUntil(pty_.master(), "\a");
  }

  Pty pty_;
  ScopedEnv cp437_{"DOOR_CONSOLE_CP437", std::nullopt};
  RealClock clock_;
  std::unique_ptr<TerminalConsole> console_ =
      std::make_unique<TerminalConsole>(pty_.slave(), pty_.slave());
  VideoScreen screen_;
};

TEST_F(TerminalConsoleTest, ShowDrawsTheScreenWithCp437AsUtf8) {
  screen_.At(1, 1).ch = 'A';
  screen_.At(1, 2).ch = 0xC4;  // a horizontal box line
  console_->Show(screen_);
  std::string out = ReadUntil(pty_.master(), "A\xE2\x94\x80");
  EXPECT_NE(out.find("A\xE2\x94\x80"), std::string::npos) << out;
}

TEST_F(TerminalConsoleTest, ATerminalThatSpeaksCp437GetsTheBytesAsTheyAre) {
  ScopedEnv cp437{"DOOR_CONSOLE_CP437", "1"};
  TerminalConsole console(pty_.slave(), pty_.slave());
  screen_.At(1, 1).ch = 'A';
  screen_.At(1, 2).ch = 0xC4;
  console.Show(screen_);
  std::string out = ReadUntil(pty_.master(), "A\xC4");
  EXPECT_NE(out.find("A\xC4"), std::string::npos);
  EXPECT_EQ(out.find("\xE2\x94\x80"), std::string::npos);
}

TEST_F(TerminalConsoleTest, AFrameLikeTheLastSendsNothing) {
  screen_.At(5, 5).ch = 'Z';
  console_->Show(screen_);
  EXPECT_NE(Drain().find('Z'), std::string::npos);
  console_->Show(screen_);
  EXPECT_EQ(Drain(), "\a");
}

TEST_F(TerminalConsoleTest, ResumeRedrawsEverything) {
  screen_.At(5, 5).ch = 'Z';
  console_->Show(screen_);
  Drain();
  console_->Suspend();
  console_->Resume();
  Drain();
  console_->Show(screen_);
  EXPECT_NE(Drain().find('Z'), std::string::npos);
}

TEST_F(TerminalConsoleTest, KeysAreDecodedIntoPcKeyCodes) {
  console_->WatchWith(&clock_);
  pty_.SendToSlave("a\x1b[A\x1bx\x1b[15~\r");
  EXPECT_EQ(Keys(5),
            (std::vector<int>{'a', ExtendedKey(kScanUp), ExtendedKey(kScanAltX),
                              ExtendedKey(kScanF1 + 4), '\r'}));
  EXPECT_EQ(console_->ReadKey(), 0) << "nothing more";
}

TEST_F(TerminalConsoleTest, AnEscapeWithNothingAfterItIsTheEscapeKey) {
  console_->WatchWith(&clock_);
  pty_.SendToSlave("\x1b");
  AwaitInput();
  EXPECT_EQ(console_->ReadKey(), 27);
}

TEST_F(TerminalConsoleTest, AnUnfinishedSequenceIsDropped) {
  console_->WatchWith(&clock_);
  pty_.SendToSlave("\x1b[1");
  AwaitInput();
  EXPECT_EQ(console_->ReadKey(), 0);
  pty_.SendToSlave("z");
  EXPECT_EQ(Keys(1), std::vector<int>{'z'});
}

TEST_F(TerminalConsoleTest, TheTerminalIsRawExceptWhileSuspended) {
  EXPECT_EQ(pty_.SlaveSettings().c_lflag & ICANON, 0u);
  console_->Suspend();
  EXPECT_NE(pty_.SlaveSettings().c_lflag & ICANON, 0u);
  std::string out = ReadUntil(pty_.master(), "\x1b[2J");
  EXPECT_NE(out.find("\x1b[0m"), std::string::npos) << "attributes reset";
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  console_->Resume();
  EXPECT_EQ(pty_.SlaveSettings().c_lflag & ICANON, 0u);
}

// The door works on the terminal's alternate screen, so the terminal shows
// again what it showed before the door once the door is done.
TEST_F(TerminalConsoleTest, TheEndRestoresTheModeAndTheScreenFoundBefore) {
  console_->Show(screen_);
  std::string first = Drain();
  EXPECT_EQ(first.rfind("\x1b[?1049h", 0), 0u) << "the first frame begins on the alternate screen";
  console_.reset();
  EXPECT_NE(pty_.SlaveSettings().c_lflag & ICANON, 0u);
  std::string out = ReadUntil(pty_.master(), "\x1b[?1049l");
  EXPECT_NE(out.find("\x1b[0m\x1b[?25h\x1b[?1049l"), std::string::npos) << out;
}

// A console that never drew leaves the terminal's screens alone.
TEST_F(TerminalConsoleTest, AConsoleThatNeverDrewKeepsToTheNormalScreen) {
  console_.reset();
  std::string out = ReadUntil(pty_.master(), "\x1b[?25h");
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << out;
}

// Without a keyboard (-1) the console only shows.
TEST_F(TerminalConsoleTest, ADisplayWithoutKeyboardReadsNothing) {
  TerminalConsole display(-1, pty_.slave());
  display.WatchWith(&clock_);
  pty_.SendToSlave("a");
  EXPECT_EQ(display.ReadKey(), 0);
  screen_.At(1, 1).ch = 'Q';
  display.Show(screen_);
  display.Bell();
  EXPECT_NE(ReadUntil(pty_.master(), "\a").find('Q'), std::string::npos);
}

TEST(TerminalConsoleOpenTest, ATerminalThatCannotBeOpenedGivesNone) {
  EXPECT_EQ(TerminalConsole::OpenTerminal("/nonexistent/pts/9"), nullptr);
  Pty pty;
  auto console = TerminalConsole::OpenTerminal(pty.slavePath());
  ASSERT_NE(console, nullptr);
  EXPECT_NE(console->inputFd(), pty.slave());
}

}  // namespace
}  // namespace platform::posix
