// The two sysop keys that take the call over for a while: a chat in which
// sysop and caller type into the same lines, and a shell on the console.
// Both put the caller's screen, cursor and last answer back afterwards.
#pragma once

namespace door {

// Chat until the sysop presses Escape; the minutes it took are given back
// to the caller. Does nothing while a chat is running.
void SysopChat();

// Runs the sysop's shell on the console terminal, the caller told to wait.
void SysopShell();

}  // namespace door
