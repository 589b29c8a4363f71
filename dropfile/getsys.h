// The drop-file readers: the lines of a file in, the caller's record and the
// door's line, screen and time fields out. The file I/O sits around them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/drop_file_state.h"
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
// time when the file has none, and settles one in 12-hour form.
void ReadDoorSys(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                 CallerRecord& caller, const platform::CivilTime& now);

// USERINFO.DAT (19 lines), read after the DOOR.SYS beside it.
void ReadUserInfoDat(const std::vector<std::string>& lines,
                     dropfile::DropFileState& door, CallerRecord& caller);

// CALLINFO.BBS (36 lines): speed codes, a connection type and a port name
// that may make the call local, optional lines 31 to 36.
void ReadCallInfoBbs(const std::vector<std::string>& lines,
                     dropfile::DropFileState& door, CallerRecord& caller,
                     const platform::CivilTime& now);

// DORINFOx.DEF (13 lines); the node is the digit in the file's name, so
// door.dropFilePath must be set.
void ReadDorInfoDef(const std::vector<std::string>& lines,
                    dropfile::DropFileState& door, CallerRecord& caller,
                    const platform::CivilTime& now);

// SFDOORS.DAT (33 lines); the logon time comes from seconds since midnight.
void ReadSfDoorsDat(const std::vector<std::string>& lines,
                    dropfile::DropFileState& door, CallerRecord& caller,
                    const platform::CivilTime& now);

// SFDOORS.DAT line 16 is kept in whole minutes, because the writer takes a
// purchase's minutes off it before turning it back into seconds. The seconds
// beyond those minutes are kept under this key (not a line number), so that
// a file read and written back without a purchase keeps its exact value.
inline constexpr int kSfDoorsLine16SecondsKey = -16;

// TRIBBS.SYS (18 lines, not trimmed when read); also names the sysop.
void ReadTriBbsSys(const std::vector<std::string>& lines,
                   dropfile::DropFileState& door, CallerRecord& caller,
                   const platform::CivilTime& now);

// GTUSER.BBS: one line of blank-separated fields. door.comPort and door.node
// come from the configuration file, not from here. A line with fewer than
// nine separators cannot be cut into its fields (FormatError 5).
void ReadGtUserBbs(const std::vector<std::string>& lines,
                   dropfile::DropFileState& door, CallerRecord& caller,
                   const platform::CivilTime& now);

// The minute of day of a logon time that may be in 12-hour form without am
// or pm (ENiGMA½ writes DOOR.SYS so): of the readings an hour of 1 to 12
// allows, the one closest before `nowMinute` (across midnight too). A call
// is never 12 hours long, so a time that cannot be this morning is this
// afternoon; a 24-hour time past 12 is taken as it stands.
int RecentLogonMinute(std::string_view logonTime, int nowMinute);

// A logon time a BBS leaves empty or at "00:00" (Envy writes that for every
// call) is no logon time: the time on counts from the door's start, and the
// line goes back as it was written.
bool NoLogonTime(std::string_view logonTime);

// The minute of day the caller's time on counts from: that of `logonTime`
// (read as RecentLogonMinute does), or `now` when there is no logon time.
int LogonMinuteOrNow(std::string_view logonTime, const platform::CivilTime& now);

// DOOR32.SYS (11 lines): the caller's names, level, minutes and emulation,
// and the line the BBS connected him on (door.useFossil for a channel,
// door.lineHandle for a socket, door.comPort for a serial port). What the
// format does not carry takes the defaults of the formats without it. A file
// the door cannot use (too few lines, no comm type or handle, a serial port
// it cannot drive) is a FormatError that says why.
void ReadDoor32Sys(const std::vector<std::string>& lines,
                   dropfile::DropFileState& door, CallerRecord& caller,
                   const platform::CivilTime& now);

// CHAIN.TXT (WWIV's; Synchronet and Envy write its 30-line form, WWIV 5
// writes 37): user number, alias, real name, screen size, level (11), ANSI
// (14), seconds left (16), speed and port (20, 21), logon time in seconds
// after midnight (24) and seconds used (25). A call at the keyboard (line
// 15 0, or "KB" for the speed) or on no port from 1 to 15 is local unless
// "/FD" puts the caller on the line. Never handed back.
void ReadChainTxt(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                  CallerRecord& caller, const platform::CivilTime& now);

// BBSDEV.DRP (19 lines, version 1) read as the drop file: the alias (the
// format has no real name), the line of lines 2 and 3 (local, stdio, socket
// or serial), the screen size, ANSI, the logoff time as the time left
// (`nowUnixTime` is now), the encoding, the access level and the node. A
// version, comm type or logoff time the door cannot use is a FormatError.
void ReadBbsDevDrp(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   CallerRecord& caller, const platform::CivilTime& now,
                   std::int64_t nowUnixTime);

// What a BBSDEV.DRP found beside another drop file adds to it: the screen
// size, the logoff time as the time left, and the caller's encoding in
// place of asking the terminal.
void TakeBbsDevDrp(const std::vector<std::string>& lines, dropfile::DropFileState& door,
                   std::int64_t nowUnixTime);

}  // namespace dropfile
