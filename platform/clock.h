// The one clock of the door: the time of day for what is shown and stored, a
// monotonic count for every limit, and the wait in which the door sleeps.
// Tests install a fake whose wait simply moves time on.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds: of the monotonic count, and of every wait and limit.
using Millis = std::int64_t;

// A local date and time as the wall clock shows it.
struct CivilTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // The seconds and the minutes since midnight.
  int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
  int MinuteOfDay() const { return hour * 60 + minute; }
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// The clock the door reads and sleeps on: the real one, or a test's fake.
class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds on a clock that never goes back (not the time of day).
  virtual Millis Now() = 0;

  // The local date and time.
  virtual CivilTime Local() = 0;

  // Sleeps until input may be waiting on the line or the local keyboard, a
  // hang-up or termination signal arrived, or `timeout` milliseconds have
  // passed, whichever is first. May return early; callers re-check.
  virtual void Wait(Millis timeout) = 0;

  // True once the BBS has told the door to end (SIGHUP or SIGTERM).
  virtual bool StopRequested() = 0;
};

}  // namespace platform
