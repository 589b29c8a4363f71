// The sysop's keys on the local keyboard during a call: time and level
// adjustments, toggles, the help line, the local display switch, the shell,
// chat, the PCBoard next-action flags and ending the call.
#pragma once

namespace door {

// Acts on one key code read from the local keyboard (ordinary keys are their
// character, extended keys their scan code times 256); other keys do nothing.
void HandleSysopKey(int code);

// Switches the local display off (nothing is mirrored, no status line) or
// back on (a blank screen with a fresh status line).
void ToggleLocalDisplay();

}  // namespace door
