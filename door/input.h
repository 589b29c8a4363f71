// Reading the caller: one field at a time from the line and the local
// keyboard, with echo, word wrap and field time-outs. Its wait is the door's
// heartbeat: the idle and time limits, the status refresh, the port resets
// and the carrier watch all happen while the door waits for a key.
#pragma once

#include <cstdint>
#include <string>

namespace door {

// The parameters of InputField.
struct Input {
  int maxLen = 0;        // 0 or less: no limit
  int timeout = 0;       // seconds from the start; 0: none. Expiry answers "-1"
  int echoFg = 15;
  int echoBg = 0;
  bool autoEnter = false;  // end by itself at maxLen (else refuse with a bell)
  std::string prompt;      // printed first, with colour marks
  int promptFg = 15;
  int promptBg = 0;
  int promptRow = 0;
  int promptCol = 0;
  bool echo = true;
};

// Reads one entry and returns it; DoorState::answer holds it too, for a
// caller that reads it there. A time-out answers "-1" and sets
// DoorState::answerTimedOut, which tells it from a "-1" typed.
std::string InputField(const Input& in);

// Ends the door on the idle limit or when the caller's time is up, and
// resets the port at the idle moments a modem needs it.
void TimeWatch();

// The half-minute refresh of the status line, for a wait of its own that
// goes round as InputField's does.
void RefreshStatusOnTheHalfMinute();

// How long a wait that began at `startMs` on the monotonic clock, with a
// time-out of `timeoutSeconds` (0: none), may sleep before the next thing the
// input loop must do is due: the status refresh, the idle limit, a port-reset
// window or the time-out. At least 1.
std::int64_t MillisUntilDue(std::int64_t startMs, int timeoutSeconds);

// Marks this moment as the caller's last activity (the idle limit counts
// from it).
void NoteActivity();

// Rubs out the character before the cursor on the caller's line ("\b \b")
// and on the console, the tracked cursor moving back with it (to the end of
// the row above from the first column).
void EraseBeforeCursor();

// 1: what the line received; 2: the local keyboard; anything else: both.
void FlushInput(int which);

}  // namespace door
