// The drop file on disk: found by its ending, checked, read through the
// format's reader at start-up and rewritten whole at the end.
#pragma once

#include <string>

#include "platform/files.h"

namespace door {

// Reads the drop file that DoorState::dropFilePath names.
void readDropFile();

// Ends the door through the error trap (error 53 at `locationCode`) when the
// drop file is missing, after the "Error reading System File!!" notice.
void checkDropFileExists(const std::string& path, int locationCode);

// Hands the drop file back to the BBS, as durable as `durability` says: a
// hand-back that carries grants (DoorState::grantsUnsaved) must survive a
// power cut; one that changes only the time used need only be whole, which
// spares the hang-up its waits for the disk. A durable hand-back clears
// grantsUnsaved.
void writeDropFile(
    platform::Durability durability = platform::Durability::kPowerLoss);

}  // namespace door
