// The drop file on disk: found by its ending, checked, read through the
// format's reader at start-up and rewritten whole at the end.
#pragma once

#include <string>

namespace door {

// Reads the drop file that DoorState::dropFilePath names.
void readDropFile();

// Ends the door through the error trap (error 53 at `locationCode`) when the
// drop file is missing, after the "Error reading System File!!" notice.
void checkDropFileExists(const std::string& path, int locationCode);

// Hands the drop file back to the BBS.
void writeDropFile();

}  // namespace door
