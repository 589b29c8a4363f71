// The sysop's keys on the local keyboard during a call: time and level
// adjustments, toggles, the help line, the shell, chat and ending the call.
#pragma once

namespace door {

// Acts on one key code read from the local keyboard (ordinary keys are their
// character, extended keys their scan code times 256).
void HandleSysopKey(int code);

}  // namespace door
