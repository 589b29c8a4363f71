// One key at a time from the caller, for the calls that act on each key as
// it comes (menus, fields, editors, pagers): the cursor and editing keys a
// terminal sends as sequences come back as the PC's key codes, and the wait
// is the input loop's own, with the idle and time limits, the status refresh,
// the carrier watch and the sysop's keys.
#pragma once

#include "platform/keys.h"

namespace door {

// The key codes ReadCallerKey gives: an ordinary key is its character (CP437),
// an extended key its scan code times 256.
inline constexpr int kKeyBackspace = 8;  // Backspace, and DEL as most terminals send it
inline constexpr int kKeyTab = 9;        // Tab
inline constexpr int kKeyEnter = 13;     // Enter (CR)
inline constexpr int kKeyEscape = 27;    // Escape, an ESC nothing follows at once
inline constexpr int kKeyUp = platform::ExtendedKey(platform::kScanUp);  // cursor up
inline constexpr int kKeyDown = platform::ExtendedKey(platform::kScanDown);  // cursor down
inline constexpr int kKeyLeft = platform::ExtendedKey(platform::kScanLeft);  // cursor left
inline constexpr int kKeyRight = platform::ExtendedKey(platform::kScanRight);  // cursor right
inline constexpr int kKeyHome = platform::ExtendedKey(platform::kScanHome);  // Home
inline constexpr int kKeyEnd = platform::ExtendedKey(platform::kScanEnd);  // End
inline constexpr int kKeyPageUp = platform::ExtendedKey(platform::kScanPageUp);  // Page Up
inline constexpr int kKeyPageDown = platform::ExtendedKey(platform::kScanPageDown);  // Page Down
inline constexpr int kKeyInsert = platform::ExtendedKey(platform::kScanInsert);  // Insert
inline constexpr int kKeyDelete = platform::ExtendedKey(platform::kScanDelete);  // Delete

// Set on the keys ReadAnyKey gives from the local keyboard.
inline constexpr int kLocalKey = 0x10000;

// Waits for the caller's next key and returns its code; 0 when
// `timeoutSeconds` (0: no time-out) passed first, with
// DoorState::answerTimedOut set. The caller's keys come from the line; the
// local keyboard's ordinary keys are the caller's too (the sysop typing for
// him), its extended keys are the sysop's and are acted on (time, level,
// chat, ...) unless the call is local, where the cursor and editing keys are
// the caller's. An ESC that nothing follows at once is the Escape key.
int ReadCallerKey(int timeoutSeconds = 0);

// As ReadCallerKey, but every key of the local keyboard comes back with
// kLocalKey added instead of being acted on: for a wait that answers the
// sysop (a page). 0 on the time-out.
int ReadAnyKey(int timeoutSeconds);

// Whether the caller has pressed a key that has not been read yet (the line
// or the local keyboard), without waiting: for output the caller may stop.
bool CallerKeyWaiting();

// The key `code` as a letter compared without regard to case: the upper
// case of an ordinary key, 0 for an extended key.
char KeyLetter(int code);

}  // namespace door
