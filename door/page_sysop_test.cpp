// Paging the sysop, as whole calls: the console shows and sounds the page,
// F10 answers it into the chat, Escape declines it, and an unanswered page
// ends by itself; the status line comes back afterwards.
#include "door/page_sysop.h"

#include <gtest/gtest.h>

#include "door/door_core.h"
#include "platform/keys.h"
#include "testing/scripted_call.h"

namespace door {
namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;
using testing_fakes::StartDoor;

// Must equal the answer key PageSysop tests for; function key scan codes run on from F1, so F1 + 9
// is F10.
constexpr int kF10 = platform::ExtendedKey(platform::kScanF1 + 9);

class PageCall : public ::testing::Test {
 protected:
  void SetUp() override {
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText({{8, "Y"}}));  // the page bell on
    // EndPage wipes the page before the call is over, so the final screen cannot prove it was
    // shown. Each update is looked at instead, and a flag once set stays set.
    call.system.fakeConsole().onShow = [this](const platform::VideoScreen& screen) {
      if (screen.RowText(24).find("PAGE: JOHN Q PUBLIC wants to chat - a question about the wall") !=
          std::string::npos)
        pageShown = true;
      if (screen.RowText(3).find("hello sysop") != std::string::npos) chatLine = true;
    };
  }

  // Plays the whole call before returning, so a test schedules its key presses first and checks
  // the results afterwards.
  int Run(int seconds = 10) {
    return call.Run("DOOR.CFG /FD", [this, seconds] {
      StartDoor("PAGE DOOR");
      answered = PageSysop("a question about the wall", seconds);
      DoorExit("N");
    });
  }

  ScriptedCall call;
  bool pageShown = false;
  bool answered = false;
  bool chatLine = false;  // the caller's chat line reached the console
};

TEST_F(PageCall, UnansweredThePageSoundsEachSecondAndEnds) {
  Run(10);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(pageShown);
  // Each pass of the wait rings once before its one-second read: 10 seconds, at least 10 bells.
  EXPECT_GE(call.system.fakeConsole().bells, 10);
  EXPECT_GE(call.elapsed(), 10000);
  // Ten silent one-second waits make 10000 ms; the rest is leeway for starting and leaving the
  // door.
  EXPECT_LT(call.elapsed(), 13000);
  EXPECT_EQ(call.CallerRow(1), "Paging Sam Sysop " + std::string(10, '.')) << "a dot a second";
  EXPECT_EQ(call.CallerRow(2), "The sysop is not available right now.");
  EXPECT_EQ(call.ConsoleRow(24).find("PAGE:"), std::string::npos) << "the status line is back";
  EXPECT_NE(call.ConsoleRow(24).find("JOHN Q PUBLIC"), std::string::npos);
}

TEST_F(PageCall, F10AnswersIntoTheChat) {
  call.SysopPresses(3000, kF10);
  call.CallerTypes(5000, "hello sysop\r");
  call.SysopPresses(8000, 27);     // ends the chat
  call.CallerTypes(9000, "\r");    // the prompt after it
  Run(30);
  EXPECT_TRUE(answered);
  EXPECT_NE(call.sent().find("Sysop CHAT active at"), std::string::npos);
  EXPECT_TRUE(chatLine);
  EXPECT_NE(call.sent().find("Sysop CHAT ended at"), std::string::npos);
  EXPECT_EQ(call.sent().find("not available"), std::string::npos);
  // Well short of the 30 seconds allowed, so the answer at 3000 ended the wait.
  EXPECT_LT(call.elapsed(), 12000);
}

TEST_F(PageCall, TheSysopsEscapeOrTheCallersDeclinesThePage) {
  call.SysopPresses(2500, 27);
  Run(30);
  EXPECT_FALSE(answered);
  EXPECT_LT(call.elapsed(), 4000);

  // The caller's Escape arrives without the local-key bit and takes another branch than the
  // sysop's, hence a second call.
  ScriptedCall other;
  other.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
  other.WriteFile("DOOR.SYS", DoorSysText());
  other.CallerTypes(2500, "\x1b");
  // Starts true so that the check fails if PageSysop never returns a value.
  bool result = true;
  other.Run("DOOR.CFG /FD", [&] {
    StartDoor("PAGE DOOR");
    result = PageSysop({}, 30);
    DoorExit("N");
  });
  EXPECT_FALSE(result);
  EXPECT_LT(other.elapsed(), 4000);
  EXPECT_EQ(other.system.fakeConsole().bells, 0) << "the page bell is off in this drop file";
}

TEST(PageBannerTest, TheCallerAndTheReasonOnOneRow) {
  // 7 characters of " PAGE: ", 3 of the name, 14 of " wants to chat", 3 of " - " and 4 of the
  // reason make 31.
  EXPECT_EQ(PageBanner("ANN", "help").substr(0, 31), " PAGE: ANN wants to chat - help");
  // An empty reason drops the dash too; the 24 characters left are padded with blanks to the full
  // row.
  EXPECT_EQ(PageBanner("ANN", "").size(), 80u);
}

}  // namespace
}  // namespace door
