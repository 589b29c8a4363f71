// Writers for DOOR.SYS and USERINFO.DAT: the caller's record and the door's
// fields in, the file's lines out. Values the door owns (time left, flags the
// sysop toggled, a level a purchase raised) are written from the records;
// every other line goes back as the reader kept it, including the lines a
// BBS wrote beyond the format's count.
#include "dropfile/putsys.h"

#include <algorithm>
#include <cstdio>

#include "dropfile/line_table.h"
#include "dropfile/number.h"

namespace dropfile {
namespace {

constexpr int kDoorSysLines = 52;
constexpr int kUserInfoLines = 19;

// A BBS that wrote the short form of DOOR.SYS gets the short form back, as
// far as the kept lines 33 and 34 tell. A file with anything after line 33
// gets all 52 even when line 33 or 34 is empty, so none of its later lines is
// lost; lines beyond 52 need all 52 before them to stay where they were.
std::size_t DoorSysLength(const CallerRecord& caller) {
  if (HasLinesBeyond(caller, kDoorSysLines) || caller.lastFilledLine > 33)
    return kDoorSysLines;
  if (Trim(KeptText(caller, 33)).empty()) return 32;
  if (Trim(KeptText(caller, 34)).empty()) return 33;
  return kDoorSysLines;
}

void AppendDoorSysLines1To26(const dropfile::DropFileState& door,
                             const CallerRecord& caller,
                             std::vector<std::string>& out) {
  out.push_back(KeptText(caller, 1));               // 1 port, "COM0:" if local
  out.push_back(KeptText(caller, 2));               // 2 speed, "LOCAL" if local
  out.push_back(KeptText(caller, 3));               // 3
  out.push_back(NumberText(door.node));             // 4
  out.push_back(door.lockedBaudText);               // 5
  out.push_back(YesNo(door.localScreen));           // 6
  out.push_back(YesNo(door.printerToggle));         // 7
  out.push_back(YesNo(door.pageBell));              // 8
  out.push_back(YesNo(door.callerAlarm));           // 9
  out.push_back(caller.userFullName);               // 10
  out.push_back(caller.city);                       // 11
  out.push_back(caller.homePhone);                  // 12
  out.push_back(caller.dataPhone);                  // 13
  out.push_back(KeptText(caller, 14));              // 14
  out.push_back(NumberText(caller.securityLevel));  // 15 raised by a purchase
  out.push_back(NumberText(caller.timesOn));        // 16
  out.push_back(caller.lastCallDate);               // 17
  out.push_back(KeptText(caller, 18));              // 18 as read
  out.push_back(NumberText(door.minutesLeft));      // 19 minutes left now
  out.push_back(KeptText(caller, 20));              // 20 upper-cased when read
  out.push_back(NumberText(caller.pageLength));     // 21
  out.push_back(caller.expertMode);                 // 22
  out.push_back(KeptText(caller, 23));              // 23 flags, blanks and all
  out.push_back(KeptText(caller, 24));                 // 24
  out.push_back(caller.expirationDate);                // 25 moved by a purchase
  out.push_back(NumberText(caller.userRecordNumber));  // 26
}

void AppendDoorSysLines27To52(const dropfile::DropFileState& door,
                              const CallerRecord& caller,
                              std::vector<std::string>& out) {
  out.push_back(caller.protocol);                                     // 27
  out.push_back(NumberText(caller.uploads));                          // 28
  out.push_back(NumberText(caller.downloads));                        // 29
  for (int n = 30; n <= 35; ++n) out.push_back(KeptText(caller, n));  // 30-35
  out.push_back(caller.alias);                                        // 36
  out.push_back(KeptText(caller, 37));                                // 37
  out.push_back(YesNo(door.errorCorrecting));                         // 38
  for (int n = 39; n <= 41; ++n) out.push_back(KeptText(caller, n));  // 39-41
  out.push_back(DoorSysTimeCredits(door, caller));                    // 42
  out.push_back(caller.lastScanDate);                                 // 43
  out.push_back(caller.logonTime);                                    // 44
  for (int n = 45; n <= 49; ++n) out.push_back(KeptText(caller, n));  // 45-49
  out.push_back(caller.comment);                                      // 50
  out.push_back(KeptText(caller, 51));                                // 51
  out.push_back(KeptText(caller, 52));                                // 52
}

}  // namespace

std::int64_t MinutesBought(const dropfile::DropFileState& door) {
  return -static_cast<std::int64_t>(door.purchaseTimeAdjust);
}

// Synchronet takes line 42 back as the caller's time credits, an absolute
// number of minutes (and only a line that starts with a digit): the minutes
// bought go on top of what it gave. Every other BBS gets its line as it came.
std::string DoorSysTimeCredits(const dropfile::DropFileState& door,
                               const CallerRecord& caller) {
  const std::string given = KeptText(caller, 42);
  const std::int64_t bought = MinutesBought(door);
  if (!door.synchronetHost || bought == 0 || given.empty() ||
      given[0] < '0' || given[0] > '9')
    return given;
  return NumberText(std::max<std::int64_t>(0, NumberValue(given) + bought));
}

bool ReadsModUserDat(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::None:
    case DropFileKind::DoorSys:
    case DropFileKind::PcboardSys:
    case DropFileKind::UsersSys:
    case DropFileKind::ExitInfoBbs:  // the level goes back in it
      return false;
    default:
      return true;
  }
}

// Synchronet reads the lines in order, and an empty line (or a 0 for the
// minutes) changes nothing: only what a purchase changed is written.
std::vector<std::string> WriteModUserDat(const dropfile::DropFileState& door,
                                         const CallerRecord& caller,
                                         std::int64_t expiryTime) {
  const std::int64_t minutes = MinutesBought(door);
  const bool expiry = door.expiryGranted != 0;
  if (!door.levelGranted && !expiry && minutes == 0) return {};
  std::vector<std::string> out(9);
  // 1 credits, 3 unused, 4 to 7 flags: never a purchase's.
  if (door.levelGranted) out[1] = NumberText(caller.securityLevel);  // 2
  if (expiry) {                                                      // 8
    // Synchronet's hex reader stops only at a blank or the string's end, so
    // the line end would be read as one more digit: a blank ends the value.
    char hex[24];
    std::snprintf(hex, sizeof hex, "%08llX ",
                  static_cast<unsigned long long>(std::max<std::int64_t>(0, expiryTime)));
    out[7] = hex;
  }
  if (minutes != 0) out[8] = NumberText(minutes);  // 9
  return out;
}

std::vector<std::string> WriteDoorSys(const dropfile::DropFileState& door,
                                      const CallerRecord& caller) {
  std::vector<std::string> out;
  AppendDoorSysLines1To26(door, caller, out);
  AppendDoorSysLines27To52(door, caller, out);
  out.resize(DoorSysLength(caller));
  AppendLinesBeyond(caller, kDoorSysLines, out);
  return out;
}

// The hang-up mark of line 16 is worked out here, so the record stays as the
// reader left it.
std::vector<std::string> WriteUserInfoDat(const dropfile::DropFileState& door,
                                          const CallerRecord& caller) {
  std::vector<std::string> out;
  out.push_back(caller.userFullName);           // 1
  out.push_back(door.baudText);                 // 2
  out.push_back(KeptText(caller, 3));           // 3
  out.push_back(KeptText(caller, 4));           // 4
  out.push_back(YesNo(door.errorCorrecting));   // 5
  out.push_back(KeptText(caller, 6));           // 6 logon time as read
  out.push_back(KeptText(caller, 7));           // 7
  out.push_back(NumberText(door.minutesLeft));  // 8 minutes left now
  for (int n = 9; n <= 14; ++n) out.push_back(KeptText(caller, n));  // 9-14
  out.push_back(caller.alias);                                       // 15
  out.push_back(door.hangUpOnExit ? "Y" : KeptText(caller, 16));     // 16
  out.push_back(KeptText(caller, 17));                               // 17
  out.push_back(KeptText(caller, 18));                               // 18
  out.push_back(Trim(caller.lastScanDate));                          // 19
  AppendLinesBeyond(caller, kUserInfoLines, out);
  return out;
}

}  // namespace dropfile
