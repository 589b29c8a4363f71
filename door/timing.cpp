// Time of day and pauses through the door's one clock.
#include "door/timing.h"

#include <algorithm>
#include <cstdio>

#include "door/door.h"
#include "door/door_core.h"
#include "platform/time_text.h"

namespace door {

std::int32_t SecondsOfDay() { return TheClock().Local().SecondsOfDay(); }

int MinuteOfDay() { return TheClock().Local().MinuteOfDay(); }

std::int64_t NowMinuteStartMs() {
  platform::Clock& clock = TheClock();
  const platform::Millis now = clock.Now();
  const platform::CivilTime t = clock.Local();
  // At 10:00:42.500 this takes off 42500 ms. Counting from there, MinutesSince gives 1 at
  // 10:01:00, though only 17.5 seconds have passed.
  return now - (t.second * 1000LL + t.millisecond);
}

int MinutesSince(std::int64_t startMs) {
  const platform::Millis elapsed = TheClock().Now() - startMs;
  return elapsed <= 0 ? 0 : static_cast<int>(elapsed / 60000);
}

void NoteDoorStart() {
  DoorState& s = State();
  s.doorStartMinute = MinuteOfDay();
  s.doorStartMinuteMs = NowMinuteStartMs();
}

// Before the start is noted (a door refused at once) no time has passed.
int MinutesInDoor() {
  const std::int64_t start = State().doorStartMinuteMs;
  return start == 0 ? 0 : MinutesSince(start);
}

std::string CurrentTimeText() {
  return platform::ClockText(TheClock().Local());
}

std::string CurrentDateText() {
  platform::CivilTime t = TheClock().Local();
  char text[16];
  // The remainders bound each field, so the text fits the 16 bytes even with minus signs.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month % 100,
                t.day % 100, t.year % 10000);
  return text;
}

void WaitForAnything(std::int64_t ms) {
  // Without the flush before the sleep, the caller would not see the last output until later.
  Current().port.ComFlush();
  TheClock().Wait(ms);
}

void Pause(std::int64_t ms) {
  Door& d = Current();
  WaitForAnything(ms);
  // Called for its effect of taking in what arrived; the count is not needed.
  if (d.port.isOpen()) d.port.ComCharsWaiting();
  d.console.BufferKeys();
}

std::int64_t CallerLimitMoment() {
  const DoorState& s = State();
  const platform::Millis now = TheClock().Now();
  // An idle limit under a minute, zero included, counts as 300 seconds.
  const int idle = s.idleLimitSeconds < 60 ? 300 : s.idleLimitSeconds;
  const platform::Millis last = s.lastActivityMs > 0 ? s.lastActivityMs : now;
  platform::Millis at = last + (idle + 1) * 1000LL;
  if (s.doorStartMinuteMs != 0) {
    // A time limit of 3 with no adjustments leaves 2 minutes from the start of the door's first
    // minute. Purchased minutes are held as negatives, so subtracting them adds time.
    const int usable = s.timeLimit - s.sysopTimeAdjust - s.purchaseTimeAdjust - 1;
    at = std::min<platform::Millis>(at, s.doorStartMinuteMs + std::max(usable, 0) * 60'000LL);
  }
  return at;
}

bool WaitUntil(const std::function<bool()>& done, std::int64_t lookEveryMs) {
  Door& d = Current();
  platform::Clock& clock = TheClock();
  // Taken once: keys that arrive during the wait do not push the limit back.
  const platform::Millis limit = CallerLimitMoment();
  // At least 1 ms, so a zero or negative interval cannot make the loop spin without sleeping.
  const platform::Millis every = std::max<platform::Millis>(lookEveryMs, 1);
  while (!done()) {
    if (clock.StopRequested()) CarrierLost();
    if (!d.state.localMode && d.port.ComNoCarrier()) CarrierLost();
    const platform::Millis now = clock.Now();
    if (now >= limit) return false;
    Pause(std::min<platform::Millis>(limit - now, every));
  }
  return true;
}

void Delay(int seconds, bool endOnLocalKey) {
  platform::Clock& clock = TheClock();
  // Widened before the multiplication, so a long delay does not overflow an int.
  platform::Millis deadline = clock.Now() + platform::Millis{seconds} * 1000;
  for (;;) {
    // A key already in the buffer ends the delay before any sleep.
    if (endOnLocalKey && Current().console.ReadKey() != 0) return;
    platform::Millis now = clock.Now();
    if (now >= deadline || clock.StopRequested()) return;
    // Pause may return early on input, so the loop sleeps again for what remains.
    Pause(deadline - now);
  }
}

}  // namespace door
