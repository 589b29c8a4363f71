// Chat and the shell as whole calls in virtual time: the sysop's keys and
// the caller's typing on one script, the screens looked at during the chat
// and after it, and the time credit in the drop file handed back.
#include "door/chat.h"

#include <gtest/gtest.h>

#include <map>

#include "door/door_core.h"
#include "platform/keys.h"
#include "platform/text_lines.h"
#include "testing/scripted_call.h"

namespace door {
namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::Millis;
using testing_fakes::ScriptedCall;
using testing_fakes::StartDoor;

constexpr int kF5 = platform::ExtendedKey(platform::kScanF1 + 4);
constexpr int kF9 = platform::ExtendedKey(platform::kScanF1 + 8);
constexpr int kF10 = platform::ExtendedKey(platform::kScanF1 + 9);
constexpr int kEsc = 27;
constexpr Millis kMinute = 60000;

struct Frame {
  platform::VideoScreen console;
  platform::VideoScreen caller;
};

// A door that asks for a line until the caller answers "x"; the answers and
// the console after each are kept.
class ChatCall : public ::testing::Test {
 protected:
  void SetUp() override {
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
    // The screens as they were when the door last slept before a moment.
    auto next = call.system.fakeClock().nextEvent;
    call.system.fakeClock().nextEvent = [this, next] {
      for (auto& [at, frame] : frames)
        if (call.elapsed() <= at) frame = {call.consoleScreen(), call.callerScreen()};
      return next();
    };
  }

  int Run() {
    return call.Run("DOOR.CFG /FD", [this] {
      StartDoor("CHAT DOOR");
      DoorState& s = State();
      PrintText("Before the chat", {.row = 5, .col = 10});
      for (;;) {
        InputField({.maxLen = 10, .prompt = "Say: ", .promptRow = 7, .promptCol = 1});
        if (s.answer == "x") DoorExit("N");
        answers.push_back(s.answer);
        screens.push_back(call.consoleScreen());
        adjusts.push_back(s.sysopTimeAdjust);
      }
    });
  }

  void SysopTypes(Millis at, const std::string& text) {
    for (char ch : text) call.SysopPresses(at += 50, static_cast<unsigned char>(ch));
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  ScriptedCall call;
  std::map<Millis, Frame> frames;
  std::vector<std::string> answers;
  std::vector<platform::VideoScreen> screens;
  std::vector<int> adjusts;
};

// Sysop and caller type into the same lines; Esc ends the chat, Enter the
// prompt after it, and the field that was interrupted goes on.
TEST_F(ChatCall, BothSidesTypeIntoTheSameLinesUntilTheSysopsEscape) {
  call.CallerTypes(1000, "ab");
  call.SysopPresses(2000, kF10);
  SysopTypes(3000, "Hi ");
  call.CallerTypes(4000, "there\r");
  // (Not during the port resets at 50 and 110 idle seconds: the fake line
  // would hold the bytes back while the port is closed.)
  call.CallerTypes(90000, "bye");
  SysopTypes(4 * kMinute, "\r");
  frames[7 * kMinute];
  call.SysopPresses(7 * kMinute + 2000, kEsc);
  call.CallerTypes(7 * kMinute + 5000, "\r");
  call.CallerTypes(7 * kMinute + 6000, "c\r");
  frames[7 * kMinute + 6500];
  call.CallerTypes(7 * kMinute + 7000, "x\r");
  EXPECT_EQ(Run(), 0);

  const Frame& during = frames[7 * kMinute];
  EXPECT_EQ(during.console.RowText(1), "Sysop CHAT active at 14:00");
  EXPECT_EQ(during.console.RowText(3), "Hi there");
  EXPECT_EQ(during.console.RowText(4), "bye");
  EXPECT_EQ(during.console.At(3, 1).attr, platform::MakeAttr(10, 0));
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(during.caller.RowText(row), during.console.RowText(row)) << row;

  std::string sent = call.sent();
  auto ended = sent.find("Sysop CHAT ended at 14:07");
  ASSERT_NE(ended, std::string::npos);
  EXPECT_NE(sent.find(" Press <", ended), std::string::npos);

  ASSERT_EQ(answers, std::vector<std::string>{"abc"}) << "the interrupted answer goes on";
  EXPECT_EQ(screens[0].RowText(5), "         Before the chat");
  EXPECT_EQ(screens[0].RowText(7), "Say: abc");
  const Frame& after = frames[7 * kMinute + 6500];
  EXPECT_EQ(after.caller.RowText(5), "         Before the chat") << "replayed to the caller";
  EXPECT_EQ(after.caller.RowText(7), "Say: abc");
}

// The chat's 7 minutes are not charged: the caller leaves with the time
// a call of a few seconds would leave.
TEST_F(ChatCall, ASevenMinuteChatGivesSevenMinutesBack) {
  call.SysopPresses(1000, kF10);
  call.CallerTypes(3 * kMinute, "still here");
  call.SysopPresses(6 * kMinute, 'k');
  call.SysopPresses(7 * kMinute + 1000, kEsc);
  call.CallerTypes(7 * kMinute + 3000, "\r");
  call.CallerTypes(7 * kMinute + 4000, "1\r");
  call.CallerTypes(7 * kMinute + 5000, "x\r");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(adjusts, std::vector<int>{-7});
  EXPECT_EQ(screens[0].RowText(25).substr(70, 3), " 45");
  EXPECT_EQ(platform::SplitLines(call.ReadFile("DOOR.SYS"))[18], "45");
}

TEST_F(ChatCall, EscapeOutsideAChatDoesNothingAndChatsDoNotNest) {
  call.SysopPresses(1000, kEsc);
  call.CallerTypes(1500, "a");
  call.SysopPresses(2000, kF10);
  call.SysopPresses(3000, kF10);
  call.SysopPresses(4000, kEsc);
  call.CallerTypes(5000, "\r");
  call.CallerTypes(6000, "\r");
  call.CallerTypes(7000, "x\r");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(call.sent(), "Sysop CHAT active"), 1);
  EXPECT_EQ(answers, std::vector<std::string>{"a"});
}

// With the local display off the chat still shows on the console, which is
// blank again afterwards.
TEST_F(ChatCall, AChatTurnsTheLocalDisplayOnForItsLength) {
  call.SysopPresses(1000, kF9);
  call.SysopPresses(2000, kF10);
  frames[4000];
  SysopTypes(5000, "on");
  call.SysopPresses(6000, kEsc);
  call.CallerTypes(7000, "\r");
  call.CallerTypes(8000, "1\r");
  frames[8500];
  call.CallerTypes(9000, "x\r");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(frames[4000].console.RowText(1), "Sysop CHAT active at 14:00");
  EXPECT_TRUE(frames[4000].console.cursorVisible);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screens[0].RowText(row), "") << row;
  EXPECT_FALSE(screens[0].cursorVisible);
  EXPECT_EQ(frames[8500].caller.RowText(7), "Say: 1");
}

TEST_F(ChatCall, TheShellRunsOnTheConsoleAndTheScreenComesBack) {
  call.CallerTypes(1000, "ab");
  call.SysopPresses(2000, kF5);
  frames[2500];
  call.CallerTypes(3000, "\r");
  call.CallerTypes(4000, "c\r");
  frames[4500];
  call.CallerTypes(5000, "x\r");
  EXPECT_EQ(Run(), 0);
  const auto& ran = call.system.fakeRunner().ran;
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_TRUE(ran[0].interactive);
  EXPECT_EQ(ran[0].line, "");
  EXPECT_EQ(call.system.fakeConsole().suspends, 1);
  EXPECT_EQ(call.system.fakeConsole().resumes, 1);

  std::string sent = call.sent();
  auto exited = sent.find("Sysop has exited to DOS ...");
  auto back = sent.find("\x1b[3;25f\x1b[1;36;40mI'm back. Thanks for waiting!");
  ASSERT_NE(exited, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(exited, back);
  EXPECT_NE(sent.find(" Press <", back), std::string::npos);
  EXPECT_EQ(frames[2500].console.RowText(3),
            std::string(24, ' ') + "I'm back. Thanks for waiting!");

  ASSERT_EQ(answers, std::vector<std::string>{"abc"});
  EXPECT_EQ(screens[0].RowText(5), "         Before the chat");
  EXPECT_EQ(frames[4500].caller.RowText(5), "         Before the chat");
  EXPECT_EQ(frames[4500].caller.RowText(7), "Say: abc");
}

}  // namespace
}  // namespace door
