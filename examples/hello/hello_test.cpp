// Whole calls of the hello door in virtual time, with the framework's test
// kit: a BBS's files in a scratch directory, a scripted caller, the door run
// to its end, then the caller's 80 x 25 screen and the drop file looked at.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <door/platform/text_lines.h>
#include <door/testing/scripted_call.h>

#include "hello_door.h"

namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using testing_fakes::ScriptedCall;

// How a call ends: the caller's key at 5 s (none: the 60-second prompt times
// out), the exit code the BBS sees, a text the caller reads on the way out
// and the minutes left that go back to the BBS.
struct Ending {
  const char* label;
  const char* keys;
  int exitCode;
  const char* farewell;
  const char* minutesLeft;
};

// Shown by the test runner in place of the record's bytes.
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.label; }

class HelloCall : public ::testing::TestWithParam<Ending> {};

TEST_P(HelloCall, GreetsAsksForAKeyAndHandsTheCallBack) {
  ScriptedCall call;
  call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
  call.WriteFile("DOOR.SYS", DoorSysText());
  if (*GetParam().keys) call.CallerTypes(5000, GetParam().keys);

  EXPECT_EQ(call.Run("DOOR.CFG /FD", examples::RunSampleDoor), GetParam().exitCode);

  // The caller's screen, as his terminal drew it.
  EXPECT_NE(call.CallerRow(2).find("Hello, JOHN!"), std::string::npos) << call.CallerRow(2);
  EXPECT_EQ(call.CallerRow(3), "You have 45 minutes left.");
  EXPECT_NE(call.sent().find("Press a key (G = goodbye): "), std::string::npos);
  EXPECT_NE(call.sent().find(GetParam().farewell), std::string::npos);
  // The drop file goes back to the BBS with the minutes left (line 19).
  EXPECT_EQ(platform::SplitLines(call.ReadFile("DOOR.SYS")).at(18), GetParam().minutesLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, HelloCall,
    ::testing::Values(Ending{"Goodbye", "g", 62, "Thanks for calling, JOHN!", "45"},
                      Ending{"AnyKey", "x", 0, "Thank you for using", "45"},
                      Ending{"TimeOut", "", 0, "Thank you for using", "44"}),
    [](const ::testing::TestParamInfo<Ending>& p) { return std::string(p.param.label); });

}  // namespace
