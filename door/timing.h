// The door's view of the clock: the time of day as the door's texts show
// it, and the pauses after messages.
#pragma once

#include <cstdint>
#include <functional>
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

// The monotonic moment the caller's idle limit or his time runs out, as the
// input loop's time watch would find it (it ends the call once fewer than
// two minutes are left).
std::int64_t CallerLimitMoment();

// Waits in the door's one wait until `done()` holds, looking again at least
// every `lookEveryMs` (and whenever a key, a signal or the line's end wakes
// the wait). A hang-up or the BBS's stop request ends the call, as it does
// anywhere in the door; true once `done()` holds, false when the caller's
// idle limit or his time came first, for the waiter to end or go on. Keys
// that arrive meanwhile stay in the buffers for whoever reads next.
bool WaitUntil(const std::function<bool()>& done, std::int64_t lookEveryMs = 60'000);

// Waits `seconds`. With `endOnLocalKey`, a key on the local keyboard ends the
// wait early (the key is used up). A stop request from the BBS ends it too.
void Delay(int seconds, bool endOnLocalKey = false);

}  // namespace door
