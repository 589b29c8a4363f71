// The door's view of the clock: the time of day as the door's texts show
// it, and the pauses after messages.
#pragma once

#include <cstdint>
#include <string>

namespace door {

// Seconds since midnight, from the hours, minutes and seconds of the clock.
std::int32_t SecondsOfDay();

// Notes now as the door's start: its minute of day, and the monotonic
// moment that minute began.
void NoteDoorStart();

// Minutes in the door (minute boundaries passed since its start), on the
// monotonic clock.
int MinutesInDoor();

// Minute boundaries passed on the monotonic clock since `startMs`, a
// moment NowMinuteStartMs() gave.
int MinutesSince(std::int64_t startMs);
// The monotonic moment at which the current minute began.
std::int64_t NowMinuteStartMs();

// Minute of day (hours * 60 + minutes).
int MinuteOfDay();

// "hh:mm:ss" on the 24-hour clock, and "MM-DD-YYYY".
std::string CurrentTimeText();
std::string CurrentDateText();

// The door's one wait: what it said since it last waited goes out to the
// caller (one write, as few as the line takes), then it sleeps up to `ms`,
// less when a key, a signal or the line's end comes.
void WaitForAnything(std::int64_t ms);

// Sleeps up to `ms` (less when input arrives), as WaitForAnything. What arrived meanwhile is
// moved into the line's receive buffer and the keyboard buffer, so nothing
// stays pending to wake the next sleep at once.
void Pause(std::int64_t ms);

// Waits `seconds`. With `endOnLocalKey`, a key on the local keyboard ends the
// wait early (the key is used up). A stop request from the BBS ends it too.
void Delay(int seconds, bool endOnLocalKey = false);

}  // namespace door
