// The door's wait-until: it ends when what it waits for holds, when the
// caller's idle limit or time runs out, and ends the call on a hang-up or
// the BBS's stop, in virtual time.
#include <gtest/gtest.h>

#include <functional>

#include "door/door_core.h"
#include "testing/scripted_call.h"

namespace {

using testing_fakes::ConfigText;
using testing_fakes::DoorSysText;
using platform::Millis;
using testing_fakes::ScriptedCall;

enum class Ended { kNotYet, kDone, kLimit };

TEST(WaitUntilTest, EndsOnWhatItWaitsForOnTheCallersLimitsOrEndsTheCall) {
  constexpr Millis kNever = 1'000'000'000;
  struct Case {
    const char* what;
    Millis readyAfter;  // from the wait's start
    int timeLimit;      // minutes, from the door's start
    std::function<void(ScriptedCall&)> script;
    Ended ended;
    Millis waitedMin, waitedMax;  // how long the wait lasted
  };
  const Case cases[] = {
      {"ready first", 5'000, 60, {}, Ended::kDone, 5'000, 5'000},
      {"ready at once", 0, 60, {}, Ended::kDone, 0, 0},
      // Fewer than two minutes left ends the call: 3 minutes allow 2.
      {"time limit", kNever, 3, {}, Ended::kLimit, 60'000, 180'000},
      // StartDoor's idle limit is 240 s, counted from the last key.
      {"idle limit", kNever, 60, {}, Ended::kLimit, 230'000, 241'000},
      {"carrier lost", kNever, 60, [](ScriptedCall& c) { c.CarrierDropsAt(30'000); },
       Ended::kNotYet, 0, 0},
      {"the BBS stops the door", kNever, 60, [](ScriptedCall& c) { c.BbsStopsAt(30'000); },
       Ended::kNotYet, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedCall call;
    call.WriteFile("DOOR.CFG", ConfigText("DOOR.SYS"));
    call.WriteFile("DOOR.SYS", DoorSysText());
    if (c.script) c.script(call);
    Ended ended = Ended::kNotYet;
    Millis waited = -1;
    int looks = 0;
    call.Run("DOOR.CFG /FD", [&] {
      testing_fakes::StartDoor("TEST DOOR");
      door::State().timeLimit = c.timeLimit;
      const Millis start = door::TheClock().Now();
      const bool done = door::WaitUntil(
          [&] {
            ++looks;
            return door::TheClock().Now() - start >= c.readyAfter;
          },
          1'000);
      waited = door::TheClock().Now() - start;
      ended = done ? Ended::kDone : Ended::kLimit;
      door::DoorExit("Y");
    });
    EXPECT_EQ(ended, c.ended) << c.what;
    EXPECT_GE(looks, 1) << c.what;
    if (c.ended == Ended::kNotYet) {
      EXPECT_EQ(waited, -1) << c.what << ": the call ended in the wait";
      EXPECT_LT(call.elapsed(), 40'000) << c.what << ": ended soon after";
      continue;
    }
    EXPECT_GE(waited, c.waitedMin) << c.what;
    EXPECT_LE(waited, c.waitedMax) << c.what;
  }
}

}  // namespace
