// Time of day and pauses through the door's one clock.
#include "door/timing.h"

#include <cstdio>

#include "door/door.h"

namespace door {

std::int32_t SecondsOfDay() { return TheClock().Local().SecondsOfDay(); }

int MinuteOfDay() { return TheClock().Local().MinuteOfDay(); }

std::string CurrentTimeText() {
  platform::CivilTime t = TheClock().Local();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100,
                t.minute % 100, t.second % 100);
  return text;
}

std::string CurrentDateText() {
  platform::CivilTime t = TheClock().Local();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month % 100,
                t.day % 100, t.year % 10000);
  return text;
}

// What the door said before the pause reaches the caller before it.
void Pause(std::int64_t ms) {
  Door& d = Current();
  d.port.ComFlush();
  TheClock().Wait(ms);
  if (d.port.isOpen()) d.port.ComCharsWaiting();
  d.console.BufferKeys();
}

void Delay(int seconds, bool endOnLocalKey) {
  platform::Clock& clock = TheClock();
  platform::Millis deadline = clock.Now() + platform::Millis{seconds} * 1000;
  for (;;) {
    if (endOnLocalKey && Current().console.ReadKey() != 0) return;
    platform::Millis now = clock.Now();
    if (now >= deadline || clock.StopRequested()) return;
    Pause(deadline - now);
  }
}

}  // namespace door
