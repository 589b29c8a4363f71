// The local console on the real system: a remote call on the BBS's channel
// with no DOOR_CONSOLE has nobody at a local screen, so nothing the caller
// gets is interpreted for one; with DOOR_CONSOLE named the sysop sees it.
#include "door/local_console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/door.h"
#include "door/file_display.h"
#include "platform/linux/posix_system.h"
#include "platform/linux/test_support.h"

namespace door {
namespace {

using platform::posix::test_support::Pty;
using platform::posix::test_support::ReadAvailable;
using platform::posix::test_support::ScopedEnv;
using platform::posix::test_support::WithStdio;

const std::string kScreen = SOURCE_DIR "/examples/bbs/WELCOME.ANS";

struct Case {
  const char* name;
  bool named;  // DOOR_CONSOLE names a terminal
};

class RealConsoleTest : public ::testing::TestWithParam<Case> {};

// The door on its channel (standard input and output the caller's
// pseudo-terminal) shows a screen file: the caller gets it either way, the
// console model only when a terminal stands behind it.
TEST_P(RealConsoleTest, TheModelIsFedOnlyWhenSomebodySeesIt) {
  const Case& c = GetParam();
  Pty caller;
  Pty sysop;
  ScopedEnv named{"DOOR_CONSOLE",
                  c.named ? std::optional<std::string>(sysop.slavePath()) : std::nullopt};
  std::string got;
  bool attached = false;
  std::uint8_t cell = 0;
  WithStdio(caller.slave(), caller.slave(), [&] {
    platform::posix::PosixSystem system;
    ScopedDoor scope(system);
    Door& d = scope.door();
    d.state.ansiTerminal = true;
    d.state.colourAllowed = true;
    d.state.localScreen = true;
    d.console.SetBackend(&system.console(platform::ConsoleRole::kRemoteCall, true));
    attached = d.console.attached();
    int status = 0;
    d.port.Attach(&system.line(true));
    d.port.ComOpen(1, status, 0, 3, true);
    ShowTextFile(kScreen, false, true);
    d.port.ComFlush();
    cell = d.console.screen().At(11, 10).ch;
    got = ReadAvailable(caller.master(), 200);
    d.port.ComClose();
    return 0;
  });
  EXPECT_EQ(attached, c.named);
  EXPECT_NE(got.find("\xB0"), std::string::npos) << "the caller got the screen";
  EXPECT_EQ(cell, c.named ? 0xB0 : ' ') << "the console model";
}

INSTANTIATE_TEST_SUITE_P(RemoteCall, RealConsoleTest,
                         ::testing::Values(Case{"NoConsoleNamed", false},
                                           Case{"ConsoleNamed", true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace door
