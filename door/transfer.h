// Handing the caller's line to another program: a packet builder or a file
// transfer started through the command interpreter while the door waits.
#pragma once

#include <string_view>

namespace door {

// The environment variable that names the modem's tty device for a program
// run on the line in device mode.
inline constexpr std::string_view kLineDeviceVariable = "DOOR_LINE";

// Runs `commandLine` through the command interpreter with the caller's line
// handed to it (in channel mode as its standard input and output, in device
// mode named by DOOR_LINE) and waits for it. The door's settings of the line
// and of the console come back afterwards, and a caller who hung up
// meanwhile ends the door as a lost carrier does. Returns the exit status
// (-1 when the program did not start or did not end normally); a failing
// program is not the door's failure.
int RunOnLine(std::string_view commandLine);

}  // namespace door
