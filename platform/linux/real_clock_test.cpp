// The real clock: a wait ends on watched input, a stop signal or its
// time-out, and a descriptor that hung up ends one wait only. The bounds
// asserted are generous: they tell "returned at once" from "slept the whole
// time-out", not how fast anything is.
#include "platform/linux/real_clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/signals.h"

namespace platform::posix {
namespace {

constexpr Millis kLong = 20000;  // a wait that must be cut short
constexpr Millis kShort = 30;    // a wait that must run out

class RealClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    ClearStopSignal();
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    ClearStopSignal();
  }

  // How long one Wait(timeout) took.
  Millis TimeWait(Millis timeout) {
    Millis start = clock_.Now();
    clock_.Wait(timeout);
    return clock_.Now() - start;
  }

  RealClock clock_;
  int fds_[2] = {-1, -1};
};

TEST_F(RealClockTest, WatchedInputEndsTheWait) {
  clock_.AddWatch(fds_[0]);
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  EXPECT_LT(TimeWait(kLong), kLong / 2);
}

TEST_F(RealClockTest, WithoutInputTheWaitRunsItsTimeOut) {
  clock_.AddWatch(fds_[0]);
  EXPECT_GE(TimeWait(kShort), kShort);
}

TEST_F(RealClockTest, InputOnADescriptorNoLongerWatchedDoesNotEndTheWait) {
  clock_.AddWatch(fds_[0]);
  clock_.RemoveWatch(fds_[0]);
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  EXPECT_GE(TimeWait(kShort), kShort);
}

TEST_F(RealClockTest, StopSignalsEndTheWaitAndAreReported) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    ClearStopSignal();
    EXPECT_FALSE(clock_.StopRequested());
    raise(sig);
    EXPECT_TRUE(clock_.StopRequested());
    EXPECT_LT(TimeWait(kLong), kLong / 2);
    EXPECT_GE(TimeWait(kShort), kShort) << "the wake is used up";
  }
}

TEST_F(RealClockTest, AHangUpEndsOneWaitOnlyUntilWatchedAgain) {
  close(fds_[1]);
  fds_[1] = -1;
  clock_.AddWatch(fds_[0]);
  EXPECT_LT(TimeWait(kLong), kLong / 2);
  EXPECT_GE(TimeWait(kShort), kShort) << "reported once, then left out";
  clock_.AddWatch(fds_[0]);
  EXPECT_LT(TimeWait(kLong), kLong / 2);
}

// Now is the monotonic clock in milliseconds: it lies between two reads of
// that clock, and a setting of the wall clock cannot move it.
TEST_F(RealClockTest, NowIsTheMonotonicClockInMilliseconds) {
  auto monotonicMs = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Millis>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  Millis before = monotonicMs();
  Millis now = clock_.Now();
  Millis after = monotonicMs();
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  timespec nap{0, 30 * 1000000};
  nanosleep(&nap, nullptr);
  EXPECT_GE(clock_.Now() - now, 30) << "30 ms asleep";
}

TEST_F(RealClockTest, LocalIsTheWallClockTime) {
  auto civil = [](time_t t) {
    tm local{};
    localtime_r(&t, &local);
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
  };
  CivilTime before = civil(time(nullptr));
  CivilTime now = clock_.Local();
  CivilTime after = civil(time(nullptr));
  EXPECT_TRUE(now == before || now == after);
}

}  // namespace
}  // namespace platform::posix
