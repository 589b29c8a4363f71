// The drop file on disk: found by its ending, checked, read through the
// format's reader at start-up and rewritten whole at the end.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace door {

// The files that handing the drop file back writes: those rewritten whole,
// and the user file whose record is written in place (PCBoard).
struct DropFileTargets {
  std::vector<std::string> replaced;
  std::vector<std::string> inPlace;
};
DropFileTargets DropFilesWritten();

// Reads the drop file that DoorState::dropFilePath names.
void ReadDropFile();

// Ends the door through the error trap (error 53 at `locationCode`) when the
// drop file is missing, after the "Error reading System File!!" notice.
void CheckDropFileExists(const std::string& path, int locationCode);

// Hands the drop file back to the BBS, as durable as `durability` says: a
// hand-back that carries grants (DoorState::grantsUnsaved) must survive a
// power cut; one that changes only the time used need only be whole, which
// spares the hang-up its waits for the disk. A durable hand-back clears
// grantsUnsaved.
void WriteDropFile(
    platform::Durability durability = platform::Durability::kPowerLoss);

// Hands the drop file back in the middle of the call with the writer the
// exit uses, so what the caller was granted reaches the BBS even if the door
// dies before its end (the BBS reads the file when the door's process ends,
// however it ends). The door goes on; a failure is thrown as
// platform::FileError, never trapped. Nothing is written in a local test
// run, or when no drop file was read.
void HandBackDropFile();

}  // namespace door
