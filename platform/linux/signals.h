// The process's signal handling. A hang-up, termination or interrupt from
// the BBS only sets a flag and wakes the clock's poll through a pipe; the door notices it
// at its next turn. SIGPIPE is ignored, so a write to a caller who has gone
// fails instead of killing the door. Terminals taken into raw mode are kept
// in a small registry that a fatal signal, or exit(), restores before the
// process goes.
#pragma once

#include <termios.h>

namespace platform::posix {

// Installs the handlers and lets the stop signals in; safe to call more than
// once. The real clock installs them when it is made, the first thing the
// program entry does.
void InstallSignalHandling();

// True once SIGHUP, SIGTERM or SIGINT has arrived.
bool StopSignalled();

// Forgets an earlier stop signal (tests raise them on purpose).
void ClearStopSignal();

// The read end of the pipe the stop handler writes to; -1 before install.
int SignalWakeFd();

// Reads away the bytes the handlers left in the wake pipe.
void DrainSignalWake();

// Remembers that `fd` must get `saved` back if the process ends abruptly.
// Returns false when the registry is full.
bool RegisterRawTerminal(int fd, const termios& saved);

// Forgets `fd` once its settings have been put back.
void UnregisterRawTerminal(int fd);

// Puts back the settings of every registered terminal (async-signal-safe).
void RestoreRawTerminals();

// Remembers that the terminal written through `fd` shows its alternate
// screen, to be left if the process ends abruptly; false when full.
bool RegisterAlternateScreen(int fd);
void UnregisterAlternateScreen(int fd);

// Leaves the alternate screen of every registered terminal, attributes reset
// and cursor shown (async-signal-safe).
void LeaveAlternateScreens();

}  // namespace platform::posix
