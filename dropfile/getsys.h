// The drop-file readers: the lines of a file in, the caller's record and the
// door's line, screen and time fields out. The file I/O sits around them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "dropfile/caller_record.h"
#include "platform/clock.h"

namespace dropfile {

// A drop file the door cannot use as it stands (a port name too short to hold
// a number, say); `code` is the door's error number.
struct FormatError {
  int code;
  std::string what;
};

// Which reader a drop-file path asks for, by its ending (tested in a fixed
// order; the first match wins). None when no format matches.
DropFileKind KindForPath(const std::string& upperPath);

// The path of the DOOR.SYS that comes beside a USERINFO.DAT.
std::string DoorSysBeside(const std::string& userInfoPath);

// DOOR.SYS (52 lines; shorter files are accepted). `now` supplies the logon
// time when the file has none.
void ReadDoorSys(const std::vector<std::string>& lines, door::DoorState& door,
                 CallerRecord& caller, const platform::CivilTime& now);

// USERINFO.DAT (19 lines), read after the DOOR.SYS beside it.
void ReadUserInfoDat(const std::vector<std::string>& lines,
                     door::DoorState& door, CallerRecord& caller);

}  // namespace dropfile
