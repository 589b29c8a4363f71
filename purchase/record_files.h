// The BBS's files as the record step changes them (the expiry on line 25
// of its DOOR.SYS, the caller's record of SFUSERS.DAT), and the checks made
// before a purchase is charged: that every file the step and the delivery
// need is there and takes what will be written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "purchase/home_files.h"  // kOnlineLogFile

namespace purchase {

// The length of a caller's record in SFUSERS.DAT.
inline constexpr std::int64_t kUserRecordLength = 315;

// Rewrites a DOOR.SYS with line 25 replaced and its line ends as the BBS
// wrote them, at once, so it is never missing or half written.
void SetDoorSysExpiry(const std::string& path, const std::string& expiryText);

// Line 10 of a DOOR.SYS, the caller's name; empty when the file is not there.
std::string DoorSysCaller(const std::string& path);

// The user record at `offset` of SFUSERS.DAT: a record the file does not
// hold whole is error 63 (Bad record number).
std::string ReadUserRecord(const std::string& path, std::int64_t offset);

// The user record at `offset` with its expiry field set to `stamp`, written
// back in place; every other byte stays.
void StampUserRecord(const std::string& path, std::int64_t offset, std::uint32_t stamp);

// What the record step and the delivery after it will touch.
struct RecordPlan {
  std::vector<std::string> appended;     // records added at the end
  std::vector<std::string> replaced;     // rewritten whole: must be there
  std::vector<std::string> absent;       // must not be there (error 58)
  std::vector<std::string> directories;  // must be there and take new files
  std::vector<std::string> readable;     // read after the charge
  std::string userFile;                  // its record must be whole
  std::int64_t userOffset = 0;
  std::int64_t bytes = 0;                // what the records add
};

// The first reason the plan cannot be carried out: a missing or unwritable
// file or directory, a user record out of the file, or less free space than
// the records, a copy of each file rewritten and a margin need. The checks
// write nothing.
std::optional<platform::FileError> CheckBeforeCharge(const RecordPlan& plan);

}  // namespace purchase
