// The drop-file writers: the caller's record and the door's fields in, the
// lines of the file out, with every line the door did not own as it was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dropfile/drop_file_state.h"
#include "dropfile/caller_record.h"

namespace dropfile {

// The minutes the call's purchases granted (purchaseTimeAdjust counts them
// negative).
std::int64_t MinutesBought(const dropfile::DropFileState& door);

// DOOR.SYS line 42. Synchronet (`synchronetHost`) reads it back as the
// caller's time credits in minutes, so the minutes bought are added to the
// number it gave; for every other BBS it is the line as read.
std::string DoorSysTimeCredits(const dropfile::DropFileState& door,
                               const CallerRecord& caller);

// Whether Synchronet takes a purchase's grants back from MODUSER.DAT after
// a door of this kind: every drop file but those it reads back itself
// (DOOR.SYS; PCBOARD.SYS and USERS.SYS, through USERS.SYS; EXITINFO.BBS).
bool ReadsModUserDat(DropFileKind kind);

// MODUSER.DAT, the nine lines Synchronet reads: 2 the level when a purchase
// raised it, 8 the expiry a purchase set (`expiryTime`, the Unix time of
// that day, in eight hexadecimal digits and a blank that ends them for
// Synchronet's reader), 9 the minutes bought this call; every other line
// empty, which changes nothing. No lines when nothing was
// bought. Written whole each time, so it can be written again.
std::vector<std::string> WriteModUserDat(const dropfile::DropFileState& door,
                                         const CallerRecord& caller,
                                         std::int64_t expiryTime);

std::vector<std::string> WriteDoorSys(const dropfile::DropFileState& door,
                                      const CallerRecord& caller);

// Line 16 becomes "Y" when the door ends with a hang-up.
std::vector<std::string> WriteUserInfoDat(const dropfile::DropFileState& door,
                                          const CallerRecord& caller);

// CALLINFO.BBS, 36 lines: the speed back as its code, the minutes used in 9.
std::vector<std::string> WriteCallInfoBbs(const dropfile::DropFileState& door,
                                          const CallerRecord& caller);

// DORINFOx.DEF: "COM0" for a local call, spaced numbers in 11 and 12.
std::vector<std::string> WriteDorInfoDef(const dropfile::DropFileState& door,
                                         const CallerRecord& caller);

// SFDOORS.DAT: line 16 back in seconds, less the minutes a purchase granted.
std::vector<std::string> WriteSfDoorsDat(const dropfile::DropFileState& door,
                                         const CallerRecord& caller);

// TRIBBS.SYS, 18 lines: speeds "0" for a local call, the sysop's name last.
std::vector<std::string> WriteTriBbsSys(const dropfile::DropFileState& door,
                                        const CallerRecord& caller);

}  // namespace dropfile
