// Handing the caller's line to another program: a packet builder or a file
// transfer started through the command interpreter while the door waits.
#pragma once

#include <string_view>

#include "platform/process_runner.h"

namespace door {

// The environment variable that tells a program run on the line where the
// caller is: the modem's tty device in device mode, "STDIO" when the caller
// is on its standard input and output (channel mode), "LOCAL" when the call
// is local and there is no one to send to.
inline constexpr std::string_view kLineVariable = "DOOR_LINE";

// Runs `commandLine` through the command interpreter with the caller's line
// handed to it (in channel mode as its standard input and output, in device
// mode named by DOOR_LINE; a socket named by DOOR32.SYS as its standard
// input and output, relayed through telnet when the line speaks it) and
// waits for it. The door's settings of the line
// and of the console come back afterwards, and a caller who hung up
// meanwhile ends the door as a lost carrier does. Returns the exit status
// (-1 when the program did not start or did not end normally); a failing
// program is not the door's failure.
// With `privateFiles` the files the program makes are its owner's alone.
int RunOnLine(std::string_view commandLine, bool privateFiles = false);

// After a file transfer on the line, before the next screen: what the
// caller's receiver still sends (repeated end-of-session frames, stray
// acknowledgements) is thrown away until nothing has come for
// kQuietMs, or kSettleMs have passed in all, so none of it is taken as a
// key and no receiver still running swallows the screen. After a Zmodem
// transfer that went through (`zmodemEnded`) the sender's closing "OO" is
// sent once more first: a sender that flushes its terminal as it ends
// throws its own away, and the receiver would wait for it.
inline constexpr int kQuietMs = 300;
inline constexpr int kSettleMs = 10'000;
void SettleLineAfterTransfer(bool zmodemEnded);

// Runs a program on the console's terminal (the sysop's shell, a command off
// the caller's line): the console leaves the terminal meanwhile and draws it
// again afterwards. What the door said goes out first: the caller waits
// meanwhile, so he sees all of it. Returns the runner's exit status.
int RunOnConsole(const platform::Command& command);

}  // namespace door
