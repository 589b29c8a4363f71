// The key reader: sequences decoded into key codes, an ESC alone taken as
// the Escape key after its moment, the local keyboard's keys split between
// the caller and the sysop, and the time-out, all in virtual time.
#include "door/caller_key.h"

#include <gtest/gtest.h>

#include "door/display.h"
#include "door/widget_test_support.h"
#include "testing/door_fixture.h"

namespace door {
namespace {

// Each test schedules key presses on a fake line or console and then calls the reader, which lets
// virtual time run until a key or the limit arrives. The reader takes no door argument: it works
// on the fixture's state, clock and devices, so a fixture must exist first. Times given to Type
// and Press count from the clock's start, so later input is scheduled from Elapsed().
constexpr int kF10 = platform::ExtendedKey(platform::kScanF1 + 9);

class CallerKeyTest : public ::testing::Test {
 protected:
  CallerKeyTest() { fixture.state().doorStartMinute = fixture.state().logonMinute = 14 * 60; }

  // The ten seconds apply to each key, and a key that never comes shows up as a 0 in the list.
  std::vector<int> Read(int count) {
    std::vector<int> codes;
    for (int i = 0; i < count; ++i) codes.push_back(ReadCallerKey(10));
    return codes;
  }

  testing_fakes::DoorFixture fixture;
};

TEST_F(CallerKeyTest, TheCallersSequencesBecomeThePcsKeyCodes) {
  // The tail is DEL, which must read as Backspace, then CR, then ESC O B, the other form of cursor
  // down that terminals send; hence kKeyDown is expected twice.
  fixture.line().Type(100, "a" + widget_test::kUp + widget_test::kDown +
                               widget_test::kLeft + widget_test::kRight +
                               widget_test::kHome + widget_test::kEnd +
                               widget_test::kInsert + widget_test::kDelete +
                               "\x7f\r\x1bOB");
  EXPECT_EQ(Read(12), (std::vector<int>{'a', kKeyUp, kKeyDown, kKeyLeft, kKeyRight,
                                        kKeyHome, kKeyEnd, kKeyInsert, kKeyDelete,
                                        kKeyBackspace, kKeyEnter, kKeyDown}));
  // Everything arrives at 100 ms, so ending below 1000 shows that complete sequences are not held
  // back.
  EXPECT_LT(fixture.clock().Elapsed(), 1000);
}

TEST_F(CallerKeyTest, AnEscapeAloneIsTheEscapeKeyAndWhatFollowsItIsKept) {
  fixture.line().Type(100, "\x1b");
  fixture.line().Type(2000, "x");
  EXPECT_EQ(ReadCallerKey(10), kKeyEscape);
  EXPECT_LT(fixture.clock().Elapsed(), 500) << "a moment, not the time-out";
  EXPECT_EQ(ReadCallerKey(10), 'x');
  // ESC and a byte that starts no sequence: the Escape key, then the byte.
  fixture.line().Type(fixture.clock().Elapsed() + 100, "\x1b" "5");
  // The literal above is split because 5 is a hex digit and would otherwise join the \x1b escape.
  EXPECT_EQ(Read(2), (std::vector<int>{kKeyEscape, '5'}));
}

TEST_F(CallerKeyTest, TheTimeOutReturnsNothingAndSaysSo) {
  EXPECT_EQ(ReadCallerKey(5), 0);
  EXPECT_TRUE(fixture.state().answerTimedOut);
  EXPECT_GE(fixture.clock().Elapsed(), 5000);
  EXPECT_LT(fixture.clock().Elapsed(), 6000);
  EXPECT_LT(fixture.clock().waits, 10) << "the wait sleeps";
  fixture.line().Type(fixture.clock().Elapsed() + 100, "k");
  EXPECT_EQ(ReadCallerKey(5), 'k');
  // A key that arrives in time must clear the flag the earlier time-out set.
  EXPECT_FALSE(fixture.state().answerTimedOut);
}

TEST_F(CallerKeyTest, LocalKeysAreTheCallersButTheSysopsExtendedKeysActOnTheCall) {
  fixture.state().sysopTimeAdjust = 0;
  fixture.console().Press(100, 'q');
  fixture.console().Press(200, platform::ExtendedKey(platform::kScanUp));  // -5 minutes
  fixture.line().Type(300, "z");
  // Up falls between the two reads' keys and yields no code, so the second read goes on to z.
  EXPECT_EQ(Read(2), (std::vector<int>{'q', 'z'}));
  EXPECT_EQ(fixture.state().sysopTimeAdjust, -5) << "Up took five minutes";
}

TEST_F(CallerKeyTest, InALocalCallTheCursorKeysAreTheCallers) {
  // The reader uses this second fixture, made last, and not the one of the test class.
  testing_fakes::DoorFixture local(false);
  local.console().Press(100, platform::ExtendedKey(platform::kScanUp));
  EXPECT_EQ(ReadCallerKey(10), kKeyUp);
  EXPECT_EQ(local.state().sysopTimeAdjust, 0);
}

TEST_F(CallerKeyTest, ReadAnyKeyHandsTheSysopsKeysBackUnacted) {
  fixture.console().Press(100, kF10);
  fixture.line().Type(200, "c");
  // A one-byte scan code times 256 stays below 0x10000, so the flag overlaps no key bits and OR
  // equals adding.
  EXPECT_EQ(ReadAnyKey(10), kF10 | kLocalKey);
  EXPECT_FALSE(fixture.state().inChat);
  EXPECT_EQ(ReadAnyKey(10), 'c');
}

TEST_F(CallerKeyTest, AWaitingKeyIsSeenWithoutWaitingAndReadAfterwards) {
  EXPECT_FALSE(CallerKeyWaiting());
  fixture.console().Press(0, 'm');
  fixture.clock().Advance(10);
  // Looking must not consume the key: the read below still gets it, and only then is nothing
  // waiting.
  EXPECT_TRUE(CallerKeyWaiting());
  EXPECT_EQ(ReadCallerKey(1), 'm');
  EXPECT_FALSE(CallerKeyWaiting());
  EXPECT_EQ(fixture.clock().Elapsed(), 10) << "nothing waited";
}

TEST(KeyLetterTest, OrdinaryKeysUpperCasedExtendedKeysNone) {
  EXPECT_EQ(KeyLetter('q'), 'Q');
  EXPECT_EQ(KeyLetter('7'), '7');
  EXPECT_EQ(KeyLetter(kKeyUp), 0);
  // 0 is also the time-out's code, so a time-out matches no letter.
  EXPECT_EQ(KeyLetter(0), 0);
}

}  // namespace
}  // namespace door
