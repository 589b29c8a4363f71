// The drop-file writers: the caller's record and the door's fields in, the
// lines of the file out, with every line the door did not own as it was read.
#pragma once

#include <string>
#include <vector>

#include "door/door_state.h"
#include "dropfile/caller_record.h"

namespace dropfile {

std::vector<std::string> WriteDoorSys(const door::DoorState& door,
                                      const CallerRecord& caller);

// Line 16 becomes "Y" when the door ends with a hang-up.
std::vector<std::string> WriteUserInfoDat(const door::DoorState& door,
                                          const CallerRecord& caller);

}  // namespace dropfile
