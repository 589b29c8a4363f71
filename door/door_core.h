// The door's life: start-up from the command line, the configuration file
// and the drop file; the single orderly way out; the reaction to a lost
// carrier. A door program includes this header and the ones it names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/display.h"
#include "door/door.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/status_line.h"
#include "door/timing.h"

namespace door {

// Starts the door. programTitle, programVersion and idleLimitSeconds must be
// set. On return the caller's records are filled, the line is open (unless
// the call is local), and the configuration file is still open.
void DoorStart();

// Ends the door: "Y" with the farewell, "G" with a hang-up and its exit code,
// "N" (or anything else) silently. Does not return.
[[noreturn]] void DoorExit(std::string_view mode);

// The carrier-loss handler: the notice on the console, then DoorExit("N").
[[noreturn]] void CarrierLost();

// All the lines of the configuration file after the framework's, for the
// application's settings; also in a local test run, where start-up read none.
// Throws platform::FileError (the file missing, its framework lines short).
std::vector<std::string> ReadApplicationLines();
// Closes the configuration file once the application has read its lines.
void CloseConfigFile();

// Opens the caller's line as start-up does (used again by the port reset).
void OpenPort();

// The command line as DOS would give it: the arguments joined by blanks.
std::string CommandLineOf(int argc, const char* const* argv);

}  // namespace door
