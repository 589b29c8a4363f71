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

// CALLINFO.BBS, 36 lines: the speed back as its code, the minutes used in 9.
std::vector<std::string> WriteCallInfoBbs(const door::DoorState& door,
                                          const CallerRecord& caller);

// DORINFOx.DEF: "COM0" for a local call, spaced numbers in 11 and 12.
std::vector<std::string> WriteDorInfoDef(const door::DoorState& door,
                                         const CallerRecord& caller);

// SFDOORS.DAT: line 16 back in seconds, less the minutes a purchase granted.
std::vector<std::string> WriteSfDoorsDat(const door::DoorState& door,
                                         const CallerRecord& caller);

// TRIBBS.SYS, 18 lines: speeds "0" for a local call, the sysop's name last.
std::vector<std::string> WriteTriBbsSys(const door::DoorState& door,
                                        const CallerRecord& caller);

}  // namespace dropfile
